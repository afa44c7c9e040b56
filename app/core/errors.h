// The failures of the application. The text of any of them is what the user sees.
#pragma once

#include <QCborMap>
#include <QHash>
#include <QString>
#include <exception>

// Base of our own failures: carries a user-readable text.
class AppError : public std::exception {
 public:
  explicit AppError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
  const QString &message() const { return message_; }
  const char *what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// An error answer of the API: the server's "message" (or "Request failed") and the decoded body.
class ApiException : public AppError {
 public:
  explicit ApiException(QString message, QCborMap data = {}) : AppError(std::move(message)), data_(std::move(data)) {}
  const QCborMap &data() const { return data_; }

 private:
  QCborMap data_;
};

// An answer whose body is not a JSON object.
class JsonFormatException : public AppError {
 public:
  using AppError::AppError;
};

// A request that never got an HTTP answer: no connection, a broken connection, an unknown host.
class NetworkException : public AppError {
 public:
  using AppError::AppError;
};

// What an operation of the application state gets instead of an answer, or a failure, that
// arrived after its session ended (sign-out, another sign-in). Never shown nor logged.
class SessionEnded : public AppError {
 public:
  SessionEnded() : AppError(QStringLiteral("The session has ended.")) {}
};

// The text form of any caught failure, as shown to the user.
QString errorText(const std::exception &error);
QString errorText(std::exception_ptr error);

// What a refused form's answer says of each field (its "errors": for each field a list of
// messages, or one), the first message of each, keyed by the field as the server names it; none
// for any other failure.
QHash<QString, QString> refusedFields(std::exception_ptr error);
