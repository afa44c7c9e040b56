/*
 * Serves the administrators' support inbox, the API description and the feedback review, after
 * checking the administrator's authorization on each route. The Inbox joins the sample user's
 * tickets, held in a list shared with the caller, to a list of other customers' tickets of its
 * own. updateTicket() finds a ticket in either list and changes it in place, so a reply to the
 * sample user's ticket shows up wherever the shared list is read. Feedback is a separate list,
 * shared between its listing and its review route.
 */
#include "backend/sample_admin_support.h"

#include "backend/sample_admin.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Builds a body with only a message. The feedback review also uses it for its success answer, with
// status 200.
StandinResponse refusal(const QString &text, int status) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

StandinResponse unauthenticated() { return refusal(QStringLiteral("Unauthenticated."), 401); }

QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The sample user as the administrators see them, with the company.
QJsonObject sampleCustomer() { return sample::adminSample(QStringLiteral("support-customer")).object(); }

// Tickets of customers other than the sample user; one of a deleted account has no user.
QList<QJsonObject> otherTickets() {
  QList<QJsonObject> out;
  for (const QJsonValue &ticket : sample::adminSample(QStringLiteral("support-tickets")).array())
    out.append(ticket.toObject());
  return out;
}

// The two lists stay apart because only the first is shared with the user's side; membership in it
// also tells shown() whose ticket it is.
struct Inbox {
  std::shared_ptr<QList<QJsonObject>> userTickets;
  QList<QJsonObject> others;

  // The ticket of that id and the list that holds it, or none.
  QJsonObject *find(qint64 id) {
    // The user's list is searched first. The result points into the list itself, so a change
    // through it is stored, and it stays valid only while that list gains or loses no entries.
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
  // Works on a copy: the customer is added to the answer only, and the shared ticket keeps the
  // form the user's routes expect. Tickets of others go out as stored.
  QJsonObject shown(const QJsonObject &ticket) const {
    QJsonObject out = ticket;
    if (isUsers(ticket.value(QStringLiteral("id")).toInteger())) out.insert(QStringLiteral("user"), sampleCustomer());
    return out;
  }
  // One counter for the whole inbox, so replies on different tickets do not receive the same id.
  qint64 nextMessage = 5000;
};

// Compared exactly, so "High" would be refused.
const QStringList kPriorities{QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"),
                              QStringLiteral("urgent")};
const QStringList kStatuses{QStringLiteral("open"), QStringLiteral("waiting_for_support"),
                            QStringLiteral("waiting_for_user"), QStringLiteral("resolved"), QStringLiteral("closed")};

StandinResponse updateTicket(Inbox &inbox, const StandinRequest &request) {
  // A path id that is not a number becomes 0 here and is then looked up like any other id.
  QJsonObject *ticket = inbox.find(request.params.value(QStringLiteral("id")).toLongLong());
  if (!ticket) return refusal(QStringLiteral("Ticket not found."), 404);
  const QJsonObject body = request.json();
  const QString priority = body.value(QStringLiteral("priority")).toString();
  const QString status = body.value(QStringLiteral("status")).toString();
  // All checks come before the first write. A valid priority sent with an unknown status is
  // refused as a whole, and the ticket keeps its old priority. contains() separates an absent
  // field, which changes nothing, from a present one with a wrong or empty value, which is
  // refused.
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
    // The administrator's profile supplies the sender. Without `internal` set to true, the message
    // counts as a reply and not as a note.
    QJsonObject message{
        {QStringLiteral("id"), inbox.nextMessage++},
        {QStringLiteral("body"), body.value(QStringLiteral("message")).toString().trimmed()},
        {QStringLiteral("sender_id"), admin.value(QStringLiteral("id"))},
        {QStringLiteral("sender"), QJsonObject{{QStringLiteral("id"), admin.value(QStringLiteral("id"))},
                                               {QStringLiteral("name"), admin.value(QStringLiteral("name"))}}},
        {QStringLiteral("is_internal"), body.value(QStringLiteral("internal")).toBool()},
        {QStringLiteral("created_at"), now()}};
    // toArray() returns a copy, so the extended array has to be put back into the ticket.
    QJsonArray messages = ticket->value(QStringLiteral("messages")).toArray();
    messages.append(message);
    ticket->insert(QStringLiteral("messages"), messages);
  }
  return StandinResponse::json(QJsonObject{{QStringLiteral("data"), inbox.shown(*ticket)}});
}

QList<QJsonObject> allFeedback() {
  QList<QJsonObject> out;
  for (const QJsonValue &entry : sample::adminSample(QStringLiteral("feedback")).array()) out.append(entry.toObject());
  return out;
}

}  // namespace

void installSampleAdminSupport(StandinServer &server, std::shared_ptr<QList<QJsonObject>> userTickets) {
  auto inbox = std::make_shared<Inbox>();
  // Without a list from the caller an empty one takes its place, so the handlers can dereference
  // the pointer without a check.
  inbox->userTickets = userTickets ? std::move(userTickets) : std::make_shared<QList<QJsonObject>>();
  inbox->others = otherTickets();
  // The team's internal notes on two of the sample user's tickets; the user never sees them.
  const QJsonObject notes = sample::adminSample(QStringLiteral("support-notes")).object();
  // The notes are appended to the shared tickets themselves, so installing twice with the same
  // list would append them twice.
  for (QJsonObject &ticket : *inbox->userTickets) {
    // Notes are looked up by the ticket id written as text: ticket 41 would use the key "41".
    // Tickets without a note are skipped.
    const QJsonValue note = notes.value(QString::number(ticket.value(QStringLiteral("id")).toInteger()));
    if (!note.isObject()) continue;
    QJsonArray messages = ticket.value(QStringLiteral("messages")).toArray();
    messages.append(note);
    ticket.insert(QStringLiteral("messages"), messages);
  }

  server.route("GET", QStringLiteral("/api/admin/support-tickets"), [inbox](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    QJsonArray data;
    // Other customers' tickets come first, then the sample user's. The page object sits inside an
    // outer `data`, and one page always carries the full list.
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
    // A small OpenAPI 3.1 description, sent as written; its texts are not all ASCII.
    return StandinResponse::raw(200, sample::adminSampleBytes(QStringLiteral("api-description")), "application/json");
  });

  // Both feedback routes hold this list, so a reviewed entry appears with its new status in the
  // next listing.
  auto entries = std::make_shared<QList<QJsonObject>>(allFeedback());
  server.route("GET", QStringLiteral("/api/admin/feedback"), [entries](const StandinRequest &request) {
    if (!sample::adminAuthorized(request)) return unauthenticated();
    // Without a status in the query the whole list is returned; a status that no entry has gives
    // an empty list and not an error.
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
    // The status is checked before the entry is looked up, so a wrong status for an unknown id
    // answers 422 and not 404. A missing status reads as empty text and is refused the same way.
    if (!QStringList{QStringLiteral("reviewing"), QStringLiteral("planned"), QStringLiteral("resolved"),
                     QStringLiteral("dismissed")}
             .contains(status))
      return refusal(QStringLiteral("The selected status is invalid."), 422);
    for (QJsonObject &entry : *entries) {
      // Ids are compared as text here, so "07" does not find entry 7, whereas the ticket route
      // parses the number and would find ticket 7.
      if (QString::number(entry.value(QStringLiteral("id")).toInteger()) != request.params.value(QStringLiteral("id")))
        continue;
      entry.insert(QStringLiteral("status"), status);
      return refusal(QStringLiteral("Feedback updated."), 200);
    }
    return refusal(QStringLiteral("Feedback not found."), 404);
  });
}
