/*
 * Builds sixty sample conversations from small constant tables by arithmetic on the index, so the
 * same base time gives the same list. The partner, route, lines, times and flags of a conversation
 * each cycle at their own pace, which mixes the states across the list. A user identifier leads
 * back to its index, so a single partner lookup agrees with the list. The failure switch is kept
 * as a property on the server object, and the matching 500 answer is made here too.
 */
#include "backend/sample_chat_list.h"

#include "backend/standin_server.h"

#include <QJsonArray>

namespace {

// Conversation i has identifier 101 + i, so the list covers 101 to 160.
constexpr qint64 kFirstId = 101;
constexpr int kCount = 60;
// Setter and getter must use the same property name, or the switch would read as off.
constexpr const char *kFailingProperty = "vemtorRoomActionsFail";

// The texts hold accented letters as UTF-8 and have to be read with fromUtf8.
struct Person {
  const char *name;
  const char *role;  // empty: none given
  const char *company;
  const char *picture;  // empty: none
};

// Partners, one per conversation; a few without a company name or with a picture.
const Person kPeople[] = {
    {"Besnik Gashi", "Dispatcher", "Kosova Trans L.L.C.", ""},
    {"Ana Kovačević", "Fleet manager", "Sava Cargo d.o.o.", ""},
    {"Florian Weber", "", "Weber Spedition GmbH", ""},
    {"Ilir Morina", "Owner", "Morina Transport", "/storage/chat-list/morina-logo.png"},
    {"Milica Đorđević", "Forwarder", "Dunav Logistika", ""},
    {"Lukas Novak", "", "Novak Freight s.r.o.", ""},
    {"Arta Krasniqi", "Sales manager", "Illyria Shipping", ""},
    {"Dragan Ilić", "Driver coordinator", "Ilić Prevoz", ""},
    {"Sophie Martin", "", "Transports Martin SARL", ""},
    {"Petar Nikolov", "Dispatcher", "Balkan Express EOOD", ""},
    {"Erjon Hoxha", "", "", ""},
    {"Katarina Horvat", "Forwarder", "Jadran Trans d.o.o.", ""},
    {"Valon Berisha", "Owner", "Berisha Logistics", ""},
    {"Ivana Popović", "Customer service", "Beograd Cargo", ""},
    {"Mehmet Yılmaz", "Export manager", "Anadolu Lojistik A.Ş.", ""},
    {"Jonas Schmidt", "", "Schmidt & Söhne Transporte", ""},
    {"Arbër Shala", "Dispatcher", "Dukagjini Trans", ""},
    {"Elena Popescu", "", "Carpați Transport SRL", ""},
    {"Nikola Jovanović", "Fleet manager", "Šumadija Kamioni", ""},
    {"Dafina Rexhepi", "Forwarder", "Rexhepi Cargo", ""},
};

struct Route {
  const char *originCountry;
  const char *origin;
  const char *destinationCountry;
  const char *destination;
};

const Route kRoutes[] = {
    {"XK", "Prishtinë", "DE", "Stuttgart"}, {"RS", "Beograd", "AT", "Graz"},    {"MK", "Skopje", "IT", "Verona"},
    {"AL", "Tiranë", "GR", "Thessaloniki"}, {"XK", "Prizren", "CH", "Zürich"},  {"BA", "Sarajevo", "SI", "Ljubljana"},
    {"HR", "Zagreb", "DE", "Köln"},         {"RS", "Novi Sad", "HU", "Szeged"}, {"BG", "Sofia", "RO", "București"},
    {"ME", "Podgorica", "RS", "Niš"},       {"XK", "Pejë", "AT", "Linz"},       {"TR", "İstanbul", "BG", "Plovdiv"},
};

const char *const kTrucks[] = {"Curtainsider", "Reefer", "Mega trailer", "Box truck", "Flatbed", "Tautliner"};

const char *const kLines[] = {
    "Is the load still available?",
    "Yes, loading from 08:00.",
    "What is the total weight?",
    "24 t on 33 pallets.",
    "We can be there on Thursday.",
    "Please send your best rate.",
    "1,650 EUR all in.",
    "Agreed, I will send the order.",
    "The driver is at the gate.",
    "Unloaded, CMR signed.",
    "Can you take ADR class 3?",
    "Only with a day's notice.",
};

// The people repeat after twenty: indexes 0 and 20 give the same name and company 400, but users
// 300 and 320. The table's length is even, so a reused person keeps the user_type that parity
// picks.
QJsonObject partner(int index) {
  const Person &p = kPeople[index % std::size(kPeople)];
  // Later conversations reuse the people under other identifiers, as colleagues would be.
  const qint64 userId = 300 + index;
  QJsonObject company{{QStringLiteral("id"), 400 + index % int(std::size(kPeople))}};
  // An empty table text leaves its key out instead of sending an empty string. The company object
  // itself is still sent, with its identifier alone if need be.
  if (*p.company) company.insert(QStringLiteral("company_name"), QString::fromUtf8(p.company));
  if (*p.picture) company.insert(QStringLiteral("profile_picture_url"), QString::fromUtf8(p.picture));
  QJsonObject out{{QStringLiteral("id"), userId},
                  {QStringLiteral("name"), QString::fromUtf8(p.name)},
                  {QStringLiteral("user_type"),
                   index % 2 ? QStringLiteral("transport_company") : QStringLiteral("freight_forwarder")},
                  {QStringLiteral("company"), company}};
  if (*p.role) out.insert(QStringLiteral("company_role_label"), QString::fromUtf8(p.role));
  return out;
}

}  // namespace

QList<SampleChatListEntry> sampleChatList(const QDateTime &base) {
  QList<SampleChatListEntry> out;
  for (int i = 0; i < kCount; ++i) {
    SampleChatListEntry e;
    e.id = kFirstId + i;
    e.partner = partner(i);
    const Route &r = kRoutes[i % std::size(kRoutes)];
    // Indexes 2, 5, 8 and so on are about a vehicle, the others about a load. The separate bases
    // 600 and 700 keep load and vehicle identifiers apart.
    if (i % 3 == 2) {
      e.contextType = QStringLiteral("vehicle");
      e.context = QJsonObject{{QStringLiteral("id"), 700 + i},
                              {QStringLiteral("truck_type"), QString::fromUtf8(kTrucks[i % std::size(kTrucks)])},
                              {QStringLiteral("current_city"), QString::fromUtf8(r.origin)},
                              {QStringLiteral("destination_preference"), QString::fromUtf8(r.destination)},
                              {QStringLiteral("status"), QStringLiteral("available")}};
    } else {
      e.contextType = QStringLiteral("load");
      e.context = QJsonObject{
          {QStringLiteral("id"), 600 + i},
          {QStringLiteral("reference_number"), QStringLiteral("VT-2026-%1").arg(600 + i, 4, 10, QLatin1Char('0'))},
          {QStringLiteral("origin_country"), QString::fromLatin1(r.originCountry)},
          {QStringLiteral("origin_city"), QString::fromUtf8(r.origin)},
          {QStringLiteral("destination_country"), QString::fromLatin1(r.destinationCountry)},
          {QStringLiteral("destination_city"), QString::fromUtf8(r.destination)},
          {QStringLiteral("status"), QStringLiteral("open")}};
    }
    // Two to six lines, starting at a different place in the table each time and wrapping at its
    // end: i = 11 takes three lines, numbers 11, 0 and 1.
    const int lineCount = 2 + i % 5;
    for (int l = 0; l < lineCount; ++l) e.lines.append(QString::fromUtf8(kLines[(i + l) % std::size(kLines)]));
    // Four days before the base and older, a few hours apart.
    e.last = base.addDays(-4).addSecs(-qint64(i) * 5 * 3600 - (i % 7) * 600);
    // Every sixth conversation has unread messages: 1 for i = 0, 3 for i = 6, 1 again for i = 12.
    e.unread = i % 6 == 0 ? 1 + i % 4 : 0;
    e.markedUnread = i % 11 == 5;
    e.pinned = i == 3 || i == 17;
    e.muted = i % 8 == 4;
    // Index 17 is both pinned and archived, so the archive also has a pinned entry.
    e.archived = i % 9 == 8;
    if (i % 13 == 7) e.draft = QStringLiteral("We could also load on Monday if");
    // Has to follow the filling of the lines, because it replaces them with the single
    // advertisement line that the flag refers to.
    if (i == 12) {
      e.fromAdvertisement = true;
      e.lines = {QStringLiteral("Advertisement: Daily groupage to Stuttgart")};
    }
    out.append(e);
  }
  return out;
}

QJsonObject sampleChatListPartner(qint64 userId) {
  const qint64 index = userId - 300;
  // The range is checked in 64 bits before the cast to int. User 359 is index 59 and the last one
  // found; 299 and 360 give an empty object.
  return index >= 0 && index < kCount ? partner(int(index)) : QJsonObject{};
}

void setSampleRoomActionsFailing(StandinServer &server, bool failing) { server.setProperty(kFailingProperty, failing); }

// A property that was never set converts to false, so the room actions work until the switch is
// turned on.
bool sampleRoomActionsFailing(const StandinServer &server) { return server.property(kFailingProperty).toBool(); }

StandinResponse sampleRoomActionFailure() {
  return StandinResponse::json(
      QJsonObject{{QStringLiteral("message"), QStringLiteral("The chat could not be updated. Please try again.")}},
      500);
}
