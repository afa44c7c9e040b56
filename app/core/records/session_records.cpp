/*
 * Turns the JSON answers about sign-in codes into records. Each fromJson wraps the object in a
 * Reader, and the two public converters handle the date and the number by way of their text form,
 * giving none where the text cannot be parsed.
 */
#include "core/records/session_records.h"

#include "core/records/json_read.h"

OtpRequestState OtpRequestState::fromJson(const JsonObject &json) {
  const json_read::Reader read(json);
  return OtpRequestState{
      .resendAvailableAt = dateTime(read.value(QLatin1StringView("resend_available_at"))),
      .retryAfterSeconds = integer(read.value(QLatin1StringView("retry_after_seconds"))),
      .channelUsed = read.textOrNone(QLatin1StringView("delivery_channel")),
      .failedChannel = read.textOrNone(QLatin1StringView("fallback_from")),
  };
}

std::optional<QDateTime> OtpRequestState::dateTime(const JsonValue &value) {
  if (json_read::isAbsent(value)) return std::nullopt;
  const QDateTime parsed = QDateTime::fromString(json_read::textForm(value), Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  // A time of 10:00:00Z becomes 12:00 on a machine at UTC+2, while a text without an offset was
  // already parsed as local time.
  return parsed.toLocalTime();
}

std::optional<qint64> OtpRequestState::integer(const JsonValue &value) {
  if (value.isInteger()) return value.toInteger();
  bool ok = false;
  // Trimming lets " 45 " read as 45; a number beyond 64 bits clears ok and gives none.
  const qint64 parsed = json_read::textForm(value).trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return parsed;
}

OtpRiskChallengeState OtpRiskChallengeState::fromJson(const JsonObject &json) {
  const json_read::Reader read(json);
  return OtpRiskChallengeState{.challengeStatus = read.text(QLatin1StringView("status"), QStringLiteral("pending"))};
}
