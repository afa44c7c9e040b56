/*
 * Builds extra loads and vehicles for the sample boards and starts a timer that announces board
 * changes. Nothing is random or tied to today's date: the fields are worked out from the loop
 * index with steps and remainders, so the generated values are the same on every run. The
 * account's own postings take their company from sample::profile(), the others from a fixed list
 * of partners. Changing a formula or the length of a list therefore shifts many postings at once.
 */
#include "backend/sample_board.h"

#include "backend/realtime_server.h"
#include "backend/sample_state.h"

#include <QDate>
#include <QJsonObject>
#include <QTimer>

namespace {

struct Place {
  const char *city;
  const char *country;
};

const Place kPlaces[] = {
    {"Prishtinë", "XK"}, {"München", "DE"},   {"Durrës", "AL"},       {"Milano", "IT"},   {"Skopje", "MK"},
    {"Wien", "AT"},      {"Beograd", "RS"},   {"Hamburg", "DE"},      {"Tiranë", "AL"},   {"Lyon", "FR"},
    {"Zagreb", "HR"},    {"Stuttgart", "DE"}, {"Prizren", "XK"},      {"Budapest", "HU"}, {"Rotterdam", "NL"},
    {"Sofia", "BG"},     {"Graz", "AT"},      {"Thessaloniki", "GR"}, {"Zürich", "CH"},   {"Ljubljana", "SI"},
};

// Seven entries, as many as companies() returns. Loads pick from both with i % 7, so each partner
// posts a single equipment type.
const char *kEquipment[] = {"Curtainsider", "Reefer", "Box truck", "Mega trailer", "Flatbed", "Tanker", "Van"};

QJsonObject company(qint64 id, const char *name, const char *country, const char *city, const char *level) {
  return QJsonObject{{"id", id},
                     {"company_name", QString::fromUtf8(name)},
                     {"country", QString::fromUtf8(country)},
                     {"city", QString::fromUtf8(city)},
                     {"verification_level", QString::fromUtf8(level)},
                     {"verification_status", "verified"}};
}

QList<QJsonObject> companies() {
  return {company(12, "Balkan Cargo Logistics", "AL", "Durrës", "gold"),
          company(15, "Vardar Freight DOOEL", "MK", "Skopje", "bronze"),
          company(18, "Dardania Trans", "XK", "Prizren", "silver"),
          company(22, "Alpenland Spedition GmbH", "AT", "Graz", "gold"),
          company(27, "Sava Logistika d.o.o.", "RS", "Beograd", "silver"),
          company(31, "Rhein Cargo Partners", "DE", "Stuttgart", "bronze"),
          company(36, "Adriatic Shipping Srl", "IT", "Milano", "silver")};
}

// Counts from a fixed day: day(0) is 2026-12-01 and day(30) is 2026-12-31.
QString day(int offset) { return QDate(2026, 12, 1).addDays(offset).toString(Qt::ISODate); }

}  // namespace

QJsonArray sample::moreBoardLoads() {
  const QList<QJsonObject> partners = companies();
  const QJsonObject own = sample::profile().value("company").toObject();
  const int places = int(std::size(kPlaces));
  QJsonArray out;
  // Newest first, like the board answers.
  for (int i = 0; i < 43; ++i) {
    // Runs from 500 down to 458. sponsorBoardPosts() looks for 500, 498 and 497, so moving the
    // start would lose those marks.
    const qint64 id = 500 - i;
    // A step of 7 shares no factor with the 20 places, so 20 loads in a row have 20 different
    // origins. Load 0 goes from index 3 to index 5.
    const Place &from = kPlaces[(i * 7 + 3) % places];
    Place to = kPlaces[(i * 11 + 5) % places];
    if (QByteArray(to.city) == from.city) to = kPlaces[(i * 11 + 6) % places];
    // The pickup hour runs from 6 to 9, so "T0" plus one digit is a valid hour. For i = 5 the
    // pickup is 2026-12-06 at 07:00, the delivery 2 + 5 % 3 = 4 days later at 14:00, and the load
    // expires at 06:00 on the pickup day.
    QJsonObject load{{"id", id},
                     {"reference_number", QStringLiteral("VT-2026-%1").arg(id, 4, 10, QLatin1Char('0'))},
                     {"origin_country", from.country},
                     {"origin_city", QString::fromUtf8(from.city)},
                     {"destination_country", to.country},
                     {"destination_city", QString::fromUtf8(to.city)},
                     {"pickup_at", QString(day(i % 24) + QStringLiteral("T0%1:00:00Z").arg(6 + i % 4))},
                     {"delivery_at", QString(day(i % 24 + 2 + i % 3) + QStringLiteral("T14:00:00Z"))},
                     {"equipment_type", kEquipment[i % std::size(kEquipment)]},
                     {"currency", "EUR"},
                     {"status", "open"},
                     {"expires_at", QString(day(i % 24) + QStringLiteral("T06:00:00Z"))}};
    // No weight at i = 4, 13, 22, 31 and 40. The others stay within 6000 to 23999: i = 14 gives
    // 6000 + 19180 % 18000 = 7180.
    if (i % 9 != 4) load.insert("weight", 6000 + (i * 1370) % 18000);
    // This follows the same cycle of seven as the partners, so the third partner's loads never
    // show a rate.
    if (i % 7 != 2) load.insert("rate", 650 + (i * 173) % 2600);
    if (i % 4 == 1) load.insert("loading_meters", 4.8 + (i % 5) * 1.7);
    // Urgent loads never leave Prishtinë here, so that filtered sample answers stay small.
    if (i % 5 == 0 && QByteArray(from.city) != "Prishtinë") load.insert("urgent", true);
    // These are the loads 488 and 470. Neither index fits i % 6 == 3, so the notes below need the
    // extra test.
    const bool mine = i == 12 || i == 30;
    // The account's own loads carry notes too, which their edit holds.
    if (i % 6 == 3 || mine) load.insert("notes", QStringLiteral("Tail lift needed at delivery."));
    load.insert("company", mine ? own : partners[i % partners.size()]);
    out.append(load);
  }
  return out;
}

QJsonArray sample::moreBoardVehicles() {
  const QList<QJsonObject> partners = companies();
  const QJsonObject own = sample::profile().value("company").toObject();
  const char *preferences[] = {"Germany", "Austria, Switzerland", "", "Italy", "Benelux", "France", "Balkans"};
  const int places = int(std::size(kPlaces));
  QJsonArray out;
  for (int i = 0; i < 24; ++i) {
    const qint64 id = 300 - i;
    // The step lands on Skopje at i = 1 and i = 21; both move on to the next place, Wien.
    Place at = kPlaces[(i * 3 + 1) % places];
    // The first page's own vehicle is the only one in Skopje.
    if (QByteArray(at.city) == "Skopje") at = kPlaces[(i * 3 + 2) % places];
    QJsonObject vehicle{{"id", id},
                        {"truck_type", kEquipment[(i * 3) % std::size(kEquipment)]},
                        {"current_city", QString::fromUtf8(at.city)},
                        {"available_date", day(i % 20)},
                        {"status", "available"},
                        {"expires_at", QString(day(i % 20 + 7) + QStringLiteral("T18:00:00Z"))}};
    const QString preference = QString::fromUtf8(preferences[i % std::size(preferences)]);
    // An empty entry leaves the field out altogether instead of sending an empty text.
    if (!preference.isEmpty()) vehicle.insert("destination_preference", preference);
    if (i % 6 != 5) vehicle.insert("capacity", 8000 + (i * 2300) % 17000);
    vehicle.insert("company", i == 9 ? own : partners[(i + 1) % partners.size()]);
    out.append(vehicle);
  }
  return out;
}

void startSampleBoardUpdates(RealtimeStandin &realtime, int seconds) {
  if (seconds <= 0) return;
  // The timer is a child of realtime and also uses it as context, so it ends with it and the
  // captured reference stays valid. Each call adds another timer.
  auto *timer = new QTimer(&realtime);
  QObject::connect(timer, &QTimer::timeout, &realtime, [&realtime] {
    realtime.trigger(QStringLiteral("public-exchange-board"), QStringLiteral("exchange.board.updated"),
                     QJsonObject{{"reason", "sample"}});
  });
  // The first event comes after one full interval, not at once.
  timer->start(seconds * 1000);
}
