/*
 * Gives a JSON value a plain text form and reads whole numbers back through that form, so that
 * numbers sent as texts are accepted too.
 */
#include "core/json_text_form.h"

#include <QRegularExpression>
#include <cmath>

QString jsonTextForm(const JsonValue &value) {
  switch (value.type()) {
    case QCborValue::String:
      return value.toString();
    case QCborValue::Integer:
      return QString::number(value.toInteger());
    case QCborValue::Double: {
      const double d = value.toDouble();
      // A decimal keeps its fraction, so that 120.0 never reads as the whole number 120.
      if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return QString::number(d, 'f', 1);
      // Seventeen significant digits are enough to read the same double back; 0.1 comes out as
      // 0.10000000000000001.
      return QString::number(d, 'g', 17);
    }
    case QCborValue::True:
      return QStringLiteral("true");
    case QCborValue::False:
      return QStringLiteral("false");
    case QCborValue::Null:
    case QCborValue::Undefined:
      return QStringLiteral("null");
    default:
      // Lists and objects become compact JSON.
      return QString::fromUtf8(toJsonText(value));
  }
}

std::optional<qint64> jsonWholeNumber(const JsonValue &value) {
  if (value.isInteger()) return value.toInteger();
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
  // The text " 42 " gives 42, while the decimal 42.0 has the form "42.0" and gives none.
  const QString text = jsonTextForm(value).trimmed();
  if (!wholeNumber.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  // Digits beyond the 64-bit range pass the pattern but fail the conversion, and also give none.
  return ok ? std::optional<qint64>(n) : std::nullopt;
}
