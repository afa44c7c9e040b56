// Named method channels between the host program and the App library, both in this process.
// A call carries a method name and one value; the answer is a value, an error or "not implemented".
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace engine {

// The two ends of every channel.
enum class Side { Host, App };

struct MethodCall {
  QString method;
  QVariant arguments;  // null, bool, qint64, double, QString, QVariantList or QVariantMap
};

struct MethodResponse {
  enum class Kind { Success, Error, NotImplemented };
  Kind kind = Kind::NotImplemented;
  QVariant value;    // the result on success
  QString code;      // the error's code
  QString message;   // the error's message
  QVariant details;  // the error's details

  static MethodResponse success(const QVariant &value = {});
  static MethodResponse error(const QString &code, const QString &message, const QVariant &details = {});
  static MethodResponse notImplemented();
  bool isSuccess() const { return kind == Kind::Success; }
};

using Reply = std::function<void(const MethodResponse &)>;
// A handler answers each call exactly once, now or later, through the reply it is given.
using MethodHandler = std::function<void(const MethodCall &, const Reply &)>;

// Routes calls between the two sides. Calls are delivered on the next turn of the event loop,
// never inside the caller's stack, as between a native host and its UI engine.
class Messenger : public QObject {
  Q_OBJECT
 public:
  explicit Messenger(QObject *parent = nullptr);

  // Installs (or with an empty handler removes) the handler of one side of a channel.
  void setHandler(Side side, const QString &channel, MethodHandler handler);
  bool hasHandler(Side side, const QString &channel) const;

  // Sends a call from one side to the other side of the channel. Without a handler on the
  // receiving side the call is lost and answered "not implemented".
  void send(Side from, const QString &channel, const MethodCall &call, Reply reply);

 private:
  QHash<QString, MethodHandler> handlers_[2];
};

// One side's view of a named channel.
class MethodChannel {
 public:
  MethodChannel(Messenger *messenger, QString name, Side side);

  const QString &name() const { return name_; }
  void setMethodCallHandler(MethodHandler handler);
  void invokeMethod(const QString &method, const QVariant &arguments, Reply reply = {});

 private:
  Messenger *messenger_;
  QString name_;
  Side side_;
};

// Values cross the channel as copies of these types only; anything else is turned into null.
QVariant normalizeChannelValue(const QVariant &value);

}  // namespace engine
