// The preferences area of the application state: the user's preferences with what derives from
// them (theme, language), the notification switches, the per-user copy in the preferences store
// and the ordered saves to the server.
#pragma once

#include "core/records/account_records.h"
#include "core/state/app_preferences.h"
#include "core/state/area_store.h"
#include "core/state/serial_queue.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QString>
#include <optional>

class PreferencesStore : public AreaStore {
 public:
  enum class ThemeMode { System, Light, Dark };

  PreferencesStore(AppState &state, QObject *queueOwner)
      : AreaStore(state), writes_(queueOwner), notificationWrites_(queueOwner) {}

  const AppPreferences &current() const { return preferences_; }
  const NotificationPreferences &notificationPreferences() const { return notificationPreferences_; }
  ThemeMode themeMode() const { return themeMode_; }
  QLocale locale() const { return QLocale(preferences_.language); }

  // The preferences-store key of a user's copy, or of the guest copy without a user.
  static QString storageKey(std::optional<qint64> userId);

  // Each change applies at once; saves run one at a time in the order of the changes, and a
  // later change voids the answer (and the rollback) of an earlier one.
  QCoro::Task<> updatePreferences(AppPreferences next);
  QCoro::Task<> setThemeMode(QString mode);
  QCoro::Task<> setLanguage(QString code);
  QCoro::Task<> setFontScale(int percent);
  QCoro::Task<> setPrivacy(std::optional<QString> about, std::optional<QString> lastSeen,
                           std::optional<QString> profilePicture);
  QCoro::Task<> setReadReceiptsEnabled(bool enabled);
  QCoro::Task<> setEnterIsSend(bool enabled);
  QCoro::Task<> setChatWallpaperKey(QString key);
  QCoro::Task<> setChatWallpaperDoodles(bool enabled);
  QCoro::Task<> setMinimizeToSystemTray(bool enabled);
  // Asks the host first; a failed save afterwards puts the host's login item back.
  QCoro::Task<> setStartAtLogin(bool enabled);
  // Shows the change at once; rolls back to the record current before it when the server refuses.
  QCoro::Task<> updateNotificationPreferences(NotificationPreferences next);

  // The full refresh's part. The server's preferences count only when no local change was made
  // or saved while the sweep travelled (the mark from its start); marks the preferences only
  // when something changed.
  struct SweepMark {
    quint64 generation = 0;
    bool writePending = false;
  };
  SweepMark sweepMark() const { return {generation_, pendingWrites_ > 0}; }
  void takeRefreshed(const JsonObject &preferences, const JsonObject &notificationPreferences, SweepMark mark);
  // Applies the copy kept on this computer for the user (the guest's without one).
  QCoro::Task<> loadLocalPreferences(std::optional<qint64> userId);
  // Sign-out: saves still under way belong to the user who left.
  void reset();

 private:
  void saveLocalPreferences(std::optional<qint64> userId, const AppPreferences &record);
  void applyPreferences(const AppPreferences &record);
  QCoro::Task<> savePreferences(AppPreferences next, AppPreferences previous, quint64 generation,
                                std::optional<qint64> rememberedUser);

  AppPreferences preferences_;
  NotificationPreferences notificationPreferences_;
  ThemeMode themeMode_ = ThemeMode::System;
  SerialQueue writes_;
  quint64 generation_ = 0;
  int pendingWrites_ = 0;
  quint64 notificationChanges_ = 0;
  // The notification switches' saves, one at a time in the order of the changes.
  SerialQueue notificationWrites_;
};
