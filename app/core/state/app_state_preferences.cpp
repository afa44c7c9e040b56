// The preferences: the per-user copy in the preferences store, the ordered saves to the
// server, the setters of the settings screens and the notification switches.
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/state/host_bridge.h"
#include "core/state/list_reading.h"
#include "core/task_util.h"

#include <QDebug>
#include <QSettings>

namespace {

AppState::ThemeMode themeModeOf(const QString &text) {
  if (text == QLatin1String("light")) return AppState::ThemeMode::Light;
  if (text == QLatin1String("dark")) return AppState::ThemeMode::Dark;
  return AppState::ThemeMode::System;
}

}  // namespace

QString AppState::preferenceStorageKey(std::optional<qint64> userId) {
  return userId ? QStringLiteral("preferences:user:%1").arg(*userId) : QStringLiteral("preferences:guest");
}

QCoro::Task<> AppState::loadLocalPreferences(std::optional<qint64> userId) {
  AppPreferences record;
  const QString text = settings_->value(preferenceStorageKey(userId)).toString();
  if (!text.isEmpty()) {
    try {
      const JsonValue json = parseJson(text);
      if (!json.isMap()) throw JsonFormatException(QStringLiteral("the cached preferences are not an object"));
      record = AppPreferences::fromJson(json.toMap());
    } catch (...) {
      logFailure(QStringLiteral("restore cached preferences"), std::current_exception());
      record = {};
    }
  }
  // A local load voids the answer of any save still under way.
  ++preferenceGeneration_;
  applyPreferences(record);
  notify();
  co_return;
}

void AppState::saveLocalPreferences(std::optional<qint64> userId, const AppPreferences &record) {
  const QString key = preferenceStorageKey(userId ? userId : this->userId());
  settings_->setValue(key, QString::fromUtf8(toJsonText(record.toJson())));
  settings_->sync();
  if (settings_->status() != QSettings::NoError)
    throw AppError(QStringLiteral("The preferences could not be saved on this computer."));
}

void AppState::applyPreferences(const AppPreferences &record) {
  preferences_ = record;
  themeMode_ = themeModeOf(record.themeMode);
  // Only a signed-in user's own record may move the login item: the guest copy applied at
  // every start must not switch off what the user chose.
  if (host_) runDetached(host_->applyPreferences(record, user_.has_value()), QStringLiteral("apply desktop settings"));
}

QCoro::Task<> AppState::updatePreferences(AppPreferences next) {
  const AppPreferences previous = preferences_;
  const quint64 generation = ++preferenceGeneration_;
  const std::optional<qint64> rememberedUser = userId();
  ++pendingPreferenceWrites_;
  applyPreferences(next);
  notify();
  co_await savePreferences(std::move(next), previous, generation, rememberedUser);
}

QCoro::Task<> AppState::savePreferences(AppPreferences next, AppPreferences previous, quint64 generation,
                                        std::optional<qint64> rememberedUser) {
  std::exception_ptr failure;
  {
    // Takes its place in line at once, so saves run in the order of the changes.
    const SerialQueue::Turn turn = co_await preferenceWrites_.enter();
    // Whether this save is still the latest word for the same user.
    const auto current = [&] { return generation == preferenceGeneration_ && userId() == rememberedUser; };
    try {
      saveLocalPreferences(rememberedUser, next);
      if (api_->token() && rememberedUser && userId() == rememberedUser) {
        const JsonObject answer = co_await api_->put(QStringLiteral("/preferences"), toQJsonObject(next.toJson()));
        if (current()) {
          // An answer whose "data" is not an object fails the save instead of resetting everything.
          const AppPreferences server = AppPreferences::fromJson(recordObject(answer));
          applyPreferences(server);
          saveLocalPreferences(rememberedUser, server);
          notify();
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure && current()) {
      applyPreferences(previous);
      try {
        saveLocalPreferences(rememberedUser, previous);
      } catch (...) {
        failure = std::current_exception();
      }
      notify();
    }
    --pendingPreferenceWrites_;
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> AppState::setThemeMode(QString mode) {
  co_await updatePreferences(preferences_.copyWith({.themeMode = std::move(mode)}));
}

QCoro::Task<> AppState::setLanguage(QString code) {
  co_await updatePreferences(preferences_.copyWith({.language = std::move(code)}));
}

QCoro::Task<> AppState::setFontScale(int percent) {
  co_await updatePreferences(preferences_.copyWith({.fontScale = percent}));
}

QCoro::Task<> AppState::setPrivacy(std::optional<QString> about, std::optional<QString> lastSeen,
                                   std::optional<QString> profilePicture) {
  co_await updatePreferences(preferences_.copyWith({.lastSeenVisibility = std::move(lastSeen),
                                                    .profilePictureVisibility = std::move(profilePicture),
                                                    .aboutVisibility = std::move(about)}));
}

QCoro::Task<> AppState::setReadReceiptsEnabled(bool enabled) {
  co_await updatePreferences(preferences_.copyWith({.readReceiptsEnabled = enabled}));
}

QCoro::Task<> AppState::setEnterIsSend(bool enabled) {
  co_await updatePreferences(preferences_.copyWith({.enterIsSend = enabled}));
}

QCoro::Task<> AppState::setChatWallpaperKey(QString key) {
  co_await updatePreferences(preferences_.copyWith({.chatWallpaperKey = std::move(key)}));
}

QCoro::Task<> AppState::setChatWallpaperDoodles(bool enabled) {
  co_await updatePreferences(preferences_.copyWith({.chatWallpaperEnabled = enabled, .chatWallpaperDoodles = enabled}));
}

QCoro::Task<> AppState::setMinimizeToSystemTray(bool enabled) {
  co_await updatePreferences(preferences_.copyWith({.minimizeToSystemTray = enabled}));
}

QCoro::Task<> AppState::setStartAtLogin(bool enabled) {
  const bool previous = preferences_.startAtLogin;
  // A refusal of the host changes nothing; its answer about the item is not looked at.
  if (host_) co_await host_->setLaunchAtStartup(enabled);
  std::exception_ptr failure;
  try {
    co_await updatePreferences(preferences_.copyWith({.startAtLogin = enabled}));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (host_) co_await host_->setLaunchAtStartup(previous);
  std::rethrow_exception(failure);
}

QCoro::Task<> AppState::updateNotificationPreferences(NotificationPreferences next) {
  // No queue here: each change rolls back to the record that was current when it started.
  const NotificationPreferences previous = notificationPreferences_;
  notificationPreferences_ = next;
  notify();
  std::exception_ptr failure;
  try {
    const JsonObject answer =
        co_await api_->put(QStringLiteral("/notification-preferences"), toQJsonObject(next.toJson()));
    notificationPreferences_ = NotificationPreferences::fromJson(dataOrWhole(answer));
    notify();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  notificationPreferences_ = previous;
  notify();
  std::rethrow_exception(failure);
}
