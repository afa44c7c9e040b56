// The profile section: the company profile with its pictures and verification documents.
// Until the screen is built it shows the section's title; the callbacks are kept for it.
#pragma once

#include "shared/section_placeholder.h"

#include <functional>

class ProfileScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  explicit ProfileScreen(std::function<void()> onBack = {}, bool embedded = false, QWidget *parent = nullptr);
  std::function<void()> onBack;
  bool embedded;
};
