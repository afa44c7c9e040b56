/*
 * Turns JSON objects from the API into account records. Each fromJson that takes an object wraps
 * it in a Reader and calls the readRecord specialization for its type, which fills the struct
 * field by field. Nested records take the same route: a user reads its company, a company its
 * documents, and a member its user through userOrNull. The fallback values here repeat the member
 * defaults in the header, so both places must change together or an empty object no longer equals
 * a default-built record.
 */
#include "core/records/account_records.h"

#include "core/records/record_readers.h"

using json_read::Reader;
using L1 = QLatin1StringView;

// An explicit specialization has to be declared before the first use that would instantiate it,
// which is why documents come before companies and companies before users. The designated
// initializers must also follow the order of the struct's members.
template <>
CompanyDocument json_read::readRecord<CompanyDocument>(const Reader &r) {
  return CompanyDocument{
      .id = r.integer(L1("id")),
      .documentType = r.text(L1("document_type"), QStringLiteral("Document")),
      .status = r.text(L1("status"), QStringLiteral("pending")),
      .createdAt = r.textOrNone(L1("created_at")),
      .version = r.integerFromText(L1("version"), 1),
      .originalName = r.textOrNone(L1("original_name")),
      .mimeType = r.textOrNone(L1("mime_type")),
      .sizeBytes = r.optionalInteger(L1("size_bytes")),
      .expiresAt = r.textOrNone(L1("expires_at")),
      .expiryStatus = r.textOrNone(L1("expiry_status")),
      .rejectionReason = r.textOrNone(L1("rejection_reason")),
      .reviewedAt = r.textOrNone(L1("reviewed_at")),
      .downloadUrl = r.textOrNone(L1("download_url")),
  };
}

// The CompanyDocument specialization is passed as the reader for the list entries, so a new
// document field needs no change here. Fleet size and years in business stay optional, which keeps
// an unknown number apart from 0.
template <>
Company json_read::readRecord<Company>(const Reader &r) {
  return Company{
      .id = r.integer(L1("id")),
      .companyName = r.strictText(L1("company_name"), QStringLiteral("Unknown company")),
      .country = r.strictText(L1("country")),
      .city = r.strictText(L1("city")),
      .verificationLevel = r.strictText(L1("verification_level"), QStringLiteral("bronze")),
      .verificationStatus = r.strictText(L1("verification_status"), QStringLiteral("pending")),
      .phone = r.strictTextOrNone(L1("phone")),
      .email = r.strictTextOrNone(L1("email")),
      .website = r.strictTextOrNone(L1("website")),
      .vatNumber = r.strictTextOrNone(L1("vat_number")),
      .eoriNumber = r.strictTextOrNone(L1("eori_number")),
      .address = r.strictTextOrNone(L1("address")),
      .fleetSize = r.optionalInteger(L1("fleet_size")),
      .yearsInBusiness = r.optionalInteger(L1("years_in_business")),
      .profilePictureUrl = r.textOrNone(L1("profile_picture_url")),
      .coverPictureUrl = r.textOrNone(L1("cover_picture_url")),
      .about = r.textOrNone(L1("about")),
      .documents = r.strictList<CompanyDocument>(L1("documents"), &json_read::readRecord<CompanyDocument>),
  };
}

// value_or yields a plain JsonObject, so this picks the other overload and does not call itself.
Company Company::fromJson(const std::optional<JsonObject> &json) { return fromJson(json.value_or(JsonObject())); }

// When strictRecord yields no company, value_or puts in Company() with id 0, so callers can read
// company fields without a presence check.
template <>
UserProfile json_read::readRecord<UserProfile>(const Reader &r) {
  return UserProfile{
      .id = r.integer(L1("id")),
      .name = r.strictText(L1("name")),
      .email = r.strictText(L1("email")),
      .phone = r.strictTextOrNone(L1("phone")),
      .userType = r.strictText(L1("user_type")),
      .adminRole = r.textOrNone(L1("admin_role")),
      .companyRole = r.textOrNone(L1("company_role")),
      .companyRoleLabel = r.textOrNone(L1("company_role_label")),
      .companyPermissions = r.textList(L1("company_permissions")),
      .company = r.strictRecord(L1("company"), &json_read::readRecord<Company>).value_or(Company()),
      .bannedUntil = r.textOrNone(L1("banned_until")),
      .twoFactorEnabled = r.flag(L1("two_factor_enabled")),
      .mustResetPassword = r.flag(L1("must_reset_password")),
  };
}

// Changes only the copy. The new company is taken by value, so a caller can move it in.
UserProfile UserProfile::withCompany(Company newCompany) const {
  UserProfile copy = *this;
  copy.company = std::move(newCompany);
  return copy;
}

// The user goes through userOrNull, so a member whose user is an empty object is still read, with
// its userId but no user.
template <>
CompanyMember json_read::readRecord<CompanyMember>(const Reader &r) {
  r.integer(L1("id"));  // not kept, but a non-integer identifier still fails the member
  return CompanyMember{
      .userId = r.integer(L1("user_id")),
      .role = r.text(L1("role"), QStringLiteral("dispatcher")),
      .roleLabel = r.textOrNone(L1("role_label")),
      .user = json_read::nested(QStringLiteral("user"), [&] { return userOrNull(r.value(L1("user"))); }),
      .lastActiveAt = r.textOrNone(L1("last_active_at")),
  };
}

// An invitation without a role falls back to "dispatcher", the same value CompanyMember uses, so
// the two agree.
template <>
CompanyInvitation json_read::readRecord<CompanyInvitation>(const Reader &r) {
  return CompanyInvitation{
      .id = r.integer(L1("id")),
      .companyName = r.textOrNone(L1("company_name")),
      .phone = r.text(L1("phone")),
      .name = r.textOrNone(L1("name")),
      .role = r.text(L1("role"), QStringLiteral("dispatcher")),
      .roleLabel = r.textOrNone(L1("role_label")),
      .expiresAt = r.textOrNone(L1("expires_at")),
  };
}

// The id is read as text, unlike the integer ids elsewhere in these records, because one such as
// "a1b2" has no integer form.
template <>
DeviceSession json_read::readRecord<DeviceSession>(const Reader &r) {
  return DeviceSession{
      .id = r.text(L1("id")),
      .deviceName = r.text(L1("device_name"), QStringLiteral("Unknown device")),
      .isCurrent = r.flag(L1("is_current")),
      .platform = r.textOrNone(L1("platform")),
      .ipAddress = r.textOrNone(L1("ip_address")),
      .country = r.textOrNone(L1("country")),
      .city = r.textOrNone(L1("city")),
  };
}

// The time is kept as text; nothing here parses it, so a malformed date does not show up until
// something uses it as one.
template <>
ActivityItem json_read::readRecord<ActivityItem>(const Reader &r) {
  r.integer(L1("id"));  // not kept, but a non-integer identifier still fails the entry
  return ActivityItem{
      .action = r.text(L1("action")),
      .createdAt = r.text(L1("created_at")),
      .device = r.text(L1("device"), QStringLiteral("Unknown device")),
      .ipAddress = r.textOrNone(L1("ip_address")),
      .location = r.textOrNone(L1("location")),
  };
}

std::optional<UserProfile> userOrNull(const JsonValue &value) {
  const std::optional<JsonObject> object = json_read::mapOrNull(value);
  // An empty object counts as no user; without this test it would become a profile with id 0 and
  // empty names that looks present to has_value().
  if (!object || object->isEmpty()) return std::nullopt;
  return UserProfile::fromJson(*object);
}

// The temporary Reader lives until the return statement ends, long enough for readRecord to take
// it by reference.
ActivityItem ActivityItem::fromJson(const JsonObject &json) {
  return json_read::readRecord<ActivityItem>(Reader(json));
}

Company Company::fromJson(const JsonObject &json) { return json_read::readRecord<Company>(Reader(json)); }

CompanyDocument CompanyDocument::fromJson(const JsonObject &json) {
  return json_read::readRecord<CompanyDocument>(Reader(json));
}

CompanyInvitation CompanyInvitation::fromJson(const JsonObject &json) {
  return json_read::readRecord<CompanyInvitation>(Reader(json));
}

CompanyMember CompanyMember::fromJson(const JsonObject &json) {
  return json_read::readRecord<CompanyMember>(Reader(json));
}

DeviceSession DeviceSession::fromJson(const JsonObject &json) {
  return json_read::readRecord<DeviceSession>(Reader(json));
}

// One call reads the whole tree, the user with its company and that company's documents.
UserProfile UserProfile::fromJson(const JsonObject &json) { return json_read::readRecord<UserProfile>(Reader(json)); }
