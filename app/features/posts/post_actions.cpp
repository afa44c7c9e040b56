/*
 * Turns a load or vehicle post into the strings its card shows and the menu entries its state
 * permits. Free text is cut to one line by long_text::lineOf, and the expiry part goes through
 * expiryDate to readDate, which tries several spellings. The action functions check for deletion
 * first, then append shared constant entries by status, so the order of the appends is the order
 * of the returned list.
 */
#include "features/posts/post_actions.h"

#include "shared/long_text.h"

#include <QDateTime>
#include <QLocale>

namespace {

PostAction entry(const char *value, const char *label, const char *icon) {
  return {QString::fromLatin1(value), QString::fromLatin1(label), QString::fromLatin1(icon)};
}

// These strings are built during static initialisation, so loadActions and vehicleActions must not
// be called from another file's static initialiser, where the order is not fixed.
const PostAction kRestore = entry("restore", "Restore", "restore");
const PostAction kEdit = entry("edit", "Edit", "edit_outlined");
const PostAction kDuplicate = entry("duplicate", "Duplicate", "content_copy");
const PostAction kReserve = entry("reserve", "Mark reserved", "bookmark_border");
const PostAction kComplete = entry("complete", "Complete", "task_alt");
const PostAction kUnavailable = entry("unavailable", "Set unavailable", "pause_circle");
const PostAction kExpire = entry("expire", "Expire now", "timer_off");
const PostAction kReopen = entry("reopen", "Reopen", "refresh");
const PostAction kCancel = entry("cancel", "Cancel", "cancel");
const PostAction kDelete = entry("delete", "Delete", "delete_outline");

// A function rather than a constant because the label names the status returned to, while the
// value stays "unreserve" for both kinds of post.
PostAction unreserve(const char *label) { return entry("unreserve", label, "lock_open"); }

// The server writes ISO 8601 ("2026-12-01T06:00:00Z"); posts edited here carry
// "yyyy-MM-dd HH:mm:ss". Either is shown as the calendar date it names.
QDate readDate(const QString &text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
  if (!time.isValid())
    time = QDateTime::fromString(QString(trimmed).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
  // date() gives the day in the time's own zone, so "2026-12-01T23:30:00Z" stays 1 December on any
  // machine.
  if (time.isValid()) return time.date();
  return QDate::fromString(trimmed, Qt::ISODate);
}

}  // namespace

QString post_texts::expiryDate(const std::optional<QString> &expiresAt) {
  const QDate date = expiresAt ? readDate(*expiresAt) : QDate();
  if (!date.isValid()) return QStringLiteral("not set");
  // The C locale keeps the month names English whatever the user's language: "2026-12-01" gives "1
  // Dec 2026".
  return QLocale::c().toString(date, QStringLiteral("d MMM yyyy"));
}

// The lines of a row are one line each: a part of any length (a city, a truck type the server
// sent) is taken by its beginning.
QString post_texts::loadTitle(const FreightLoad &load) {
  return long_text::lineOf(load.originCity) + QStringLiteral(" to ") + long_text::lineOf(load.destinationCity);
}

QString post_texts::loadSubtitle(const FreightLoad &load) {
  // A load posted without a reference (or an equipment type) leaves its part out rather than
  // leading the line with a bare separator.
  QStringList parts;
  for (const QString &part : {load.referenceNumber, load.equipmentType})
    if (const QString line = long_text::lineOf(part); !line.trimmed().isEmpty()) parts.append(line);
  // The expiry is added unconditionally, so the line is never empty: with both other parts blank
  // and no date it reads "Expires not set".
  parts.append(QStringLiteral("Expires ") + expiryDate(load.expiresAt));
  return parts.join(QStringLiteral(" | "));
}

QString post_texts::vehicleTitle(const VehiclePost &vehicle) {
  return long_text::lineOf(vehicle.truckType) + QStringLiteral(" in ") + long_text::lineOf(vehicle.currentCity);
}

QString post_texts::vehicleSubtitle(const VehiclePost &vehicle) {
  // An empty preference says as little as a missing one.
  const QString destination = long_text::lineOf(vehicle.destinationPreference.value_or(QString()));
  return (destination.trimmed().isEmpty() ? QStringLiteral("Any destination") : destination) +
         QStringLiteral(" | Expires ") + expiryDate(vehicle.expiresAt);
}

bool isDeleted(const FreightLoad &load) { return load.deletedAt.has_value(); }
bool isDeleted(const VehiclePost &vehicle) { return vehicle.deletedAt.has_value(); }

QList<PostAction> loadActions(const FreightLoad &load) {
  if (isDeleted(load)) return {kRestore};
  const QString &status = load.status;
  // An unknown status is not live and matches no test below, which leaves edit, duplicate and
  // delete. An open load gets edit, duplicate, reserve, complete, expire, cancel, delete.
  const bool live = status == QLatin1String("open") || status == QLatin1String("reserved");
  QList<PostAction> actions{kEdit, kDuplicate};
  if (status == QLatin1String("open")) actions.append(kReserve);
  if (status == QLatin1String("reserved")) actions.append(unreserve("Set open"));
  if (live) actions.append({kComplete, kExpire});
  if (status == QLatin1String("expired")) actions.append(kReopen);
  if (live) actions.append(kCancel);
  actions.append(kDelete);
  return actions;
}

QList<PostAction> vehicleActions(const VehiclePost &vehicle) {
  if (isDeleted(vehicle)) return {kRestore};
  const QString &status = vehicle.status;
  const bool expired = status == QLatin1String("expired");
  QList<PostAction> actions{kEdit, kDuplicate};
  if (status == QLatin1String("available")) actions.append(kReserve);
  if (status == QLatin1String("reserved")) actions.append(unreserve("Set available"));
  // Unlike the load menu, this tests for anything but expired, so an unknown status gets these two
  // entries as well.
  if (!expired) actions.append({kUnavailable, kExpire});
  if (expired) actions.append(kReopen);
  actions.append(kDelete);
  return actions;
}
