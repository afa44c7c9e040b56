// Recording stand-ins for what the application state asks of the host and of the
// notification service.
#pragma once

#include "core/errors.h"
#include "core/state/host_bridge.h"
#include "core/state/notification_hooks.h"

#include <QList>
#include <optional>

// No call suspends, so the lists are current as soon as a call returns.
class RecordingHostBridge : public HostBridge {
 public:
  struct Applied {
    AppPreferences preferences;
    bool loginItem = false;
  };

  QCoro::Task<> applyPreferences(AppPreferences preferences, bool loginItem) override {
    applied.append({std::move(preferences), loginItem});
    co_return;
  }

  QCoro::Task<bool> setLaunchAtStartup(bool enabled) override {
    launchAtStartup.append(enabled);
    // The request is already logged, so a refused change still shows in launchAtStartup; the error
    // reaches whoever awaits the task.
    if (failLaunchAtStartup) throw AppError(QStringLiteral("The login item could not be changed."));
    // With launchAnswer false, a request for true is logged as true but answered false.
    co_return launchAnswer.value_or(enabled);
  }

  QList<Applied> applied;
  QList<bool> launchAtStartup;
  bool failLaunchAtStartup = false;
  // What the desktop answers about the login item; none: what it was asked.
  std::optional<bool> launchAnswer;
};

class RecordingNotificationHooks : public NotificationHooks {
 public:
  QCoro::Task<> registerDevice(ApiClient *) override {
    ++registrations;
    co_return;
  }
  QCoro::Task<> unregister(ApiClient *) override {
    ++unregistrations;
    co_return;
  }
  void updateUnreadBadge(int count) override { badges.append(count); }
  QCoro::Task<> setActiveConversationId(std::optional<qint64> conversationId) override {
    activeConversations.append(conversationId);
    co_return;
  }
  void playNotification(bool enabled) override { sounds.append(enabled); }

  // StateFixture::restoreSampleSession() waits for exactly 1, so a count already past it makes the
  // start fail.
  int registrations = 0;
  int unregistrations = 0;
  QList<int> badges;
  // An empty entry is a call made without a conversation, unlike no entry at all.
  QList<std::optional<qint64>> activeConversations;
  // Calls with false are logged too, so the size counts calls, not sounds.
  QList<bool> sounds;
};
