// Feeds arbitrary bytes through the JSON reader into every record reader. Any failure other
// than our own reading errors, and any crash or hang, is a finding.
#include "core/records/chat_receipts.h"
#include "core/net/json.h"
#include "core/records/json_read.h"
#include "core/records/account_records.h"
#include "core/records/chat_records.h"
#include "core/records/exchange_records.h"
#include "core/records/support_records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <typename T>
void tryRead(const JsonObject &object) {
  try {
    const T record = T::fromJson(object);
    (void)record;
  } catch (const RecordFormatException &) {
  }
}

void readEverything(const JsonObject &object) {
  tryRead<UserProfile>(object);
  tryRead<CompanyDocument>(object);
  tryRead<CompanyMember>(object);
  tryRead<CompanyInvitation>(object);
  tryRead<DeviceSession>(object);
  tryRead<ActivityItem>(object);
  try {
    Company::fromJson(object);
  } catch (const RecordFormatException &) {
  }
  tryRead<FreightLoad>(object);
  tryRead<VehiclePost>(object);
  tryRead<EquipmentOption>(object);
  tryRead<LocationOption>(object);
  tryRead<SavedLoadFilter>(object);
  tryRead<AdvertisementBanner>(object);
  tryRead<ChatMessage>(object);
  tryRead<ChatDraft>(object);
  tryRead<ChatReference>(object);
  tryRead<ChatLocation>(object);
  tryRead<ChatLinkPreview>(object);
  tryRead<MessageReaction>(object);
  tryRead<SupportTicket>(object);
  tryRead<SupportMessage>(object);
  tryRead<FeedbackEntry>(object);
  tryRead<AccountDeletionRequestEntry>(object);
  tryRead<AuditEntry>(object);
  tryRead<AdminReport>(object);
  try {
    ReportEvidence::fromJson(object);
    ReportPostEvidence::fromJson(object).title();
    ReportMessageEvidence::fromJson(object).preview();
  } catch (const RecordFormatException &) {
  }
  try {
    const ChatRoom room = ChatRoom::fromJson(object);
    // Every message as the user's own, read up to the largest identifier.
    applyMessageReceiptToChats({room}, MessageReceipt{.chatRoomId = room.id,
                                                      .userId = 1,
                                                      .lastMessageId = std::numeric_limits<qint64>::max(),
                                                      .isRead = true,
                                                      .at = QStringLiteral("t"),
                                                      .readerId = 2});
  } catch (const RecordFormatException &) {
  }
}

}  // namespace

// The value as CBOR, or the error text: what must agree between the fast reader and the
// reference reader.
template <typename F>
QByteArray outcomeOf(F &&parse) {
  try {
    return parse().toCbor();
  } catch (const JsonFormatException &error) {
    return "error: " + error.message().toUtf8();
  }
}

// The reader's member lookups against the map's own.
void compareLookups(const JsonObject &object) {
  const json_read::Reader reader(object);
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    const QByteArray name = it.key().toString().toLatin1();
    const QLatin1StringView key(name);
    if (!(reader.value(key) == object.value(key)) || reader.value(key).type() != object.value(key).type()) abort();
  }
  const QLatin1StringView absent(
      "\x01"
      "absent");
  if (!(reader.value(absent) == object.value(absent))) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
  const QString text = QString::fromUtf8(bytes);
  const QByteArray reference = outcomeOf([&] { return parseJsonReference(text); });
  if (outcomeOf([&] { return parseJson(bytes); }) != reference) abort();
  if (outcomeOf([&] { return parseJson(QStringView(text)); }) != reference) abort();

  JsonValue value;
  try {
    value = parseJson(bytes);
  } catch (const JsonFormatException &) {
    return 0;
  }
  if (!value.isMap()) return 0;
  const JsonObject object = value.toMap();
  compareLookups(object);
  readEverything(object);
  // A list answer: every item of "data" as a record, as the list readers do.
  const JsonValue items = object.value(QLatin1StringView("data"));
  if (items.isArray())
    for (const JsonValue &item : items.toArray())
      if (item.isMap()) {
        compareLookups(item.toMap());
        readEverything(item.toMap());
      }
  return 0;
}
