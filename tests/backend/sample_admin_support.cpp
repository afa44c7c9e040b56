#include "backend/sample_admin_support.h"

#include "backend/sample_admin.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

StandinResponse refusal(const QString &text, int status) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

StandinResponse unauthenticated() { return refusal(QStringLiteral("Unauthenticated."), 401); }

QJsonObject parsed(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The sample user as the administrators see them, with the company.
QJsonObject sampleCustomer() {
  return parsed(R"({"id": 1, "name": "Arben Krasniqi", "phone": "+38344123456",
    "email": "arben@krasniqi-transport.example", "company": {"id": 1, "company_name": "Krasniqi Transport Sh.p.k.",
    "verification_level": "silver", "verification_status": "verified"}})");
}

QJsonObject note(qint64 id, const char *sender, qint64 senderId, const QString &body, const QString &at) {
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("body"), body},
                     {QStringLiteral("sender_id"), senderId},
                     {QStringLiteral("sender"), QJsonObject{{QStringLiteral("id"), senderId},
                                                            {QStringLiteral("name"), QString::fromUtf8(sender)}}},
                     {QStringLiteral("is_internal"), true},
                     {QStringLiteral("created_at"), at}};
}

// Tickets of customers other than the sample user; one of a deleted account has no user.
QList<QJsonObject> otherTickets() {
  return {
      parsed(R"({"id": 212, "reference": "SUP-2025-0212", "subject": "Payment taken twice for the Gold plan",
        "category": "billing", "priority": "urgent", "status": "waiting_for_support",
        "created_at": "2025-03-13T07:55:00.000000Z",
        "user": {"id": 4, "name": "Elira Hoxha", "phone": "+35569200301",
          "company": {"id": 4, "company_name": "Balkan Cargo Logistics", "verification_level": "gold",
          "verification_status": "verified"}},
        "messages": [
          {"id": 3101, "body": "Our card was charged 149 EUR twice this morning for the same plan.",
           "sender_id": 4, "sender": {"id": 4, "name": "Elira Hoxha"}, "created_at": "2025-03-13T07:55:00.000000Z"},
          {"id": 3102, "body": "The payment provider shows one capture and one pending authorisation. Waiting for their reply before we refund anything.",
           "sender_id": 901, "sender": {"id": 901, "name": "Luan Gashi"}, "is_internal": true,
           "created_at": "2025-03-13T08:20:00.000000Z"}]})"),
      parsed(R"({"id": 198, "reference": "SUP-2025-0198", "subject": "Please delete my old account",
        "category": "account", "priority": "low", "status": "resolved",
        "created_at": "2025-03-02T10:00:00.000000Z",
        "messages": [
          {"id": 3001, "body": "I no longer work in transport. Please remove my account and my data.",
           "sender": {"name": "Former customer"}, "created_at": "2025-03-02T10:00:00.000000Z"},
          {"id": 3002, "body": "Your account was deleted today. The invoices stay archived for ten years as the law requires.",
           "sender_id": 900, "sender": {"id": 900, "name": "Drita Berisha"},
           "created_at": "2025-03-03T09:15:00.000000Z"}]})"),
  };
}

struct Inbox {
  std::shared_ptr<QList<QJsonObject>> userTickets;
  QList<QJsonObject> others;

  // The ticket of that id and the list that holds it, or none.
  QJsonObject *find(qint64 id) {
    for (QList<QJsonObject> *list : {userTickets.get(), &others})
      for (QJsonObject &ticket : *list)
        if (ticket.value(QStringLiteral("id")).toInteger() == id) return &ticket;
    return nullptr;
  }
  bool isUsers(qint64 id) const {
    for (const QJsonObject &ticket : std::as_const(*userTickets))
      if (ticket.value(QStringLiteral("id")).toInteger() == id) return true;
    return false;
  }
  QJsonObject shown(const QJsonObject &ticket) const {
    QJsonObject out = ticket;
    if (isUsers(ticket.value(QStringLiteral("id")).toInteger())) out.insert(QStringLiteral("user"), sampleCustomer());
    return out;
  }
  qint64 nextMessage = 5000;
};

const QStringList kPriorities{QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"),
                              QStringLiteral("urgent")};
const QStringList kStatuses{QStringLiteral("open"), QStringLiteral("waiting_for_support"),
                            QStringLiteral("waiting_for_user"), QStringLiteral("resolved"), QStringLiteral("closed")};

StandinResponse updateTicket(Inbox &inbox, const StandinRequest &request) {
  QJsonObject *ticket = inbox.find(request.params.value(QStringLiteral("id")).toLongLong());
  if (!ticket) return refusal(QStringLiteral("Ticket not found."), 404);
  const QJsonObject body = request.json();
  const QString priority = body.value(QStringLiteral("priority")).toString();
  const QString status = body.value(QStringLiteral("status")).toString();
  if (body.contains(QStringLiteral("priority")) && !kPriorities.contains(priority))
    return refusal(QStringLiteral("The selected priority is invalid."), 422);
  if (body.contains(QStringLiteral("status")) && !kStatuses.contains(status))
    return refusal(QStringLiteral("The selected status is invalid."), 422);
  if (body.contains(QStringLiteral("message")) && body.value(QStringLiteral("message")).toString().trimmed().isEmpty())
    return refusal(QStringLiteral("The message field is required."), 422);
  if (body.contains(QStringLiteral("priority"))) ticket->insert(QStringLiteral("priority"), priority);
  if (body.contains(QStringLiteral("status"))) ticket->insert(QStringLiteral("status"), status);
  if (body.contains(QStringLiteral("message"))) {
    const QJsonObject admin = sample::adminProfile();
    QJsonObject message{
        {QStringLiteral("id"), inbox.nextMessage++},
        {QStringLiteral("body"), body.value(QStringLiteral("message")).toString().trimmed()},
        {QStringLiteral("sender_id"), admin.value(QStringLiteral("id"))},
        {QStringLiteral("sender"), QJsonObject{{QStringLiteral("id"), admin.value(QStringLiteral("id"))},
                                               {QStringLiteral("name"), admin.value(QStringLiteral("name"))}}},
        {QStringLiteral("is_internal"), body.value(QStringLiteral("internal")).toBool()},
        {QStringLiteral("created_at"), now()}};
    QJsonArray messages = ticket->value(QStringLiteral("messages")).toArray();
    messages.append(message);
    ticket->insert(QStringLiteral("messages"), messages);
  }
  return StandinResponse::json(QJsonObject{{QStringLiteral("data"), inbox.shown(*ticket)}});
}

// A small OpenAPI 3.1 description; its texts are not all ASCII.
QByteArray apiDescription() {
  return QByteArray(R"spec({
  "openapi": "3.1.0",
  "info": {
    "title": "Vemtor Marketplace API",
    "version": "2025.3",
    "description": "Loads, vehicles, chat and payments of the freight exchange. Überweisung, Zahlung und Rechnung: bank transfers are confirmed within one business day."
  },
  "servers": [{"url": "https://api.vemtor.example/api"}],
  "paths": {
    "/support/tickets": {
      "get": {"summary": "The signed-in user's support tickets", "responses": {"200": {"description": "A page of tickets"}}},
      "post": {"summary": "Opens a ticket (multipart: subject, category, priority, message, attachment)", "responses": {"201": {"description": "Created"}}}
    },
    "/admin/support-tickets/{id}": {
      "put": {"summary": "Changes priority or status, replies or adds an internal note", "security": [{"bearerAuth": []}],
        "responses": {"200": {"description": "The updated ticket"}, "403": {"description": "Not an administrator"}}}
    },
    "/payments/transfer": {
      "post": {"summary": "Überweisung anmelden – registers a bank transfer for an invoice", "responses": {"202": {"description": "Accepted"}}}
    }
  },
  "components": {
    "securitySchemes": {"bearerAuth": {"type": "http", "scheme": "bearer", "bearerFormat": "JWT"}}
  }
}
)spec");
}

QJsonObject feedback(qint64 id, const char *name, qint64 userId, const char *category, const char *status,
                     std::optional<int> rating, const char *subject, const char *message, const QString &at) {
  QJsonObject entry{{QStringLiteral("id"), id},
                    {QStringLiteral("category"), QString::fromUtf8(category)},
                    {QStringLiteral("status"), QString::fromUtf8(status)},
                    {QStringLiteral("subject"), QString::fromUtf8(subject)},
                    {QStringLiteral("message"), QString::fromUtf8(message)},
                    {QStringLiteral("created_at"), at}};
  if (rating) entry.insert(QStringLiteral("rating"), *rating);
  if (name)
    entry.insert(QStringLiteral("user"),
                 QJsonObject{{QStringLiteral("id"), userId}, {QStringLiteral("name"), QString::fromUtf8(name)}});
  return entry;
}

QList<QJsonObject> allFeedback() {
  const auto at = [](int daysAgo, int hour) {
    return QDateTime(QDate(2025, 3, 14).addDays(-daysAgo), QTime(hour, 15), Qt::UTC).toString(Qt::ISODate);
  };
  return {
      feedback(81, "Arben Krasniqi", 1, "idea", "new", 5, "Saved filters for vehicles",
               "Saved filters work great for loads; we would love the same for vehicles.", at(0, 9)),
      feedback(80, "Elira Hoxha", 4, "bug", "new", 2, "Invoice PDF cuts off the VAT line",
               "On the March invoice the last line with the VAT total is cut off at the page end.", at(0, 7)),
      feedback(79, "Marko Petrović", 7, "experience", "reviewing", 4, "Faster chat on the phone",
               "The chat opens much faster since last week. Thank you!", at(1, 16)),
      feedback(78, "Besnik Morina", 5, "bug", "reviewing", 1, "Notifications arrive twice",
               "Every new load offer notifies me twice, once with sound and once silently.", at(2, 11)),
      feedback(77, "Ardita Shala", 6, "idea", "planned", std::nullopt, "Show the distance on load cards",
               "A rough distance between origin and destination would save us a lot of clicks.", at(3, 8)),
      feedback(76, "Stefan Nikolovski", 9, "idea", "planned", 5, "Export loads to Excel",
               "Our dispatcher wants the week's loads as a spreadsheet every Friday.", at(4, 14)),
      feedback(75, nullptr, 0, "other", "new", 3, "Dark mode for invoices",
               "Could the PDF invoices follow the dark theme?", at(5, 18)),
      feedback(74, "Ana Jovanović", 8, "experience", "resolved", 4, "Verification was quick",
               "Our company was verified within a day. The document checklist helped a lot.", at(6, 10)),
      feedback(73, "Arben Krasniqi", 1, "bug", "resolved", 0, "Map does not load in Firefox",
               "The route map stays grey in Firefox; Chrome works.", at(8, 12)),
      feedback(72, "Marko Petrović", 7, "other", "dismissed", 2, "Cheaper plan for one truck",
               "A plan for owner-operators with one truck would be fair.", at(10, 9)),
      feedback(71, "Elira Hoxha", 4, "idea", "escalated", std::nullopt, "Two-factor by authenticator app only",
               "Our accountant travels a lot; SMS codes arrive late abroad.", at(12, 15)),
      feedback(70, "Besnik Morina", 5, "experience", "dismissed", 3, "Too many e-mails",
               "We get an e-mail for every message in the chat.", at(14, 17)),
  };
}

}  // namespace

void installSampleAdminSupport(StandinServer &server, std::shared_ptr<QList<QJsonObject>> userTickets) {
  auto inbox = std::make_shared<Inbox>();
  inbox->userTickets = userTickets ? std::move(userTickets) : std::make_shared<QList<QJsonObject>>();
  inbox->others = otherTickets();
  // The team's internal notes on two of the sample user's tickets; the user never sees them.
  for (QJsonObject &ticket : *inbox->userTickets) {
    const qint64 id = ticket.value(QStringLiteral("id")).toInteger();
    if (id != 146 && id != 147) continue;
    QJsonArray messages = ticket.value(QStringLiteral("messages")).toArray();
    messages.append(id == 146 ? note(4001, "Luan Gashi", 901,
                                     QStringLiteral("Reproduced: the postcode check rejects 80331 for Munich."),
                                     QStringLiteral("2025-03-11T15:10:00.000000Z"))
                              : note(4002, "Drita Berisha", 900,
                                     QStringLiteral("Old VAT number came from the 2024 import. Finance is reissuing."),
                                     QStringLiteral("2025-03-12T12:05:00.000000Z")));
    ticket.insert(QStringLiteral("messages"), messages);
  }

  server.route("GET", QStringLiteral("/api/admin/support-tickets"), [inbox](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    QJsonArray data;
    for (const QJsonObject &ticket : std::as_const(inbox->others)) data.append(inbox->shown(ticket));
    for (const QJsonObject &ticket : std::as_const(*inbox->userTickets)) data.append(inbox->shown(ticket));
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("data"), data},
                                                         {QStringLiteral("current_page"), 1},
                                                         {QStringLiteral("per_page"), 100},
                                                         {QStringLiteral("total"), data.size()}}}});
  });
  server.route("PUT", QStringLiteral("/api/admin/support-tickets/{id}"), [inbox](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    return updateTicket(*inbox, request);
  });

  server.route("GET", QStringLiteral("/api/admin/documentation/backend"), [](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    return StandinResponse::raw(200, apiDescription(), "application/json");
  });

  auto entries = std::make_shared<QList<QJsonObject>>(allFeedback());
  server.route("GET", QStringLiteral("/api/admin/feedback"), [entries](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QString status = request.query.queryItemValue(QStringLiteral("status"));
    QJsonArray data;
    for (const QJsonObject &entry : std::as_const(*entries))
      if (status.isEmpty() || entry.value(QStringLiteral("status")).toString() == status) data.append(entry);
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("data"), data},
                                                         {QStringLiteral("current_page"), 1},
                                                         {QStringLiteral("total"), data.size()}}}});
  });
  server.route("POST", QStringLiteral("/api/admin/feedback/{id}/review"), [entries](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    const QString status = request.json().value(QStringLiteral("status")).toString();
    if (!QStringList{QStringLiteral("reviewing"), QStringLiteral("planned"), QStringLiteral("resolved"),
                     QStringLiteral("dismissed")}
             .contains(status))
      return refusal(QStringLiteral("The selected status is invalid."), 422);
    for (QJsonObject &entry : *entries) {
      if (QString::number(entry.value(QStringLiteral("id")).toInteger()) != request.params.value(QStringLiteral("id")))
        continue;
      entry.insert(QStringLiteral("status"), status);
      return refusal(QStringLiteral("Feedback updated."), 200);
    }
    return refusal(QStringLiteral("Feedback not found."), 404);
  });
}
