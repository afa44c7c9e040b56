/*
 * Builds the support, feedback and administration records from JSON objects and derives the short
 * labels shown for reports. Each record reads its own keys through a Reader, while embedded users
 * and members of nested objects go through the small helpers at the top. A report is the deepest:
 * it reads its evidence, which in turn reads the participants, messages and postings. The labels
 * work on the finished fields alone and fall back step by step to a fixed text or the report's id.
 */
#include "core/records/support_records.h"

#include "core/records/json_read.h"

using json_read::Reader;
using L1 = QLatin1StringView;

namespace {

// Reads the user inside json_read::nested under the key's own name, so "reporter" and "reviewer"
// of one report are read under different names.
std::optional<UserProfile> userAt(const Reader &r, L1 key) {
  return json_read::nested(QString(key), [&] { return userOrNull(r.value(key)); });
}

// A member of a nested object that is read only when that object is one.
std::optional<QString> nestedTextOrNone(const Reader &r, L1 object, L1 key) {
  const std::optional<JsonObject> inner = json_read::mapOrNull(r.value(object));
  return inner ? Reader(*inner).textOrNone(key) : std::nullopt;
}

// Spaces count as content here, since nothing is trimmed; only an absent or zero-length text is
// refused.
bool nonEmpty(const std::optional<QString> &text) { return text.has_value() && !text->isEmpty(); }

}  // namespace

SupportMessage SupportMessage::fromJson(const JsonObject &json) {
  const Reader r(json);
  const std::optional<JsonObject> sender = json_read::mapOrNull(r.value(L1("sender")));
  std::optional<qint64> senderId;
  // The message's own sender_id wins over the id inside the sender object. Once the key is found,
  // the sender object is not consulted, even if the value reads as none. With neither source the
  // id stays none.
  if (r.has(L1("sender_id")))
    senderId = r.optionalInteger(L1("sender_id"));
  else if (sender)
    senderId = Reader(*sender).optionalInteger(L1("id"));
  return SupportMessage{
      .id = r.integer(L1("id")),
      .body = r.text(L1("body")),
      .senderId = senderId,
      .senderName = sender ? Reader(*sender).text(L1("name"), QStringLiteral("Support")) : QStringLiteral("Support"),
      .createdAt = r.text(L1("created_at")),
      .attachmentName = r.textOrNone(L1("attachment_name")),
      .attachmentMime = r.textOrNone(L1("attachment_mime")),
      .attachmentSize = r.optionalInteger(L1("attachment_size")),
      .isInternal = r.flag(L1("is_internal")),
  };
}

// Reads the shared fields through summaryFromJson and then fills in the messages, so a new ticket
// field needs adding only there to reach both forms.
SupportTicket SupportTicket::fromJson(const JsonObject &json) {
  SupportTicket ticket = summaryFromJson(json);
  ticket.messages = Reader(json).strictList<SupportMessage>(L1("messages"), &SupportMessage::fromJson);
  return ticket;
}

// The messages stay empty whatever the JSON holds, so the result looks the same as a full ticket
// without messages, and it compares unequal to the full ticket once that has some.
SupportTicket SupportTicket::summaryFromJson(const JsonObject &json) {
  const Reader r(json);
  return SupportTicket{
      .id = r.integer(L1("id")),
      .reference = r.text(L1("reference")),
      .subject = r.text(L1("subject")),
      .category = r.text(L1("category"), QStringLiteral("other")),
      .priority = r.text(L1("priority"), QStringLiteral("normal")),
      .status = r.text(L1("status"), QStringLiteral("open")),
      .messages = {},
      .createdAt = r.text(L1("created_at")),
      .user = userAt(r, L1("user")),
      .assignedToName = nestedTextOrNone(r, L1("assigned_to"), L1("name")),
  };
}

FeedbackEntry FeedbackEntry::fromJson(const JsonObject &json) {
  const Reader r(json);
  return FeedbackEntry{
      .id = r.integer(L1("id")),
      .category = r.text(L1("category"), QStringLiteral("other")),
      .subject = r.text(L1("subject")),
      .message = r.text(L1("message")),
      .status = r.text(L1("status"), QStringLiteral("new")),
      .rating = r.optionalInteger(L1("rating")),
      .createdAt = r.text(L1("created_at")),
      .user = userAt(r, L1("user")),
  };
}

// The id goes through integerFromText, unlike the other records here, which read their own id with
// integer. The fallback status "pending" is the one isPending() tests for.
AccountDeletionRequestEntry AccountDeletionRequestEntry::fromJson(const JsonObject &json) {
  const Reader r(json);
  return AccountDeletionRequestEntry{
      .id = r.integerFromText(L1("id")),
      .status = r.text(L1("status"), QStringLiteral("pending")),
      .reason = r.textOrNone(L1("reason")),
      .requestedAt = r.text(L1("requested_at")),
      .scheduledDeletionAt = r.textOrNone(L1("scheduled_deletion_at")),
      .reviewNote = r.textOrNone(L1("review_note")),
      .user = userAt(r, L1("user")),
  };
}

// The entry has no id field, so two log lines that differ only in their id compare equal. Metadata
// that is not an object becomes an empty object, so callers need no check for none.
AuditEntry AuditEntry::fromJson(const JsonObject &json) {
  const Reader r(json);
  r.integer(L1("id"));  // checked, not kept
  return AuditEntry{
      .action = r.text(L1("action")),
      .userId = r.integerOrNone(L1("user_id")),
      .user = userAt(r, L1("user")),
      .auditableType = r.textOrNone(L1("auditable_type")),
      .auditableId = r.integerOrNone(L1("auditable_id")),
      .ipAddress = r.textOrNone(L1("ip_address")),
      .userAgent = r.textOrNone(L1("user_agent")),
      .metadata = json_read::mapOrNull(r.value(L1("metadata"))).value_or(JsonObject()),
      .createdAt = r.textOrNone(L1("created_at")),
  };
}

// One shape serves both the load and the vehicle of a report; keys that belong to the other kind
// simply stay none. Rate, weight and capacity are text too, so they are for display and not for
// arithmetic.
ReportPostEvidence ReportPostEvidence::fromJson(const JsonObject &json) {
  const Reader r(json);
  return ReportPostEvidence{
      .referenceNumber = r.textOrNone(L1("reference_number")),
      .origin = r.textOrNone(L1("origin")),
      .destination = r.textOrNone(L1("destination")),
      .truckType = r.textOrNone(L1("truck_type")),
      .currentCity = r.textOrNone(L1("current_city")),
      .destinationPreference = r.textOrNone(L1("destination_preference")),
      .equipmentType = r.textOrNone(L1("equipment_type")),
      .status = r.textOrNone(L1("status")),
      .company = r.textOrNone(L1("company")),
      .rate = r.textOrNone(L1("rate")),
      .currency = r.textOrNone(L1("currency")),
      .weight = r.textOrNone(L1("weight")),
      .capacity = r.textOrNone(L1("capacity")),
      .pickupAt = r.textOrNone(L1("pickup_at")),
      .expiresAt = r.textOrNone(L1("expires_at")),
      .postedBy = userAt(r, L1("posted_by")),
  };
}

std::optional<ReportPostEvidence> ReportPostEvidence::fromJson(const std::optional<JsonObject> &json) {
  if (!json) return std::nullopt;
  // Dereferencing selects the JsonObject overload; passing the optional itself would call this
  // same function again without end.
  return fromJson(*json);
}

// The reference number goes before the truck type: "A7" with "Flatbed" gives "Load A7", and
// "Flatbed" shows only when the reference is absent or empty.
QString ReportPostEvidence::title() const {
  if (nonEmpty(referenceNumber)) return QStringLiteral("Load ") + *referenceNumber;
  if (nonEmpty(truckType)) return *truckType;
  return QStringLiteral("Linked post");
}

ReportMessageEvidence ReportMessageEvidence::fromJson(const JsonObject &json) {
  const Reader r(json);
  r.integer(L1("id"));  // checked, not kept
  return ReportMessageEvidence{
      .senderName = r.textOrNone(L1("sender_name")),
      .senderCompany = r.textOrNone(L1("sender_company")),
      .messageType = r.textOrNone(L1("message_type")),
      .body = r.textOrNone(L1("body")),
      .attachmentName = r.textOrNone(L1("attachment_name")),
      .attachmentMime = r.textOrNone(L1("attachment_mime")),
      .attachmentSize = r.optionalInteger(L1("attachment_size")),
      .attachmentUrl = r.textOrNone(L1("attachment_url")),
      .createdAt = r.textOrNone(L1("created_at")),
  };
}

// A body of "  Hi " gives "Hi". A body of spaces alone counts as empty, so a message with the
// attachment "a.pdf" then shows "Attachment: a.pdf". The message type is used only after both.
QString ReportMessageEvidence::preview() const {
  const QString trimmed = body.value_or(QString()).trimmed();
  if (!trimmed.isEmpty()) return trimmed;
  if (nonEmpty(attachmentName)) return QStringLiteral("Attachment: ") + *attachmentName;
  if (messageType) return *messageType;
  return QStringLiteral("Message");
}

// The lambdas around ReportPostEvidence::fromJson pick the overload that takes a JsonObject; the
// bare name stands for two functions, and a template parameter could not be deduced from it.
ReportEvidence ReportEvidence::fromJson(const JsonObject &json) {
  const Reader r(json);
  return ReportEvidence{
      .participants = r.lenientList<UserProfile>(L1("participants"), &UserProfile::fromJson),
      .recentMessages = r.lenientList<ReportMessageEvidence>(
          L1("recent_messages"), [](const JsonObject &o) { return ReportMessageEvidence::fromJson(o); }),
      .load = r.lenientRecord(L1("load"), [](const JsonObject &o) { return ReportPostEvidence::fromJson(o); }),
      .vehicle = r.lenientRecord(L1("vehicle"), [](const JsonObject &o) { return ReportPostEvidence::fromJson(o); }),
  };
}

// Both branches return by value, so the caller gets its own copy and can change it without
// touching the shared empty evidence.
ReportEvidence ReportEvidence::fromJson(const std::optional<JsonObject> &json) {
  return json ? fromJson(*json) : empty();
}

const ReportEvidence &ReportEvidence::empty() {
  // Built on the first call, which C++ makes safe across threads, and kept until the program ends,
  // so the returned reference stays valid.
  static const ReportEvidence kEmpty;
  return kEmpty;
}

AdminReport AdminReport::fromJson(const JsonObject &json) {
  const Reader r(json);
  std::optional<qint64> chatRoomId;
  if (const std::optional<JsonObject> room = json_read::mapOrNull(r.value(L1("chat_room")))) {
    const Reader c(*room);
    // A room without an id leaves chatRoomId none, but an id that is present is read with integer,
    // under the name "chat_room". This happens before the report's own fields are read, so a
    // failure here comes first.
    if (c.has(L1("id")))
      chatRoomId = json_read::nested(QStringLiteral("chat_room"), [&] { return c.integer(L1("id")); });
  }
  return AdminReport{
      .id = r.integer(L1("id")),
      .reason = r.text(L1("reason")),
      .details = r.textOrNone(L1("details")),
      .status = r.text(L1("status"), QStringLiteral("pending")),
      .reporter = userAt(r, L1("reporter")),
      .reportedUser = userAt(r, L1("reported_user")),
      .reviewer = userAt(r, L1("reviewer")),
      .chatRoomId = chatRoomId,
      .loadReferenceNumber = nestedTextOrNone(r, L1("freight_load"), L1("reference_number")),
      .vehicleTruckType = nestedTextOrNone(r, L1("vehicle"), L1("truck_type")),
      .reviewedAt = r.textOrNone(L1("reviewed_at")),
      .createdAt = r.textOrNone(L1("created_at")),
      .evidence =
          json_read::nested(QStringLiteral("evidence"),
                            [&] { return ReportEvidence::fromJson(json_read::mapOrNull(r.value(L1("evidence")))); }),
  };
}

// Takes the first that is available: the reported user's name, the load, the truck type, the chat,
// then the report itself. With no user, load or vehicle, room 12 gives "Chat #12"; without a room,
// report 5 gives "Report #5". The room is tested for presence and not for its value, so room 0
// still counts.
QString AdminReport::subjectLabel() const {
  if (reportedUser && !reportedUser->name.isEmpty()) return reportedUser->name;
  if (nonEmpty(loadReferenceNumber)) return QStringLiteral("Load ") + *loadReferenceNumber;
  if (nonEmpty(vehicleTruckType)) return *vehicleTruckType;
  if (chatRoomId) return QStringLiteral("Chat #") + QString::number(*chatRoomId);
  return QStringLiteral("Report #") + QString::number(id);
}
