/*
 * Generates lists of posts and log entries from a running number instead of storing them. load and
 * vehicle turn that number into one record by taking remainders into the tables, and the public
 * functions choose how many to make and which user owns each. Nothing is random or read from the
 * clock, so a given number yields the same status, dates and gaps each time. Changing a table's
 * length or a divisor therefore shifts which records carry which case.
 */
#include "backend/sample_myposts.h"

#include "backend/sample_state.h"

#include <QJsonObject>
#include <QStringList>

namespace {

// Takes the company from the sample profile, so the posts and the profile agree on it.
QJsonObject ownCompany() { return sample::profile().value(QStringLiteral("company")).toObject(); }

struct Route {
  const char *fromCountry, *from, *toCountry, *to;
};

// City names are UTF-8 and pass through QString::fromUtf8 in load. The twelve routes, five kinds
// of equipment and eight statuses repeat together only after 120 posts, so no two of the 36 loads
// share all three.
const Route kRoutes[] = {
    {"XK", "Prishtinë", "DE", "München"}, {"XK", "Prizren", "AT", "Wien"},
    {"XK", "Gjilan", "IT", "Milano"},     {"XK", "Ferizaj", "CH", "Zürich"},
    {"AL", "Durrës", "DE", "Stuttgart"},  {"XK", "Mitrovicë", "SI", "Ljubljana"},
    {"MK", "Skopje", "DE", "Mannheim"},   {"XK", "Prishtinë", "HR", "Zagreb"},
    {"XK", "Gjakovë", "FR", "Lyon"},      {"AL", "Tiranë", "GR", "Thessaloniki"},
    {"XK", "Podujevë", "HU", "Budapest"}, {"XK", "Prishtinë", "NL", "Venlo"},
};
const char *kEquipment[] = {"Curtainsider", "Reefer", "Box truck", "Mega trailer", "Flatbed"};
const char *kLoadStatuses[] = {"open", "open", "reserved", "completed", "expired", "cancelled", "open", "reserved"};
const char *kTrucks[] = {"Curtainsider", "Reefer", "Box truck", "Mega trailer", "Van"};
const char *kCities[] = {"Prishtinë", "Prizren", "Ferizaj", "Gjilan", "Skopje", "Durrës"};
const char *kDestinations[] = {"Germany", "Austria", "Italy", "Switzerland", "Benelux"};
const char *kVehicleStatuses[] = {"available", "available", "reserved", "unavailable", "expired"};

// Turns a day count into a date, using only days 1 to 28 so that it is valid in each month. Offset
// 27 is day 28 of month 11, and offset 30 is day 3 of month 12. The month stops at 12, so from
// offset 56 on the dates would repeat; the largest offset in use is 38. `time` has to bring its
// own "Z".
QString day(int offset, const char *time = "18:00:00Z") {
  const int month = 11 + offset / 28;
  return QStringLiteral("2026-%1-%2T%3")
      .arg(month > 12 ? 12 : month, 2, 10, QLatin1Char('0'))
      .arg(1 + offset % 28, 2, 10, QLatin1Char('0'))
      .arg(QLatin1String(time));
}

QJsonObject load(int n, qint64 userId) {
  const Route &route = kRoutes[n % std::size(kRoutes)];
  // Ids fall as n rises, from 580 to 545 over the 36 loads, while the pickup dates move forward.
  // The reference number is built from the id, so the two always match.
  const qint64 id = 580 - n;
  QJsonObject post{{"id", id},
                   {"user_id", userId},
                   {"reference_number", QStringLiteral("KT-2026-%1").arg(id, 4, 10, QLatin1Char('0'))},
                   {"origin_country", route.fromCountry},
                   {"origin_city", QString::fromUtf8(route.from)},
                   {"destination_country", route.toCountry},
                   {"destination_city", QString::fromUtf8(route.to)},
                   {"pickup_at", day(n)},
                   {"equipment_type", kEquipment[n % std::size(kEquipment)]},
                   {"weight", 6000 + 750 * (n % 18)},
                   {"rate", 900 + 85 * n},
                   {"currency", "EUR"},
                   {"status", kLoadStatuses[n % std::size(kLoadStatuses)]},
                   {"company", ownCompany()}};
  // Every fifth post was published without an expiry.
  if (n % 5 != 3) post.insert("expires_at", day(n + 3, "23:59:00Z"));
  // Hits n = 4, 13, 22 and 31. The status is left as the table gave it, so a deleted load can
  // still be "reserved", as 31 is. Number 13 has no expiry either, which covers both cases at
  // once.
  if (n % 9 == 4) post.insert("deleted_at", day(n + 1, "09:12:00Z"));
  return post;
}

QJsonObject vehicle(int n, qint64 userId) {
  const qint64 id = 340 - n;
  // The capacity runs through 12, 16, 20 and 24. "available_date" keeps the first ten characters
  // of the timestamp, a date without a time.
  QJsonObject post{{"id", id},
                   {"user_id", userId},
                   {"truck_type", kTrucks[n % std::size(kTrucks)]},
                   {"current_city", QString::fromUtf8(kCities[n % std::size(kCities)])},
                   {"capacity", 12 + (n % 4) * 4},
                   {"available_date", day(n).left(10)},
                   {"status", kVehicleStatuses[n % std::size(kVehicleStatuses)]},
                   {"company", ownCompany()}};
  // Some drivers take any destination.
  if (n % 3 != 1) post.insert("destination_preference", kDestinations[n % std::size(kDestinations)]);
  // Posts 2, 6, 10, 14 and 18 lack the member altogether instead of holding null. Number 10 has no
  // destination preference either.
  if (n % 4 != 2) post.insert("expires_at", day(n + 5, "23:59:00Z"));
  // Within the 19 postings this marks 5 and 12, both belonging to the sample account.
  if (n % 7 == 5) post.insert("deleted_at", day(n + 2, "10:40:00Z"));
  return post;
}

}  // namespace

QJsonArray sample::ownLoadHistory() {
  QJsonArray posts;
  // 28 more of the sample account's (with 611 and 612, 30), then 8 of two colleagues.
  for (int n = 0; n < 36; ++n) posts.append(load(n, n < 28 ? 1 : 2 + n % 2));
  return posts;
}

QJsonArray sample::ownVehicleHistory() {
  QJsonArray posts;
  // The first 14 belong to user 1; the last five alternate between users 2 and 3, beginning with
  // 2. Ids run from 340 down to 322.
  for (int n = 0; n < 19; ++n) posts.append(vehicle(n, n < 14 ? 1 : 2 + n % 2));
  return posts;
}

QJsonArray sample::olderActivity() {
  const char *actions[] = {"auth.login",
                           "Load KT-2026-0571 published",
                           "post.status.reserved",
                           "Signed in",
                           "Vehicle posting renewed",
                           "company.member.invited",
                           "Password changed",
                           "auth.two_factor.verified",
                           "Load KT-2026-0566 deleted",
                           "Profile updated",
                           "auth.logout",
                           "post.duplicated"};
  const char *devices[] = {"Arben's phone", "Dispatch office — web browser", "Vemtor for Linux"};
  const char *addresses[] = {"46.99.12.87", "79.106.44.3", "127.0.0.1"};
  const char *places[] = {"Prishtinë, Kosovo", "Durrës, Albania", "Prishtinë, Kosovo"};
  QJsonArray entries;
  for (int n = 0; n < 25; ++n) {
    // Newest first: n = 10 gives id 7010 on day 17 at 16:10. The day is 27 - n, so the 25 entries
    // end at day 3, and more than 27 would run out of valid days.
    QJsonObject entry{{"id", 7040 - 3 * n},
                      {"action", actions[n % std::size(actions)]},
                      {"created_at", QStringLiteral("2026-11-%1T%2:%3:00Z")
                                         .arg(27 - n, 2, 10, QLatin1Char('0'))
                                         .arg(6 + n % 12, 2, 10, QLatin1Char('0'))
                                         .arg((n * 7) % 60, 2, 10, QLatin1Char('0'))}};
    // Older entries were not always recorded completely.
    if (n % 6 != 2) entry.insert("device", devices[n % 3]);
    // An absent address is an empty string here, whereas device and location are left out as
    // members, so a reader of the log meets both forms. Entry 14 has neither device nor address,
    // and entry 19 neither address nor location.
    entry.insert("ip_address", n % 5 == 4 ? QString() : QString::fromLatin1(addresses[n % 3]));
    if (n % 4 != 3) entry.insert("location", QString::fromUtf8(places[n % 3]));
    entries.append(entry);
  }
  return entries;
}
