// How the advertising screen reads and writes its figures: whole cents from the server's
// values, euro amounts, dates, snake-case values as words, the icon of a campaign status, and
// the values of the new-campaign form (budget, country codes, local date-times).
#pragma once

#include "core/net/json.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <optional>

namespace advertising {

// The amount under `key` in cents; 0 when missing or not a whole number.
qint64 cents(const JsonObject &record, QLatin1StringView key);
// "d MMM yyyy" of an ISO 8601 date or date-time in local time; empty when unreadable.
QString date(const QString &text);
QString date(const QDateTime &localTime);
// "pending_review" -> "Pending Review".
QString humanize(const QString &value);
// The name of the shared icon of a campaign status.
QString statusIcon(const QString &status);
// Whether a campaign in `status` holds a reservation on the balance.
bool isReserving(const QString &status);

// The campaign's identifier when its "id" is a whole number; requests name a campaign only by it.
std::optional<qint64> campaignId(const JsonObject &campaign);
// A member as text: the text form, or `fallback` when absent.
QString text(const JsonObject &record, QLatin1StringView key, const QString &fallback = {});

// A budget typed in euros, read exactly from its decimal text.
struct Budget {
  qint64 cents = 0;  // times 100, halves away from zero; 0 for text that is no number
  bool atLeastOneEuro = false;
};
Budget readBudget(const QString &text);
// "de, at ,hun, 12" -> DE, AT, 12: pieces trimmed and upper-cased, two characters only.
QStringList countryCodes(const QString &text);
// A local date-time as the server takes it: "2025-03-05T00:00:00.000", no zone offset.
QString wireDateTime(const QDateTime &localTime);

}  // namespace advertising
