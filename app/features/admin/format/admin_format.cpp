/*
 * Turns values from the server into the short texts and numbers the console shows, and builds its
 * request paths. Most functions take whatever they are given and fall back to a plain result such
 * as "-", "null" or 0; asMap() is the one that throws. Labels made from keys go through
 * humanize(), and values through shownText(), so nested data reads alike wherever it appears.
 */
#include "features/admin/format/admin_format.h"

#include "core/errors.h"
#include "core/records/json_read.h"
#include "shared/fixed_date_format.h"
#include "shared/long_text.h"

#include <QRegularExpression>
#include <QUrl>

namespace admin_format {

namespace {

// The text form of a value as the console shows it: none reads "null".
QString shownText(const JsonValue &value) {
  // The three empty states are caught first, so they all read the same.
  if (value.isNull() || value.isUndefined() || value.isInvalid()) return QStringLiteral("null");
  return json_read::textForm(value);
}

QString memberLine(const JsonValue &key, const JsonValue &value) {
  return humanize(json_read::textForm(key)) + QStringLiteral(": ") + shownText(value);
}

// Takes the leading members in the object's own order and leaves out the rest without a mark.
QString firstMembers(const JsonObject &object, int count, const QString &separator) {
  QStringList lines;
  for (auto it = object.constBegin(); it != object.constEnd() && lines.size() < count; ++it)
    lines.append(memberLine(it.key(), it.value()));
  return lines.join(separator);
}

// Gives 0 for anything that is not a whole number in the range of qint64: "+7" gives 7, but
// "12.5", an empty text and a number too long for the type all give 0. A caller cannot tell those
// from a real zero.
qint64 wholeNumber(const QString &text) {
  static const QRegularExpression kWhole(QStringLiteral("^[+-]?[0-9]+$"));
  if (!kWhole.match(text).hasMatch()) return 0;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? value : 0;
}

}  // namespace

// A value that is not an object is wrapped as the single member "value", so callers can treat both
// alike. Member names can be other than texts in this type, and such an object is refused with an
// AppError the caller has to expect.
JsonObject asMap(const JsonValue &value) {
  if (!value.isMap()) return JsonObject{{QStringLiteral("value"), value}};
  const JsonObject object = value.toMap();
  for (auto it = object.constBegin(); it != object.constEnd(); ++it)
    if (!it.key().isString()) throw AppError(QStringLiteral("An object's member names must be texts."));
  return object;
}

// A text is not trimmed first, so " 5" gives 0.
qint64 number(const JsonValue &value) {
  if (value.isString()) return wholeNumber(value.toString());
  return wholeNumber(json_read::textForm(value));
}

QString shortDate(const std::optional<QString> &text) {
  if (!text || text->isEmpty()) return QStringLiteral("-");
  const QString trimmed = text->trimmed();
  static const QRegularExpression kBareDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
  // A date without a time is handled apart because it names a day, not a moment: it must not go
  // through the conversion to local time below. An impossible day such as 2024-02-30 is shown as
  // it came.
  if (const QRegularExpressionMatch bare = kBareDate.match(trimmed); bare.hasMatch()) {
    const QDate day(bare.captured(1).toInt(), bare.captured(2).toInt(), bare.captured(3).toInt());
    return day.isValid() ? formatFixedDate(day) : trimmed;
  }
  QString iso = trimmed;
  // Qt's ISO formats are given a "T" between date and time, so "2024-05-01 08:30:00" becomes
  // "2024-05-01T08:30:00". Only the first blank is replaced.
  if (const qsizetype blank = iso.indexOf(QLatin1Char(' ')); blank >= 0) iso[blank] = QLatin1Char('T');
  QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!moment.isValid()) moment = QDateTime::fromString(iso, Qt::ISODate);
  if (!moment.isValid()) return trimmed;
  const QDateTime local = moment.toLocalTime();
  const QTime time = local.time();
  // Judged after the conversion to local time: a moment that falls on local midnight is shown as a
  // day alone, even when its text carried a time.
  const bool midnight = time.hour() == 0 && time.minute() == 0 && time.second() == 0;
  return formatFixedDate(local.date(), time, midnight ? FixedDatePattern::day : FixedDatePattern::dayAndTime);
}

QString humanize(const QString &text) {
  // Taking out[0] below needs at least one character.
  if (text.isEmpty()) return text;
  // A status, a type or a key reads as a few words; a longer one the server sends shows its
  // beginning, on one line, wherever it is shown (a chip, an entry, a screen reader's name).
  QString out = long_text::lineOf(text, long_text::kEntryChars);
  out.replace(QLatin1Char('_'), QLatin1Char(' '));
  out[0] = out[0].toUpper();
  return out;
}

QString initials(const QString &name) {
  static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
  // The first two words are near the beginning of a name of any length.
  const QStringList parts = name.left(200).trimmed().split(kBlanks, Qt::SkipEmptyParts);
  if (parts.isEmpty()) return QStringLiteral("?");
  QString out;
  // "anna maria berg" gives "AM", and a single word gives one letter.
  for (qsizetype i = 0; i < qMin<qsizetype>(2, parts.size()); ++i) out += parts[i].left(1).toUpper();
  return out;
}

// Keeps nested data short: three members of an object, one per line, or four items of a list,
// where an object item shows two members on its line. What goes beyond that is left out.
QString displayValue(const JsonValue &value) {
  if (value.isMap()) return firstMembers(value.toMap(), 3, QStringLiteral("\n"));
  if (value.isArray()) {
    const JsonArray items = value.toArray();
    if (items.isEmpty()) return QStringLiteral("None");
    QStringList lines;
    for (qsizetype i = 0; i < qMin<qsizetype>(4, items.size()); ++i) {
      const JsonValue item = items.at(i);
      lines.append(item.isMap() ? firstMembers(item.toMap(), 2, QStringLiteral(", ")) : shownText(item));
    }
    return lines.join(QLatin1Char('\n'));
  }
  return shownText(value);
}

QString adminUserSummary(const std::optional<UserProfile> &user) {
  if (!user) return QStringLiteral("-");
  QStringList parts;
  // Blank parts are skipped, so no separator stands next to nothing; a user whose parts are all
  // blank gives an empty text, not "-".
  const auto add = [&parts](const QString &part) {
    if (!part.trimmed().isEmpty()) parts.append(part.trimmed());
  };
  add(user->name);
  // A user without a company holds the empty one, whose placeholder name says nothing here.
  if (user->company.id != 0) add(user->company.companyName);
  // The e-mail address stands in only when there is no phone number.
  const QString phone = user->phone.value_or(QString()).trimmed();
  add(phone.isEmpty() ? user->email : phone);
  return parts.join(QStringLiteral(" / "));
}

// Reads two shapes of answer: an object "counts" from key to number, or a list "tasks" whose items
// have "key" and "count". "counts" wins whenever it is an object, even an empty one. In the list a
// repeated key keeps its last count, and items without a key are skipped.
QHash<QString, qint64> taskBadgeCounts(const std::optional<JsonObject> &answer) {
  QHash<QString, qint64> counts;
  if (!answer) return counts;
  const JsonValue data = answer->value(QLatin1StringView("data"));
  if (!data.isMap()) return counts;
  const JsonObject map = data.toMap();
  const JsonValue byKey = map.value(QLatin1StringView("counts"));
  if (byKey.isMap()) {
    const JsonObject members = byKey.toMap();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it)
      counts.insert(json_read::textForm(it.key()), number(it.value()));
    return counts;
  }
  const JsonValue tasks = map.value(QLatin1StringView("tasks"));
  if (!tasks.isArray()) return counts;
  for (const JsonValue &item : tasks.toArray()) {
    if (!item.isMap()) continue;
    const JsonValue key = item.toMap().value(QLatin1StringView("key"));
    if (json_read::isAbsent(key)) continue;
    counts.insert(json_read::textForm(key), number(item.toMap().value(QLatin1StringView("count"))));
  }
  return counts;
}

// Each segment is encoded on its own, so a slash inside one cannot start another: "a/b" becomes
// "/admin/a%2Fb". Callers pass the segments unencoded, or they would be encoded twice.
QString adminPath(std::initializer_list<QString> segments) {
  QString path = QStringLiteral("/admin");
  for (const QString &segment : segments) {
    // "." and ".." would move along the path instead of naming something.
    const QByteArray encoded = segment == QLatin1String(".") || segment == QLatin1String("..")
                                   ? QUrl::toPercentEncoding(segment, {}, ".")
                                   : QUrl::toPercentEncoding(segment);
    path += QLatin1Char('/') + QString::fromLatin1(encoded);
  }
  return path;
}

}  // namespace admin_format
