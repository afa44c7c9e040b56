// The account side of the data model: users, their companies and company documents, company
// members and invitations, device sessions and the activity log. Immutable values read from
// the API's JSON by the shared reading rules (core/json_read.h); a default-built record equals
// the record read from an empty object.
#pragma once

#include "core/net/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// An uploaded verification document of a company.
struct CompanyDocument {
  qint64 id = 0;
  QString documentType = QStringLiteral("Document");
  QString status = QStringLiteral("pending");
  std::optional<QString> createdAt;
  qint64 version = 1;
  std::optional<QString> originalName;
  std::optional<QString> mimeType;
  std::optional<qint64> sizeBytes;
  std::optional<QString> expiresAt;
  std::optional<QString> expiryStatus;
  std::optional<QString> rejectionReason;
  std::optional<QString> reviewedAt;
  std::optional<QString> downloadUrl;

  static CompanyDocument fromJson(const JsonObject &json);
  bool operator==(const CompanyDocument &) const = default;
};

// A company profile. A user without a company holds the empty company (id 0, "Unknown
// company"); readers test the identifier, never the presence.
struct Company {
  qint64 id = 0;
  QString companyName = QStringLiteral("Unknown company");
  QString country;
  QString city;
  QString verificationLevel = QStringLiteral("bronze");
  QString verificationStatus = QStringLiteral("pending");
  std::optional<QString> phone;
  std::optional<QString> email;
  std::optional<QString> website;
  std::optional<QString> vatNumber;
  std::optional<QString> eoriNumber;
  std::optional<QString> address;
  std::optional<qint64> fleetSize;
  std::optional<qint64> yearsInBusiness;
  std::optional<QString> profilePictureUrl;
  std::optional<QString> coverPictureUrl;
  std::optional<QString> about;
  QList<CompanyDocument> documents;

  static Company fromJson(const JsonObject &json);
  // None reads as an empty object.
  static Company fromJson(const std::optional<JsonObject> &json);
  bool operator==(const Company &) const = default;
};

// A user: the signed-in one or any user another record refers to.
struct UserProfile {
  qint64 id = 0;
  QString name;
  QString email;
  std::optional<QString> phone;
  QString userType;
  std::optional<QString> adminRole;
  std::optional<QString> companyRole;
  std::optional<QString> companyRoleLabel;
  QStringList companyPermissions;
  Company company;
  std::optional<QString> bannedUntil;
  bool twoFactorEnabled = false;
  bool mustResetPassword = false;

  static UserProfile fromJson(const JsonObject &json);
  // Exact, case-sensitive match against the permissions the server sent.
  bool canCompany(const QString &permission) const { return companyPermissions.contains(permission); }
  // A ban time in the past still counts until the server stops sending it.
  bool isBanned() const { return bannedUntil.has_value() && !bannedUntil->isEmpty(); }
  // An administrator of the marketplace, to whom the console is offered.
  bool isAdministrator() const { return userType == QLatin1String("admin"); }
  UserProfile withCompany(Company newCompany) const;
  bool operator==(const UserProfile &) const = default;
};

// One member of a company's team.
struct CompanyMember {
  qint64 userId = 0;
  QString role = QStringLiteral("dispatcher");
  std::optional<QString> roleLabel;
  std::optional<UserProfile> user;
  std::optional<QString> lastActiveAt;

  static CompanyMember fromJson(const JsonObject &json);
  bool operator==(const CompanyMember &) const = default;
};

// An open invitation to join a company.
struct CompanyInvitation {
  qint64 id = 0;
  std::optional<QString> companyName;
  QString phone;
  std::optional<QString> name;
  QString role = QStringLiteral("dispatcher");
  std::optional<QString> roleLabel;
  std::optional<QString> expiresAt;

  static CompanyInvitation fromJson(const JsonObject &json);
  bool operator==(const CompanyInvitation &) const = default;
};

// A signed-in device of the user. The identifier is text, used verbatim in the revoke path.
struct DeviceSession {
  QString id;
  QString deviceName = QStringLiteral("Unknown device");
  bool isCurrent = false;
  std::optional<QString> platform;
  std::optional<QString> ipAddress;
  std::optional<QString> country;
  std::optional<QString> city;

  static DeviceSession fromJson(const JsonObject &json);
  bool operator==(const DeviceSession &) const = default;
};

// One entry of the account's activity log.
struct ActivityItem {
  QString action;
  QString createdAt;
  QString device = QStringLiteral("Unknown device");
  std::optional<QString> ipAddress;
  std::optional<QString> location;

  static ActivityItem fromJson(const JsonObject &json);
  bool operator==(const ActivityItem &) const = default;
};

// A user that another record refers to: none unless the value is a non-empty object.
// Throws as UserProfile::fromJson does.
std::optional<UserProfile> userOrNull(const JsonValue &value);
