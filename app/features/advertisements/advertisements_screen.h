// The advertisements section: the user's advertising campaigns.
// Until the screen is built it shows the section's title; the callbacks are kept for it.
#pragma once

#include "shared/section_placeholder.h"

#include <functional>

class AdvertisementsScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  explicit AdvertisementsScreen(std::function<void()> onBack = {}, bool compact = false, QWidget *parent = nullptr);
  std::function<void()> onBack;
  bool compact;
};
