/*
 * Carries method calls between two sides of one process through a table of handlers per side,
 * keyed by channel name. A call is reduced to plain value types, queued on the event loop, handed
 * to the opposite side's handler, and its answer travels back the same way. MethodChannel only
 * binds a name and a side to the shared Messenger, so channels with equal name and side share one
 * handler.
 */
#include "engine/method_channel.h"

#include <QPointer>

namespace engine {

MethodResponse MethodResponse::success(const QVariant &value) {
  MethodResponse r;
  r.kind = Kind::Success;
  r.value = value;
  return r;
}

MethodResponse MethodResponse::error(const QString &code, const QString &message, const QVariant &details) {
  MethodResponse r;
  r.kind = Kind::Error;
  r.code = code;
  r.message = message;
  r.details = details;
  return r;
}

// A default response already has the kind NotImplemented.
MethodResponse MethodResponse::notImplemented() { return {}; }

QVariant normalizeChannelValue(const QVariant &value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QString:
      return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
      // Integers are widened to one type, so a receiver sees an int 7 as a qint64 7.
      return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::Float:
      return value.toDouble();
    case QMetaType::QVariantList: {
      QVariantList out;
      // Recursion covers nested values; an unsupported element becomes null but keeps its place,
      // so later indexes don't shift.
      for (const QVariant &v : value.toList()) out.append(normalizeChannelValue(v));
      return out;
    }
    case QMetaType::QStringList: {
      QVariantList out;
      for (const QString &s : value.toStringList()) out.append(s);
      return out;
    }
    case QMetaType::QVariantMap: {
      QVariantMap out;
      const QVariantMap in = value.toMap();
      for (auto it = in.begin(); it != in.end(); ++it) out.insert(it.key(), normalizeChannelValue(it.value()));
      return out;
    }
    default:
      return {};
  }
}

Messenger::Messenger(QObject *parent) : QObject(parent) {}

void Messenger::setHandler(Side side, const QString &channel, MethodHandler handler) {
  // The enum value is the index: Host is 0, App is 1.
  auto &table = handlers_[static_cast<int>(side)];
  if (handler)
    table.insert(channel, std::move(handler));
  else
    table.remove(channel);
}

bool Messenger::hasHandler(Side side, const QString &channel) const {
  return handlers_[static_cast<int>(side)].contains(channel);
}

void Messenger::send(Side from, const QString &channel, const MethodCall &call, Reply reply) {
  const Side to = from == Side::Host ? Side::App : Side::Host;
  // Normalized before queuing, so the handler gets the values as they were at the time of the
  // call.
  const MethodCall copy{call.method, normalizeChannelValue(call.arguments)};
  QPointer<Messenger> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, to, channel, copy, reply = std::move(reply)]() {
        if (!self) return;
        // Looked up at delivery, not at sending: a handler installed in between still gets the
        // call. Holding a copy lets the handler replace or remove itself while it runs.
        const auto handler = self->handlers_[static_cast<int>(to)].value(channel);
        if (!handler) {
          if (reply) reply(MethodResponse::notImplemented());
          return;
        }
        // The answer is delivered as a copy, on a later turn, whatever the handler does.
        auto answered = std::make_shared<bool>(false);
        handler(copy, [self, reply, answered](const MethodResponse &response) {
          // The flag is shared by all copies of the reply, so a second answer is dropped.
          if (*answered) return;
          *answered = true;
          if (!reply || !self) return;
          MethodResponse out = response;
          out.value = normalizeChannelValue(response.value);
          out.details = normalizeChannelValue(response.details);
          // Queued even when the handler answers at once, so the caller's reply never runs inside
          // the handler.
          QMetaObject::invokeMethod(
              self, [reply, out]() { reply(out); }, Qt::QueuedConnection);
        });
      },
      Qt::QueuedConnection);
}

// The messenger is not owned and must outlive the channel.
MethodChannel::MethodChannel(Messenger *messenger, QString name, Side side)
    : messenger_(messenger), name_(std::move(name)), side_(side) {}

void MethodChannel::setMethodCallHandler(MethodHandler handler) {
  messenger_->setHandler(side_, name_, std::move(handler));
}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments, Reply reply) {
  messenger_->send(side_, name_, MethodCall{method, arguments}, std::move(reply));
}

}  // namespace engine
