/*
 * Turns a JSON object into a notification without rejecting it over a member's type; copies and
 * the sender's picture address derive from that record.
 */
#include "core/records/inbox_records.h"

#include "core/records/json_read.h"

using json_read::Reader;
using L1 = QLatin1StringView;

AppNotification AppNotification::fromJson(const JsonObject &json) {
  const Reader r(json);
  // Read raw because strictObject would throw on a list or text, which here becomes an empty
  // object.
  const JsonValue data = r.value(L1("data"));
  return AppNotification{
      .id = r.text(L1("id")),
      .category = r.text(L1("category"), QStringLiteral("general")),
      .title = r.text(L1("title")),
      .body = r.text(L1("body")),
      .data = data.isMap() ? data.toMap() : JsonObject{},
      .deepLink = r.textOrNone(L1("deep_link")),
      .readAt = r.textOrNone(L1("read_at")),
      .createdAt = r.text(L1("created_at")),
  };
}

// Passing none makes the copy unread again.
AppNotification AppNotification::copyWith(std::optional<QString> nextReadAt) const {
  AppNotification copy = *this;
  copy.readAt = std::move(nextReadAt);
  return copy;
}

std::optional<QString> AppNotification::senderAvatarUrl() const {
  const JsonValue value = data.value(L1("sender_avatar_url"));
  // Empty text is not absent, so it returns as an empty string.
  if (json_read::isAbsent(value)) return std::nullopt;
  return json_read::textForm(value);
}
