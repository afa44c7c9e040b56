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

PreferencesStore::ThemeMode themeModeOf(const QString &text) {
  if (text == QLatin1String("light")) return PreferencesStore::ThemeMode::Light;
  if (text == QLatin1String("dark")) return PreferencesStore::ThemeMode::Dark;
  return PreferencesStore::ThemeMode::System;
}

}  // namespace

QString PreferencesStore::storageKey(std::optional<qint64> userId) {
  return userId ? QStringLiteral("preferences:user:%1").arg(*userId) : QStringLiteral("preferences:guest");
}

QCoro::Task<> PreferencesStore::loadLocalPreferences(std::optional<qint64> userId) {
  AppPreferences record;
  const QString text = settings()->value(storageKey(userId)).toString();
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
  ++generation_;
  applyPreferences(record);
  notify(StateArea::Preferences);
  co_return;
}

void PreferencesStore::saveLocalPreferences(std::optional<qint64> userId, const AppPreferences &record) {
  const QString key = storageKey(userId ? userId : this->userId());
  settings()->setValue(key, QString::fromUtf8(toJsonText(record.toJson())));
  settings()->sync();
  if (settings()->status() != QSettings::NoError)
    throw AppError(QStringLiteral("The preferences could not be saved on this computer."));
}

void PreferencesStore::applyPreferences(const AppPreferences &record) {
  preferences_ = record;
  themeMode_ = themeModeOf(record.themeMode);
  // Only a signed-in user's own record may move the login item: the guest copy applied at
  // every start must not switch off what the user chose.
  if (host())
    runDetached(host()->applyPreferences(record, signedInUser().has_value()), QStringLiteral("apply desktop settings"));
}

QCoro::Task<> PreferencesStore::updatePreferences(AppPreferences next) {
  const AppPreferences previous = preferences_;
  const quint64 generation = ++generation_;
  const std::optional<qint64> rememberedUser = userId();
  ++pendingWrites_;
  applyPreferences(next);
  notify(StateArea::Preferences);
  co_await savePreferences(std::move(next), previous, generation, rememberedUser);
}

QCoro::Task<> PreferencesStore::savePreferences(AppPreferences next, AppPreferences previous, quint64 generation,
                                                std::optional<qint64> rememberedUser) {
  std::exception_ptr failure;
  {
    // Takes its place in line at once, so saves run in the order of the changes.
    const SerialQueue::Turn turn = co_await writes_.enter();
    // Whether this save is still the latest word for the same user.
    const auto current = [&] { return generation == generation_ && userId() == rememberedUser; };
    try {
      saveLocalPreferences(rememberedUser, next);
      if (api()->token() && rememberedUser && userId() == rememberedUser) {
        const JsonObject answer = co_await guard().put(QStringLiteral("/preferences"), toQJsonObject(next.toJson()));
        if (current()) {
          // An answer whose "data" is not an object fails the save instead of resetting everything.
          const AppPreferences server = AppPreferences::fromJson(recordObject(answer));
          applyPreferences(server);
          saveLocalPreferences(rememberedUser, server);
          notify(StateArea::Preferences);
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
      notify(StateArea::Preferences);
    }
    --pendingWrites_;
  }
  if (failure) std::rethrow_exception(failure);
}

// The setters only build the next record and hand over the task: no co_await here, so no
// temporary of theirs lives inside an awaited expression (GCC 12 destroys those twice).
QCoro::Task<> PreferencesStore::setThemeMode(QString mode) {
  return updatePreferences(preferences_.copyWith({.themeMode = std::move(mode)}));
}

QCoro::Task<> PreferencesStore::setLanguage(QString code) {
  return updatePreferences(preferences_.copyWith({.language = std::move(code)}));
}

QCoro::Task<> PreferencesStore::setFontScale(int percent) {
  return updatePreferences(preferences_.copyWith({.fontScale = percent}));
}

QCoro::Task<> PreferencesStore::setPrivacy(std::optional<QString> about, std::optional<QString> lastSeen,
                                           std::optional<QString> profilePicture) {
  return updatePreferences(preferences_.copyWith({.lastSeenVisibility = std::move(lastSeen),
                                                  .profilePictureVisibility = std::move(profilePicture),
                                                  .aboutVisibility = std::move(about)}));
}

QCoro::Task<> PreferencesStore::setReadReceiptsEnabled(bool enabled) {
  return updatePreferences(preferences_.copyWith({.readReceiptsEnabled = enabled}));
}

QCoro::Task<> PreferencesStore::setEnterIsSend(bool enabled) {
  return updatePreferences(preferences_.copyWith({.enterIsSend = enabled}));
}

QCoro::Task<> PreferencesStore::setChatWallpaperKey(QString key) {
  return updatePreferences(preferences_.copyWith({.chatWallpaperKey = std::move(key)}));
}

QCoro::Task<> PreferencesStore::setChatWallpaperDoodles(bool enabled) {
  return updatePreferences(preferences_.copyWith({.chatWallpaperEnabled = enabled, .chatWallpaperDoodles = enabled}));
}

QCoro::Task<> PreferencesStore::setMinimizeToSystemTray(bool enabled) {
  return updatePreferences(preferences_.copyWith({.minimizeToSystemTray = enabled}));
}

QCoro::Task<> PreferencesStore::setStartAtLogin(bool enabled) {
  const bool previous = preferences_.startAtLogin;
  // A refusal of the host changes nothing. Its answer is what the desktop did, and that is what
  // the preference keeps: a login item the desktop did not take must not show as on.
  bool answer = enabled;
  if (host()) {
    QCoro::Task<bool> asking = host()->setLaunchAtStartup(enabled);
    answer = co_await std::move(asking);
  }
  if (answer == preferences_.startAtLogin) co_return;
  std::exception_ptr failure;
  try {
    const AppPreferences::Changes changes{.startAtLogin = answer};
    AppPreferences next = preferences_.copyWith(changes);
    co_await updatePreferences(std::move(next));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (host()) co_await host()->setLaunchAtStartup(previous);
  std::rethrow_exception(failure);
}

namespace {

// `now` with what one change made (`previous` to `changed`) undone, only in the switches that
// still show that change: another change made since keeps its own.
NotificationPreferences withChangeUndone(const NotificationPreferences &now, const NotificationPreferences &previous,
                                         const NotificationPreferences &changed) {
  const JsonObject before = previous.toJson();
  const JsonObject after = changed.toJson();
  JsonObject current = now.toJson();
  for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
    const JsonValue key = it.key();
    if (before.value(key) != it.value() && current.value(key) == it.value()) current.insert(key, before.value(key));
  }
  return NotificationPreferences::fromJson(current);
}

}  // namespace

QCoro::Task<> PreferencesStore::updateNotificationPreferences(NotificationPreferences next) {
  const quint64 session = guard().generation();
  const NotificationPreferences previous = notificationPreferences_;
  const quint64 change = ++notificationChanges_;
  notificationPreferences_ = next;
  notify(StateArea::Preferences);
  std::exception_ptr failure;
  {
    // Saves that overtook each other could leave the server with an older record than the
    // switches show; each waits for the one before it.
    const SerialQueue::Turn turn = co_await notificationWrites_.enter();
    if (!isCurrentSession(session)) throw SessionEnded();
    // The record as it stands at this turn: a refused earlier change is already undone in it,
    // and later changes are already in it.
    const QJsonObject body = toQJsonObject(notificationPreferences_.toJson());
    QCoro::Task<JsonObject> request = guard().put(QStringLiteral("/notification-preferences"), body);
    try {
      const JsonObject answer = co_await std::move(request);
      // An answer whose "data" is not an object fails the change instead of resetting the switches.
      const NotificationPreferences saved = NotificationPreferences::fromJson(recordObject(answer));
      // A later change waiting for its turn shows what the user chose last; its own answer follows.
      if (change == notificationChanges_) {
        notificationPreferences_ = saved;
        notify(StateArea::Preferences);
      }
    } catch (const SessionEnded &) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    // Undone before the turn ends, so that the next save sends the record without this change.
    if (failure) {
      notificationPreferences_ = withChangeUndone(notificationPreferences_, previous, next);
      notify(StateArea::Preferences);
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void PreferencesStore::reset() {
  // Saves still under way belong to the user who left.
  ++generation_;
  preferences_ = AppPreferences{};
  notificationPreferences_ = NotificationPreferences{};
  themeMode_ = ThemeMode::System;
}

void PreferencesStore::takeRefreshed(const JsonObject &preferences, const JsonObject &notificationPreferences,
                                     SweepMark mark) {
  bool changed = false;
  try {
    const JsonValue data = notificationPreferences.value(QLatin1StringView("data"));
    if (!data.isMap() && !data.isUndefined() && !data.isNull())
      throw JsonFormatException(QStringLiteral("response data is not an object"));
    const NotificationPreferences server = NotificationPreferences::fromJson(jsonMap(data));
    changed = server != notificationPreferences_;
    notificationPreferences_ = server;
  } catch (...) {
    logFailure(QStringLiteral("parse notification preferences"), std::current_exception());
  }

  try {
    const AppPreferences server = AppPreferences::fromJson(recordObject(preferences));
    // The server's copy only counts when no local change was made or saved meanwhile.
    if (!mark.writePending && pendingWrites_ == 0 && generation_ == mark.generation) {
      ++generation_;
      if (server != preferences_) {
        applyPreferences(server);
        changed = true;
      }
      saveLocalPreferences(userId(), server);
    }
  } catch (...) {
    logFailure(QStringLiteral("parse app preferences"), std::current_exception());
  }
  if (changed) notify(StateArea::Preferences);
}
