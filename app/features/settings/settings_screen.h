// The settings section: the settings hub.
// Until the screen is built it shows the section's title; the callbacks are kept for it.
#pragma once

#include "shared/section_placeholder.h"

#include <functional>

class SettingsScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  explicit SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin,
                          QWidget *parent = nullptr);
  std::function<void()> onOpenProfile;
  std::function<void()> onOpenAdmin;
};
