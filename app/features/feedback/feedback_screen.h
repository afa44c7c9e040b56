// The feedback section: sending feedback and the user's earlier feedback.
// Until the screen is built it shows the section's title; the callbacks are kept for it.
#pragma once

#include "shared/section_placeholder.h"

#include <functional>

class FeedbackScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  explicit FeedbackScreen(std::function<void()> onBack = {}, bool compact = false, QWidget *parent = nullptr);
  std::function<void()> onBack;
  bool compact;
};
