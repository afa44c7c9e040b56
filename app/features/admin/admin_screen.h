// The admin section: the administration console.
// Until the screen is built it shows the section's title; the callbacks are kept for it.
#pragma once

#include "shared/section_placeholder.h"

#include <functional>

class AdminScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  explicit AdminScreen(QWidget *parent = nullptr);
};
