// One call from the application to native code on a method channel, awaited until its answer.
#pragma once

#include "core/errors.h"
#include "engine/method_channel.h"

#include <QPointer>
#include <coroutine>
#include <optional>

// Native code serves no handler for the method (or the channel).
class HostMethodMissing : public AppError {
 public:
  using AppError::AppError;
};

class HostCall {
 public:
  HostCall(engine::Messenger *messenger, QString channel, QString method, QVariant arguments)
      : messenger_(messenger),
        channel_(std::move(channel)),
        method_(std::move(method)),
        arguments_(std::move(arguments)) {}

  bool await_ready() const noexcept { return !messenger_; }
  void await_suspend(std::coroutine_handle<> waiting) {
    engine::MethodChannel(messenger_, channel_, engine::Side::App)
        .invokeMethod(method_, arguments_, [this, waiting](const engine::MethodResponse &response) {
          response_ = response;
          waiting.resume();
        });
  }
  // The answer's value; an error answer, a missing handler or a missing host throws.
  QVariant await_resume() const {
    if (!response_) throw HostMethodMissing(QStringLiteral("The desktop host is not available."));
    switch (response_->kind) {
      case engine::MethodResponse::Kind::Success:
        return response_->value;
      case engine::MethodResponse::Kind::Error:
        throw AppError(QStringLiteral("%1: %2").arg(response_->code, response_->message));
      case engine::MethodResponse::Kind::NotImplemented:
        break;
    }
    throw HostMethodMissing(QStringLiteral("No handler for %1 on %2.").arg(method_, channel_));
  }

 private:
  engine::Messenger *messenger_;
  QString channel_;
  QString method_;
  QVariant arguments_;
  std::optional<engine::MethodResponse> response_;
};
