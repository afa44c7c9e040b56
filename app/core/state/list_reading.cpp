/*
 * Unwraps server answers with differing strictness: when "data" is present but no object,
 * recordObject throws while dataOrWhole gives an empty object, and both return the whole answer
 * when it is missing.
 */
#include "core/state/list_reading.h"

#include "core/records/json_read.h"

JsonObject jsonMap(const JsonValue &value) { return value.isMap() ? value.toMap() : JsonObject{}; }

JsonObject recordObject(const JsonObject &answer) {
  if (!answer.contains(QLatin1StringView("data"))) return answer;
  const JsonValue data = answer.value(QLatin1StringView("data"));
  if (!data.isMap())
    throw JsonFormatException(QStringLiteral("The server's answer could not be read: expected an object"));
  return data.toMap();
}

JsonObject dataOrWhole(const JsonObject &answer) {
  return answer.contains(QLatin1StringView("data")) ? jsonMap(answer.value(QLatin1StringView("data"))) : answer;
}

// The fallback also serves answers without a "meta" object.
qint64 metaInt(const JsonObject &answer, const QString &key, qint64 fallback) {
  const JsonValue meta = answer.value(QLatin1StringView("meta"));
  if (!meta.isMap()) return fallback;
  const JsonObject members = meta.toMap();
  return json_read::Reader(members).integerFromText(QLatin1StringView(key.toLatin1()), fallback);
}

namespace list_reading_detail {

// Only logs, for a debug build or console reader; it throws nothing, so going on is left to the
// caller.
void logNotAList(const QString &label) {
  qDebug().noquote() << QStringLiteral("Unable to parse %1: response data is not a list.").arg(label);
}

void logBadItem(const QString &label, const QString &error) {
  qDebug().noquote() << QStringLiteral("Unable to parse a %1 item: %2").arg(label, error);
}

}  // namespace list_reading_detail
