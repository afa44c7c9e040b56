/*
 * Plays a small help desk in memory: support tickets with their messages and attachments, and a
 * list of feedback. Installation creates one store, fills it with sample entries and hands a
 * shared pointer to the route handlers, so what one request adds the next one reads. A reply
 * travels from the multipart form to a stored message, then into its ticket, and a timer adds a
 * staff answer later. The pointer given back to the caller looks into the same store, so edits to
 * the ticket list show in the next answers. A new installation starts from the samples again.
 */
#include "backend/sample_support.h"

#include "backend/sample_account.h"
#include "backend/sample_data.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

// Lets the routes below, which stand outside the sample namespace, use the shared token check by
// its short name.
bool authorized(const StandinRequest &request) { return sample::authorized(request); }

StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

// The default 422 is for input that fails a check; the routes pass 404 when the ticket or file
// does not exist.
StandinResponse refused(const QString &message, int status = 422) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), message}}, status);
}

// UTC with milliseconds and a trailing Z, such as 2025-03-12T08:15:00.123Z. The seeded times have
// six decimals instead, so a client has to read both lengths.
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The id must stay equal to the one in sample::profile(), since it is what ties these messages to
// the signed-in account. New messages are signed with this user whichever accepted token sent
// them.
const QJsonObject kUser{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Arben Krasniqi")}};
const QJsonObject kStaff{{QStringLiteral("id"), 90}, {QStringLiteral("name"), QStringLiteral("Lea Berisha")}};
// A staff account whose name the server does not give out.
const QJsonObject kUnnamedStaff{{QStringLiteral("id"), 91}};

struct Attachment {
  QByteArray bytes;
  QString mime;
};

// The state shared by the support routes. The counters start above the seeded ids (tickets end at
// 147, messages at 1040, feedback at 39); a new sample entry must stay below them, or a later one
// would get the same id.
struct SupportStore {
  QList<QJsonObject> tickets;  // newest first
  // Keyed by message id, not by an id of its own, so a message can have one file at most.
  QHash<qint64, Attachment> files;
  qint64 nextTicket = 148;
  qint64 nextMessage = 2000;
  QList<QJsonObject> feedback;
  qint64 nextFeedback = 40;
};

// The sender's id is written twice, inside "sender" and as "sender_id", both taken from the same
// object so they cannot differ. The time is passed on as plain text and need not be a valid date.
QJsonObject message(qint64 id, const QJsonObject &sender, const QString &body, const QString &at) {
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("body"), body},
                     {QStringLiteral("sender_id"), sender.value(QStringLiteral("id"))},
                     {QStringLiteral("sender"), sender},
                     {QStringLiteral("created_at"), at}};
}

// Only describes the file in the message. The bytes must be put into SupportStore::files under the
// same message id, or the download answers 404.
QJsonObject withFile(QJsonObject message, const QString &name, const QString &mime, qint64 size) {
  message.insert(QStringLiteral("attachment_name"), name);
  message.insert(QStringLiteral("attachment_mime"), mime);
  message.insert(QStringLiteral("attachment_size"), size);
  return message;
}

QJsonObject ticket(qint64 id, const QString &subject, const QString &category, const QString &priority,
                   const QString &status, const QString &at, const QJsonArray &messages,
                   const QString &assignedTo = {}) {
  QJsonObject t{{QStringLiteral("id"), id},
                {QStringLiteral("reference"), QStringLiteral("SUP-2025-%1").arg(id, 4, 10, QLatin1Char('0'))},
                {QStringLiteral("subject"), subject},
                {QStringLiteral("category"), category},
                {QStringLiteral("priority"), priority},
                {QStringLiteral("status"), status},
                {QStringLiteral("created_at"), at},
                {QStringLiteral("messages"), messages}};
  // An unassigned ticket has no "assigned_to" key at all, rather than an empty name or null.
  if (!assignedTo.isEmpty()) t.insert(QStringLiteral("assigned_to"), QJsonObject{{QStringLiteral("name"), assignedTo}});
  return t;
}

void seed(SupportStore &store) {
  // Held in locals so that the stored bytes and the "attachment_size" in the message come from the
  // same data.
  const QByteArray pdf = sample::supportPdfBytes();
  const QByteArray photo = sample::supportPhotoBytes();
  // The keys are the ids of the two messages below that carry these files. Message 1012 also
  // describes an attachment but gets no entry here, so asking for its file answers 404.
  store.files.insert(1003, {pdf, QStringLiteral("application/pdf")});
  store.files.insert(1011, {photo, QStringLiteral("image/png")});
  // The tickets stand newest first, and between them cover the statuses open, waiting_for_support,
  // waiting_for_user, resolved and closed. Some entries are uneven: 142 has "last week" where a
  // date belongs, 1012 lacks "sender_id" and a file name, and in ticket 145 message 1012 precedes
  // 1011 because the order follows the time, not the id.
  store.tickets = {
      ticket(
          147, QStringLiteral("Invoice shows the wrong VAT number"), QStringLiteral("billing"), QStringLiteral("high"),
          QStringLiteral("waiting_for_user"), QStringLiteral("2025-03-12T08:15:00.000000Z"),
          {message(1001, kUser, QStringLiteral("Our March invoice carries last year's VAT number. Can you fix it?"),
                   QStringLiteral("2025-03-12T08:15:00.000000Z")),
           message(1002, kStaff, QStringLiteral("Thank you. Could you send us the registration certificate?"),
                   QStringLiteral("2025-03-12T10:02:00.000000Z")),
           withFile(message(1003, kUser, QStringLiteral("Here it is."), QStringLiteral("2025-03-12T10:30:00.000000Z")),
                    QStringLiteral("vat-certificate.pdf"), QStringLiteral("application/pdf"), pdf.size()),
           message(1004, kStaff, QStringLiteral("Received. Please confirm the invoice address as well."),
                   QStringLiteral("2025-03-12T11:45:00.000000Z"))},
          QStringLiteral("Lea Berisha")),
      ticket(146, QStringLiteral("Load posting rejected without a reason"), QStringLiteral("technical"),
             QStringLiteral("normal"), QStringLiteral("waiting_for_support"),
             QStringLiteral("2025-03-11T14:03:00.000000Z"),
             {message(1005, kUser, QStringLiteral("Publishing a load Prishtina to Munich fails with a blank error."),
                      QStringLiteral("2025-03-11T14:03:00.000000Z"))}),
      ticket(145, QStringLiteral("Damaged pallet reported by the carrier"), QStringLiteral("safety"),
             QStringLiteral("urgent"), QStringLiteral("open"), QStringLiteral("2025-03-10T07:40:00.000000Z"),
             {message(1010, kUser, QStringLiteral("The carrier says a photo was attached, but I cannot see it."),
                      QStringLiteral("2025-03-10T07:40:00.000000Z")),
              // A file the server describes but does not name.
              QJsonObject{{QStringLiteral("id"), 1012},
                          {QStringLiteral("body"), QStringLiteral("We are looking into the upload.")},
                          {QStringLiteral("sender"), kUnnamedStaff},
                          {QStringLiteral("created_at"), QStringLiteral("2025-03-10T09:00:00.000000Z")},
                          {QStringLiteral("attachment_mime"), QStringLiteral("image/png")},
                          {QStringLiteral("attachment_size"), 2048}},
              withFile(message(1011, kStaff, QStringLiteral("This is the photo the carrier sent."),
                               QStringLiteral("2025-03-10T09:20:00.000000Z")),
                       QStringLiteral("damaged-pallet.png"), QStringLiteral("image/png"), photo.size())},
             QStringLiteral("Driton Hoxha")),
      ticket(144, QStringLiteral("Company verification stuck at silver"), QStringLiteral("verification"),
             QStringLiteral("normal"), QStringLiteral("resolved"), QStringLiteral("2025-02-27T16:20:00.000000Z"),
             {message(1020, kUser, QStringLiteral("We uploaded the licence twice."),
                      QStringLiteral("2025-02-27T16:20:00.000000Z")),
              message(1021, kStaff, QStringLiteral("Your company is verified at gold now."),
                      QStringLiteral("2025-02-28T09:00:00.000000Z"))}),
      ticket(143, QStringLiteral("Change the account phone number"), QStringLiteral("account"), QStringLiteral("low"),
             QStringLiteral("closed"), QStringLiteral("2025-02-03T12:00:00.000000Z"),
             {message(1030, kUser, QStringLiteral("Please move the account to +383 44 555 010."),
                      QStringLiteral("2025-02-03T12:00:00.000000Z")),
              message(1031, kUnnamedStaff, QStringLiteral("Done. The old number no longer signs in."),
                      QStringLiteral("2025-02-03T15:10:00.000000Z"))}),
      ticket(142, QStringLiteral("Question about the exchange rules"), QStringLiteral("other"),
             QStringLiteral("normal"), QStringLiteral("open"), QStringLiteral("last week"),
             {message(1040, kUser, QStringLiteral("May we post the same load twice for two dates?"),
                      QStringLiteral("last week"))}),
  };

  const auto entry = [](qint64 id, const QString &category, const QString &status, std::optional<int> rating,
                        const QString &subject, const QString &text, const QString &at) {
    QJsonObject e{{QStringLiteral("id"), id},         {QStringLiteral("category"), category},
                  {QStringLiteral("status"), status}, {QStringLiteral("subject"), subject},
                  {QStringLiteral("message"), text},  {QStringLiteral("created_at"), at}};
    // Without a rating the key is left out; entry 37 is the sample of that.
    if (rating) e.insert(QStringLiteral("rating"), *rating);
    return e;
  };
  // Newest first like the tickets, with a different status per entry. The last one has free text
  // for its date, which a client cannot parse.
  store.feedback = {
      entry(39, QStringLiteral("idea"), QStringLiteral("new"), 5, QStringLiteral("Saved filters for vehicles"),
            QStringLiteral("Saved filters work great for loads; we would love the same for vehicles."),
            QStringLiteral("2025-03-13T09:12:00.000000Z")),
      entry(38, QStringLiteral("bug"), QStringLiteral("reviewing"), 2, QStringLiteral("Chat scrolls to the top"),
            QStringLiteral("After sending a photo the conversation jumps back to the first message."),
            QStringLiteral("2025-03-09T17:40:00.000000Z")),
      entry(37, QStringLiteral("idea"), QStringLiteral("planned"), std::nullopt,
            QStringLiteral("Show the distance on load cards"),
            QStringLiteral("A rough distance between origin and destination would save us a lot of clicks."),
            QStringLiteral("2025-02-21T08:00:00.000000Z")),
      entry(36, QStringLiteral("experience"), QStringLiteral("resolved"), 4, QStringLiteral("Faster board on Mondays"),
            QStringLiteral("The board was slow on Monday mornings; it is much better now."),
            QStringLiteral("2025-02-10T07:30:00.000000Z")),
      entry(35, QStringLiteral("other"), QStringLiteral("dismissed"), 3, QStringLiteral("Dark mode for invoices"),
            QStringLiteral("Could the PDF invoices follow the dark theme?"), QStringLiteral("sometime in January")),
  };
}

// A ticket as its customer sees it: the support team's internal notes left out.
QJsonObject withoutInternalNotes(QJsonObject ticket) {
  // The ticket came in by value, so the stored one keeps its notes. A message without
  // "is_internal" reads as false and is shown; the messages built here never set the flag, so a
  // note has to be put in through the list that installSampleSupport() returns.
  QJsonArray shown;
  for (const QJsonValue &m : ticket.value(QStringLiteral("messages")).toArray())
    if (!m.toObject().value(QStringLiteral("is_internal")).toBool()) shown.append(m);
  ticket.insert(QStringLiteral("messages"), shown);
  return ticket;
}

// The text fields and the file of a multipart form.
struct Form {
  // A field sent twice keeps its last value.
  QHash<QString, QString> fields;
  std::optional<StandinPart> file;
};

// The file name decides what a part is: without one it is a text field, even if it is called
// "attachment". A part with a file name but another field name is dropped, and of several
// attachments the last one stays.
Form formOf(const StandinRequest &request) {
  Form form;
  for (const StandinPart &part : request.parts) {
    if (part.filename.isEmpty())
      form.fields.insert(part.name, QString::fromUtf8(part.bytes));
    else if (part.name == QLatin1StringView("attachment"))
      form.file = part;
  }
  return form;
}

// A message of the sample user from a form, with its file kept for download.
QJsonObject userMessage(SupportStore &store, const QString &body, const std::optional<StandinPart> &file) {
  // One id serves as the message's id and as the key of its file, which is how the attachment
  // route finds the bytes. Callers check the form first, since this call already uses up an id and
  // may store a file.
  const qint64 id = store.nextMessage++;
  QJsonObject m = message(id, kUser, body, now());
  if (file) {
    // A part without a content type is treated as plain binary data, so that the message and the
    // later download have a type to give.
    const QString mime = file->contentType.isEmpty() || file->contentType == "application/octet-stream"
                             ? QStringLiteral("application/octet-stream")
                             : QString::fromLatin1(file->contentType);
    // The size is counted from the bytes received, not taken from the form.
    m = withFile(m, file->filename, mime, file->bytes.size());
    store.files.insert(id, {file->bytes, mime});
  }
  return m;
}

}  // namespace

namespace sample {

QByteArray supportPdfBytes() { return documentPdf("VAT registration certificate - Vemtor sample", {}); }

QByteArray supportPhotoBytes() {
  // A small drawn picture: a brown pallet on a grey floor.
  QImage image(320, 200, QImage::Format_RGB32);
  // A new QImage holds undefined pixels; the fill must come before the drawing.
  image.fill(QColor(0xB0, 0xB4, 0xB8));
  QPainter painter(&image);
  painter.fillRect(60, 80, 200, 80, QColor(0x8B, 0x5A, 0x2B));
  // Five gaps, at x = 60, 100, 140, 180 and 220. Each is 8 wide, so the last ends at 228, inside
  // the pallet, which reaches to 260.
  for (int x = 60; x < 260; x += 40) painter.fillRect(x, 80, 8, 80, QColor(0x5C, 0x3A, 0x1A));
  painter.fillRect(60, 150, 200, 10, QColor(0x40, 0x28, 0x10));
  // Painting has to be finished before the image is encoded.
  painter.end();
  QByteArray bytes;
  // The buffer writes straight into "bytes", which therefore has to be declared first and outlive
  // it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace sample

std::shared_ptr<QList<QJsonObject>> installSampleSupport(StandinServer &server) {
  // The handlers below each hold a share of the store, so it lives on after this function returns.
  auto store = std::make_shared<SupportStore>();
  seed(*store);

  server.route("GET", QStringLiteral("/api/support/tickets"), [store](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    QJsonArray data;
    // as_const keeps the loop from detaching, that is copying, the list. Each ticket passes
    // through the filter on its way out, so the store itself still has the internal notes.
    for (const QJsonObject &t : std::as_const(store->tickets)) data.append(withoutInternalNotes(t));
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), data},
                    {QStringLiteral("meta"), QJsonObject{{QStringLiteral("current_page"), 1},
                                                         {QStringLiteral("last_page"), 1},
                                                         {QStringLiteral("total"), data.size()}}}});
  });

  server.route("POST", QStringLiteral("/api/support/tickets"), [store](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    const Form form = formOf(request);
    // Trimmed before the check, so a subject of blanks alone is refused as empty.
    const QString subject = form.fields.value(QStringLiteral("subject")).trimmed();
    const QString body = form.fields.value(QStringLiteral("message")).trimmed();
    if (subject.isEmpty()) return refused(QStringLiteral("The subject field is required."));
    if (body.isEmpty()) return refused(QStringLiteral("The message field is required."));
    // Drawn after the checks, so a refused request leaves no gap in the numbers. The first ticket
    // created gets 148 and, if no reply came before it, its message gets 2000.
    const qint64 id = store->nextTicket++;
    // The defaults "other" and "normal" apply when a field is absent; an empty or unknown value is
    // kept as sent.
    const QJsonObject created =
        ticket(id, subject, form.fields.value(QStringLiteral("category"), QStringLiteral("other")),
               form.fields.value(QStringLiteral("priority"), QStringLiteral("normal")), QStringLiteral("open"), now(),
               {userMessage(*store, body, form.file)});
    // Put in front to keep the list newest first.
    store->tickets.prepend(created);
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), created}}, 201);
  });

  server.route("POST", QStringLiteral("/api/support/tickets/{id}/messages"), [store](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    // Text that is not a number turns into 0, which is no ticket's id here, and so ends in the 404
    // below.
    const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
    qsizetype index = -1;
    for (qsizetype i = 0; i < store->tickets.size(); ++i)
      if (store->tickets[i].value(QStringLiteral("id")).toInteger() == id) index = i;
    if (index < 0) return refused(QStringLiteral("Ticket not found."), 404);
    // Only "closed" blocks a reply. A resolved ticket accepts one and goes back to waiting for
    // support.
    if (store->tickets[index].value(QStringLiteral("status")).toString() == QLatin1StringView("closed"))
      return refused(QStringLiteral("This ticket is closed."));
    const Form form = formOf(request);
    const QString body = form.fields.value(QStringLiteral("message")).trimmed();
    if (body.isEmpty()) return refused(QStringLiteral("The message field is required."));
    // Comes after the last refusal: from here on an id is used and the file is stored.
    const QJsonObject sent = userMessage(*store, body, form.file);
    // Looks the ticket up by id and edits it in place through the reference.
    const auto append = [store, id](const QJsonObject &m, const QString &status) {
      for (QJsonObject &t : store->tickets) {
        if (t.value(QStringLiteral("id")).toInteger() != id) continue;
        // value() returns a copy, so the longer array must be inserted again to take effect.
        QJsonArray messages = t.value(QStringLiteral("messages")).toArray();
        messages.append(m);
        t.insert(QStringLiteral("messages"), messages);
        t.insert(QStringLiteral("status"), status);
      }
    };
    append(sent, QStringLiteral("waiting_for_support"));
    // The staff answer a little later, as they would.
    const std::weak_ptr<SupportStore> weak = store;
    // The timer holds a weak pointer, so a pending answer does not keep the store alive: once the
    // handlers and the returned list are gone, lock() fails and nothing happens. It needs a
    // running event loop in the thread that handled the request.
    QTimer::singleShot(sample::kStaffAnswerDelayMs, [weak, id] {
      const std::shared_ptr<SupportStore> alive = weak.lock();
      if (!alive) return;
      // The id is drawn when the timer fires, not when the reply arrives. Two replies sent quickly
      // as 2000 and 2001 are answered by 2002 and 2003.
      const QJsonObject answer =
          message(alive->nextMessage++, kStaff, QStringLiteral("Thanks, we have your message and are on it."), now());
      // Searched again by id, because a ticket created during the delay is put in front and shifts
      // the positions.
      for (QJsonObject &t : alive->tickets) {
        if (t.value(QStringLiteral("id")).toInteger() != id) continue;
        QJsonArray messages = t.value(QStringLiteral("messages")).toArray();
        messages.append(answer);
        t.insert(QStringLiteral("messages"), messages);
        t.insert(QStringLiteral("status"), QStringLiteral("waiting_for_user"));
      }
    });
    // Answers with the sent message alone; the staff answer shows when the tickets are fetched
    // again.
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), sent}}, 201);
  });

  server.route("GET", QStringLiteral("/api/support/messages/{id}/attachment"), [store](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    // The id in the path is the message's. Seeded files are found under 1003 and 1011, uploaded
    // ones under the id their message got.
    const auto found = store->files.constFind(request.params.value(QStringLiteral("id")).toLongLong());
    if (found == store->files.constEnd()) return refused(QStringLiteral("File not found."), 404);
    return StandinResponse::raw(200, found->bytes, found->mime.toLatin1());
  });

  server.route("GET", QStringLiteral("/api/feedback"), [store](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    QJsonArray data;
    for (const QJsonObject &e : std::as_const(store->feedback)) data.append(e);
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), data}});
  });

  // Unlike the support forms, feedback arrives as a JSON body and carries no file.
  server.route("POST", QStringLiteral("/api/feedback"), [store](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    const QJsonObject body = request.json();
    const QString category = body.value(QStringLiteral("category")).toString();
    // Kept as a JSON value so that its type can still be checked below.
    const QJsonValue rating = body.value(QStringLiteral("rating"));
    const QString subject = body.value(QStringLiteral("subject")).toString().trimmed();
    const QString text = body.value(QStringLiteral("message")).toString().trimmed();
    if (!QStringList{QStringLiteral("idea"), QStringLiteral("bug"), QStringLiteral("experience"),
                     QStringLiteral("other")}
             .contains(category))
      return refused(QStringLiteral("The selected category is invalid."));
    // isDouble() turns away a missing rating and a string such as "5". toInt() gives 0 for a
    // number that is not whole, so 4.5 is refused too. A rating is required here, although the
    // seeded entry 37 has none.
    if (!rating.isDouble() || rating.toInt() < 1 || rating.toInt() > 5)
      return refused(QStringLiteral("The rating must be between 1 and 5."));
    if (subject.isEmpty() || text.isEmpty()) return refused(QStringLiteral("The subject and message are required."));
    // Built after the checks, so refused feedback uses no id; the first accepted entry gets 40 and
    // starts as "new".
    const QJsonObject created{{QStringLiteral("id"), store->nextFeedback++},
                              {QStringLiteral("category"), category},
                              {QStringLiteral("status"), QStringLiteral("new")},
                              {QStringLiteral("rating"), rating.toInt()},
                              {QStringLiteral("subject"), subject},
                              {QStringLiteral("message"), text},
                              {QStringLiteral("created_at"), now()}};
    store->feedback.prepend(created);
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), created}}, 201);
  });
  // An aliasing pointer: it points at the ticket list but shares ownership of the whole store. A
  // caller that keeps it also keeps the store alive for pending staff answers.
  return std::shared_ptr<QList<QJsonObject>>(store, &store->tickets);
}
