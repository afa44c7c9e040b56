/*
 * Turns caught failures into text for the user and into messages for single form fields. Exception
 * pointers are rethrown inside a try block, since that is how their type can be told.
 */
#include "core/errors.h"

#include <QCborArray>

QString errorText(const std::exception &error) {
  if (const auto *app = dynamic_cast<const AppError *>(&error)) return app->message();
  return QString::fromUtf8(error.what());
}

QString errorText(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception &e) {
    return errorText(e);
  } catch (...) {
  }
  // Reached for a null pointer and for anything thrown that is not a std::exception.
  return QStringLiteral("Unknown error");
}

QHash<QString, QString> refusedFields(std::exception_ptr error) {
  QHash<QString, QString> fields;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ApiException &refusal) {
    const QCborValue errors = refusal.data().value(QLatin1StringView("errors"));
    if (!errors.isMap()) return fields;
    const QCborMap byField = errors.toMap();
    for (auto it = byField.cbegin(); it != byField.cend(); ++it) {
      const QCborValue said = it.value().isArray() ? it.value().toArray().first() : it.value();
      // Blank or non-text messages are skipped. {"email": ["Taken", "Too long"]} gives email with
      // "Taken"; the trimming is only a test, and the message is kept as sent.
      if (said.isString() && !said.toString().trimmed().isEmpty()) fields.insert(it.key().toString(), said.toString());
    }
  } catch (...) {
  }
  return fields;
}
