// The push-messaging client that the notification service needs, by operation: app
// initialisation, support test, automatic initialisation, permission, foreground presentation,
// the platform and push tokens, token refresh, foreground, opened and launching messages, and
// the background handler.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <stdexcept>

struct PushMessage {
  QString messageId;  // empty when the message has none
  QVariantMap data;
};

// The built-in configuration of the messaging project.
struct PushConfiguration {
  QString apiKey;
  QString appId;
  QString senderId;
  QString projectId;
  QString storageBucket;
  QString bundleId;
};

// Initialisation with an explicit configuration is not possible here.
class PushUnsupportedOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PushMessaging : public QObject {
  Q_OBJECT
 public:
  enum class Authorization { authorized, denied, provisional, notDetermined };
  struct PresentationOptions {
    bool alert = false;
    bool badge = false;
    bool sound = false;
  };
  using BackgroundHandler = std::function<QCoro::Task<>(PushMessage)>;

  using QObject::QObject;
  ~PushMessaging() override;

  virtual bool hasInitializedApp() const = 0;
  // Throws PushUnsupportedOperation when a configuration cannot be used on this platform.
  virtual QCoro::Task<> initializeApp(std::optional<PushConfiguration> configuration) = 0;
  virtual QCoro::Task<bool> isSupported() = 0;
  virtual QCoro::Task<> setAutoInitEnabled(bool enabled) = 0;
  virtual QCoro::Task<Authorization> requestPermission(bool alert, bool badge, bool sound) = 0;
  virtual QCoro::Task<> setForegroundPresentationOptions(PresentationOptions options) = 0;
  // The platform's own device token beneath the push token.
  virtual QCoro::Task<std::optional<QString>> platformToken() = 0;
  virtual QCoro::Task<std::optional<QString>> token() = 0;
  // The message whose notification started the program, once.
  virtual QCoro::Task<std::optional<PushMessage>> initialMessage() = 0;
  virtual QCoro::Task<> setBackgroundHandler(BackgroundHandler handler) = 0;

 Q_SIGNALS:
  void tokenRefreshed(const QString &token);
  void tokenRefreshFailed(const QString &error);
  void foregroundMessage(const PushMessage &message);
  void messageOpened(const PushMessage &message);
};

// This computer's client: no push service serves the program here, so messaging is not
// supported and no token ever comes.
class UnsupportedPushMessaging : public PushMessaging {
  Q_OBJECT
 public:
  using PushMessaging::PushMessaging;

  bool hasInitializedApp() const override { return initialized_; }
  QCoro::Task<> initializeApp(std::optional<PushConfiguration>) override {
    initialized_ = true;
    co_return;
  }
  QCoro::Task<bool> isSupported() override { co_return false; }
  QCoro::Task<> setAutoInitEnabled(bool) override { co_return; }
  QCoro::Task<Authorization> requestPermission(bool, bool, bool) override { co_return Authorization::denied; }
  QCoro::Task<> setForegroundPresentationOptions(PresentationOptions) override { co_return; }
  QCoro::Task<std::optional<QString>> platformToken() override { co_return std::nullopt; }
  QCoro::Task<std::optional<QString>> token() override { co_return std::nullopt; }
  QCoro::Task<std::optional<PushMessage>> initialMessage() override { co_return std::nullopt; }
  QCoro::Task<> setBackgroundHandler(BackgroundHandler) override { co_return; }

 private:
  bool initialized_ = false;
};

Q_DECLARE_METATYPE(PushMessage)
