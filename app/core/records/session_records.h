// The server's answers about one-time sign-in codes: when a new code may be asked for and
// which channel carried it, and the state of a risk challenge the user must pass first.
#pragma once

#include "core/net/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct OtpRequestState {
  std::optional<QDateTime> resendAvailableAt;  // local time
  std::optional<qint64> retryAfterSeconds;
  std::optional<QString> channelUsed;    // "delivery_channel", e.g. "sms"
  std::optional<QString> failedChannel;  // "fallback_from", e.g. "whatsapp"

  static OtpRequestState fromJson(const JsonObject &json);
  // An ISO 8601 date-time in local time; none when absent or unreadable.
  static std::optional<QDateTime> dateTime(const JsonValue &value);
  // A JSON integer as it is, anything else through its text as a decimal integer: "45" gives
  // 45, while 45.0 and "soon" give none.
  static std::optional<qint64> integer(const JsonValue &value);

  bool operator==(const OtpRequestState &) const = default;
};

struct OtpRiskChallengeState {
  QString challengeStatus = QStringLiteral("pending");  // "pending", "passed", "expired", ...

  static OtpRiskChallengeState fromJson(const JsonObject &json);
};
