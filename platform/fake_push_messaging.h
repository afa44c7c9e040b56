// A push-messaging client for tests: every answer is a field, every stream a method that
// emits, and every call is counted. Answers are returned as copies: GCC 12 moves from a member
// named in a co_return.
#pragma once

#include "platform/push_messaging.h"

// Stands in for the messaging client with no service behind it: a test sets the answer fields
// beforehand and reads the counters and recorded arguments afterwards. The coroutines here never
// wait for anything, so each has its result as soon as it runs.
class FakePushMessaging : public PushMessaging {
  Q_OBJECT
 public:
  using PushMessaging::PushMessaging;

  bool hasInitializedApp() const override { return initialized; }
  QCoro::Task<> initializeApp(std::optional<PushConfiguration> configuration) override {
    ++initializeCalls;
    // Only a call that passes a configuration can be rejected; one without it succeeds even with
    // rejectConfiguration set. The rejected call is already counted, and initialized keeps its
    // former value.
    if (configuration && rejectConfiguration) throw PushUnsupportedOperation("configuration not supported");
    initialized = true;
    co_return;
  }
  QCoro::Task<bool> isSupported() override { co_return supported; }
  QCoro::Task<> setAutoInitEnabled(bool enabled) override {
    autoInit = enabled;
    co_return;
  }
  // The three flags are ignored; the answer depends on the authorization field alone.
  QCoro::Task<Authorization> requestPermission(bool, bool, bool) override {
    ++permissionRequests;
    co_return authorization;
  }
  QCoro::Task<> setForegroundPresentationOptions(PresentationOptions options) override {
    presentation = options;
    co_return;
  }
  QCoro::Task<std::optional<QString>> platformToken() override { co_return std::optional<QString>(platformTokenValue); }
  QCoro::Task<std::optional<QString>> token() override {
    ++tokenRequests;
    co_return std::optional<QString>(tokenValue);
  }
  QCoro::Task<std::optional<PushMessage>> initialMessage() override {
    ++initialMessageRequests;
    co_return std::optional<PushMessage>(launchMessage);
  }
  QCoro::Task<> setBackgroundHandler(BackgroundHandler handler) override {
    // Only stored, so a test that wants a background message handled calls the field itself.
    backgroundHandler = std::move(handler);
    co_return;
  }

  bool initialized = false;
  bool rejectConfiguration = false;
  bool supported = true;
  bool autoInit = false;
  Authorization authorization = Authorization::authorized;
  // Empty until options are set, which tells "never set" from any set value.
  std::optional<PresentationOptions> presentation;
  std::optional<QString> platformTokenValue = QStringLiteral("apns-token");
  std::optional<QString> tokenValue = QStringLiteral("push-token-1");
  // Reading does not clear it, so a second initialMessage() returns the same message again.
  std::optional<PushMessage> launchMessage;
  BackgroundHandler backgroundHandler;
  int initializeCalls = 0;
  int permissionRequests = 0;
  int tokenRequests = 0;
  int initialMessageRequests = 0;
};
