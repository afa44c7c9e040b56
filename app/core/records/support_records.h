// Support, feedback and administration records. No shared state holds them: the screens that
// show them load and read them. Immutable values read by the shared reading rules.
#pragma once

#include "core/net/json.h"
#include "core/records/account_records.h"

#include <QList>
#include <QString>
#include <optional>

// One message of a support ticket, with its optional attachment.
struct SupportMessage {
  qint64 id = 0;
  QString body;
  std::optional<qint64> senderId;
  QString senderName = QStringLiteral("Support");
  QString createdAt;
  std::optional<QString> attachmentName;
  std::optional<QString> attachmentMime;
  std::optional<qint64> attachmentSize;
  bool isInternal = false;  // an administrators' internal note

  static SupportMessage fromJson(const JsonObject &json);
  bool hasAttachment() const { return attachmentName.has_value() && !attachmentName->isEmpty(); }
  bool operator==(const SupportMessage &) const = default;
};

// A support ticket with its messages.
struct SupportTicket {
  qint64 id = 0;
  QString reference;
  QString subject;
  QString category = QStringLiteral("other");
  QString priority = QStringLiteral("normal");
  QString status = QStringLiteral("open");
  QList<SupportMessage> messages;
  QString createdAt;
  std::optional<UserProfile> user;
  std::optional<QString> assignedToName;

  static SupportTicket fromJson(const JsonObject &json);
  // The ticket without its messages, which may be long: what a row of a list shows.
  static SupportTicket summaryFromJson(const JsonObject &json);
  bool canReply() const { return status != QLatin1StringView("closed"); }
  bool operator==(const SupportTicket &) const = default;
};

// Feedback sent by a user.
struct FeedbackEntry {
  qint64 id = 0;
  QString category = QStringLiteral("other");
  QString subject;
  QString message;
  QString status = QStringLiteral("new");
  std::optional<qint64> rating;
  QString createdAt;
  std::optional<UserProfile> user;

  static FeedbackEntry fromJson(const JsonObject &json);
  bool operator==(const FeedbackEntry &) const = default;
};

// A request to delete an account.
struct AccountDeletionRequestEntry {
  qint64 id = 0;
  QString status = QStringLiteral("pending");
  std::optional<QString> reason;
  QString requestedAt;
  std::optional<QString> scheduledDeletionAt;
  std::optional<QString> reviewNote;
  std::optional<UserProfile> user;

  static AccountDeletionRequestEntry fromJson(const JsonObject &json);
  bool isPending() const { return status == QLatin1StringView("pending"); }
  bool operator==(const AccountDeletionRequestEntry &) const = default;
};

// One line of the administration audit log.
struct AuditEntry {
  QString action;
  std::optional<qint64> userId;
  std::optional<UserProfile> user;
  std::optional<QString> auditableType;
  std::optional<qint64> auditableId;
  std::optional<QString> ipAddress;
  std::optional<QString> userAgent;
  JsonObject metadata;
  std::optional<QString> createdAt;

  static AuditEntry fromJson(const JsonObject &json);
  bool operator==(const AuditEntry &) const = default;
};

// The load or vehicle posting of a report, every value held as display text.
struct ReportPostEvidence {
  std::optional<QString> referenceNumber;
  std::optional<QString> origin;
  std::optional<QString> destination;
  std::optional<QString> truckType;
  std::optional<QString> currentCity;
  std::optional<QString> destinationPreference;
  std::optional<QString> equipmentType;
  std::optional<QString> status;
  std::optional<QString> company;
  std::optional<QString> rate;
  std::optional<QString> currency;
  std::optional<QString> weight;
  std::optional<QString> capacity;
  std::optional<QString> pickupAt;
  std::optional<QString> expiresAt;
  std::optional<UserProfile> postedBy;

  static ReportPostEvidence fromJson(const JsonObject &json);
  // None reads as none.
  static std::optional<ReportPostEvidence> fromJson(const std::optional<JsonObject> &json);
  QString title() const;
  bool operator==(const ReportPostEvidence &) const = default;
};

// A recent message of a reported conversation.
struct ReportMessageEvidence {
  std::optional<QString> senderName;
  std::optional<QString> senderCompany;
  std::optional<QString> messageType;
  std::optional<QString> body;
  std::optional<QString> attachmentName;
  std::optional<QString> attachmentMime;
  std::optional<qint64> attachmentSize;
  std::optional<QString> attachmentUrl;
  std::optional<QString> createdAt;

  static ReportMessageEvidence fromJson(const JsonObject &json);
  QString preview() const;
  bool operator==(const ReportMessageEvidence &) const = default;
};

// The evidence of a report: participants, recent messages and the posting concerned.
struct ReportEvidence {
  QList<UserProfile> participants;
  QList<ReportMessageEvidence> recentMessages;
  std::optional<ReportPostEvidence> load;
  std::optional<ReportPostEvidence> vehicle;

  static ReportEvidence fromJson(const JsonObject &json);
  // None reads as the empty evidence.
  static ReportEvidence fromJson(const std::optional<JsonObject> &json);
  static const ReportEvidence &empty();
  bool operator==(const ReportEvidence &) const = default;
};

// A user report for the administrators.
struct AdminReport {
  qint64 id = 0;
  QString reason;
  std::optional<QString> details;
  QString status = QStringLiteral("pending");
  std::optional<UserProfile> reporter;
  std::optional<UserProfile> reportedUser;
  std::optional<UserProfile> reviewer;
  std::optional<qint64> chatRoomId;
  std::optional<QString> loadReferenceNumber;
  std::optional<QString> vehicleTruckType;
  std::optional<QString> reviewedAt;
  std::optional<QString> createdAt;
  ReportEvidence evidence;

  static AdminReport fromJson(const JsonObject &json);
  QString subjectLabel() const;
  bool operator==(const AdminReport &) const = default;
};
