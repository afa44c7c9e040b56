/*
 * Turns a fixed table of cities into the JSON of a city search, and checks the pickup time of a
 * load before it is posted. The search builds the JSON list anew on each call and filters it by
 * the start of the name, so there is no state to reset between calls. The load check returns a
 * finished 422 answer or nothing, and the caller goes on with the post when it gets nothing.
 */
#include "backend/sample_posting.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {

// One table row. The texts point to string literals in UTF-8, and the coordinates are in degrees.
struct City {
  int id;
  const char *name;
  int countryId;
  const char *country;
  double latitude, longitude;
};

// Each city id is its country id times 100 plus a running number: 1402 is the second city of
// country 14. The country name is repeated on each row, so a new row must spell it as its
// neighbours do. The row order is the order of the search results.
constexpr City kCities[] = {
    {101, "Prishtinë", 1, "Kosovo", 42.6629, 21.1655},
    {102, "Prizren", 1, "Kosovo", 42.2139, 20.7397},
    {103, "Pejë", 1, "Kosovo", 42.6593, 20.2887},
    {104, "Ferizaj", 1, "Kosovo", 42.3702, 21.1553},
    {201, "Durrës", 2, "Albania", 41.3231, 19.4414},
    {202, "Tirana", 2, "Albania", 41.3275, 19.8187},
    {203, "Shkodër", 2, "Albania", 42.0693, 19.5033},
    {301, "München", 3, "Germany", 48.1351, 11.582},
    {302, "Mannheim", 3, "Germany", 49.4875, 8.466},
    {303, "Berlin", 3, "Germany", 52.52, 13.405},
    {304, "Hamburg", 3, "Germany", 53.5511, 9.9937},
    {305, "Frankfurt am Main", 3, "Germany", 50.1109, 8.6821},
    {306, "Stuttgart", 3, "Germany", 48.7758, 9.1829},
    {307, "Köln", 3, "Germany", 50.9375, 6.9603},
    {308, "Nürnberg", 3, "Germany", 49.4521, 11.0767},
    {401, "Skopje", 4, "North Macedonia", 41.9981, 21.4254},
    {402, "Bitola", 4, "North Macedonia", 41.0297, 21.3292},
    {501, "Wien", 5, "Austria", 48.2082, 16.3738},
    {502, "Graz", 5, "Austria", 47.0707, 15.4395},
    {503, "Linz", 5, "Austria", 48.3069, 14.2858},
    {601, "Zürich", 6, "Switzerland", 47.3769, 8.5417},
    {602, "Basel", 6, "Switzerland", 47.5596, 7.5886},
    {603, "Bern", 6, "Switzerland", 46.948, 7.4474},
    {701, "Milano", 7, "Italy", 45.4642, 9.19},
    {702, "Bari", 7, "Italy", 41.1171, 16.8719},
    {703, "Verona", 7, "Italy", 45.4384, 10.9916},
    {801, "Beograd", 8, "Serbia", 44.7866, 20.4489},
    {802, "Niš", 8, "Serbia", 43.3209, 21.8958},
    {803, "Novi Sad", 8, "Serbia", 45.2671, 19.8335},
    {901, "Thessaloniki", 9, "Greece", 40.6401, 22.9444},
    {902, "Athina", 9, "Greece", 37.9838, 23.7275},
    {1001, "Sofia", 10, "Bulgaria", 42.6977, 23.3219},
    {1002, "Plovdiv", 10, "Bulgaria", 42.1354, 24.7453},
    {1101, "Zagreb", 11, "Croatia", 45.815, 15.9819},
    {1102, "Split", 11, "Croatia", 43.5081, 16.4402},
    {1201, "Ljubljana", 12, "Slovenia", 46.0569, 14.5058},
    {1301, "Budapest", 13, "Hungary", 47.4979, 19.0402},
    {1401, "Paris", 14, "France", 48.8566, 2.3522},
    {1402, "Lyon", 14, "France", 45.764, 4.8357},
    {1501, "Rotterdam", 15, "Netherlands", 51.9244, 4.4777},
    {1601, "Praha", 16, "Czechia", 50.0755, 14.4378},
    {1701, "Warszawa", 17, "Poland", 52.2297, 21.0122},
};

}  // namespace

namespace sample {

QJsonArray cities() {
  QJsonArray out;
  for (const City &c : kCities) {
    // The names hold letters such as ë and ü, so they must be read as UTF-8; Latin-1 would split
    // each into two wrong characters.
    const QString name = QString::fromUtf8(c.name);
    const QString country = QString::fromUtf8(c.country);
    out.append(QJsonObject{{QStringLiteral("id"), c.id},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("display_name"), QString(name + QStringLiteral(", ") + country)},
                           {QStringLiteral("latitude"), c.latitude},
                           {QStringLiteral("longitude"), c.longitude},
                           {QStringLiteral("country"),
                            QJsonObject{{QStringLiteral("id"), c.countryId}, {QStringLiteral("name"), country}}}});
  }
  return out;
}

QJsonArray citiesMatching(const QString &query) {
  QJsonArray found;
  // Compares the bare name, not the display name with its country. The query "ber" finds Berlin
  // and then Bern; "koln" does not find Köln, because accents count. An empty query matches every
  // city.
  for (const QJsonValue &city : cities())
    if (city.toObject().value(QStringLiteral("name")).toString().startsWith(query, Qt::CaseInsensitive))
      found.append(city);
  return found;
}

std::optional<StandinResponse> refuseLoad(const QJsonObject &load) {
  QString text = load.value(QStringLiteral("pickup_at")).toString();
  // Brings "2030-05-01 08:00" into the ISO form "2030-05-01T08:00" before it is parsed.
  text.replace(QLatin1Char(' '), QLatin1Char('T'));
  const QDateTime pickup = QDateTime::fromString(text, Qt::ISODate);
  // A missing or unreadable time is not refused here, and a pickup at exactly the current moment
  // passes too. A text without a zone is read as local time, which suits the local clock it is
  // compared with.
  if (!pickup.isValid() || pickup >= QDateTime::currentDateTime()) return std::nullopt;
  // The text appears twice, as the general message and under the name of the field, so a client
  // can show it in either place.
  return StandinResponse::json(
      QJsonObject{{QStringLiteral("message"), QStringLiteral("The pickup date must not be in the past.")},
                  {QStringLiteral("errors"),
                   QJsonObject{{QStringLiteral("pickup_at"),
                                QJsonArray{QStringLiteral("The pickup date must not be in the past.")}}}}},
      422);
}

}  // namespace sample
