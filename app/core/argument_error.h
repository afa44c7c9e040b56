// A call made with an argument it cannot work with: names the argument and the rejected value.
#pragma once

#include "core/errors.h"

class ArgumentError : public AppError {
 public:
  ArgumentError(QString argument, QString message, QString rejectedValue)
      : AppError(QStringLiteral("Invalid argument (%1): %2: \"%3\"").arg(argument, message, rejectedValue)),
        argument_(std::move(argument)),
        rejectedValue_(std::move(rejectedValue)) {}
  const QString &argument() const { return argument_; }
  const QString &rejectedValue() const { return rejectedValue_; }

 private:
  QString argument_;
  QString rejectedValue_;
};
