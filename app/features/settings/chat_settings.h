// The chats pane of the settings: Enter-is-send, the wallpaper picker, read receipts and the
// storage card. Every control shows the current preferences and changes them through the state.
#pragma once

#include "features/settings/settings_detail.h"

#include <QPointer>

class AppState;
class ChatCacheSettings;
class ChatWallpaperPicker;
class SettingsSwitchRow;
class ToggleSwitch;

class ChatSettings : public SettingsDetail {
  Q_OBJECT
 public:
  explicit ChatSettings(QWidget *parent = nullptr);

  ToggleSwitch *enterIsSendSwitch() const;
  ToggleSwitch *readReceiptsSwitch() const;
  ChatWallpaperPicker *wallpaperPicker() const { return wallpaper_; }
  ChatCacheSettings *cacheCard() const { return cache_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void sync();

  QPointer<AppState> state_;
  SettingsSwitchRow *enterIsSend_;
  ChatWallpaperPicker *wallpaper_;
  SettingsSwitchRow *readReceipts_;
  ChatCacheSettings *cache_;
};
