// How the administration console reads raw answer values and writes them for display: whole
// numbers, short dates, status words, initials and compact forms of any value. Pure functions;
// every fixed text is English whatever the interface language.
#pragma once

#include "core/net/json.h"
#include "core/records/account_records.h"

#include <QHash>
#include <QString>
#include <optional>

namespace admin_format {

// An object value as a copy; any other value (none included) as {"value": value}. Throws
// AppError for an object whose member names are not all texts.
JsonObject asMap(const JsonValue &value);
// The value's text form read as a whole number with an optional sign; 0 when it is none (3.0,
// "3.5", true, none).
qint64 number(const JsonValue &value);
// A server date or date-time in local time: "d MMM yyyy", with ", HH:mm" when the time is not
// midnight; "-" for none or empty; a text that is no date comes back trimmed.
QString shortDate(const std::optional<QString> &text);
// waiting_for_user -> Waiting for user.
QString humanize(const QString &text);
// The first letters of the first two words, upper-cased; "?" for a blank name.
QString initials(const QString &name);
// A compact, at most four-line form of any value.
QString displayValue(const JsonValue &value);
// Name / company / phone (or email) of a user, the empty parts left out; "-" for none.
QString adminUserSummary(const std::optional<UserProfile> &user);
// The badge counts of a navigation-badges answer: {"data": {"counts": {key: n}}} or
// {"data": {"tasks": [{"key": k, "count": n}]}}; none or any other shape gives no counts.
QHash<QString, qint64> taskBadgeCounts(const std::optional<JsonObject> &answer);
// An administration path whose identifiers are each one percent-encoded path segment:
// adminPath({"users", id, "ban"}) -> "/admin/users/<id>/ban".
QString adminPath(std::initializer_list<QString> segments);

}  // namespace admin_format
