// Feeds arbitrary bytes through the JSON reader into every record reader. Any failure other
// than our own reading errors, and any crash or hang, is a finding.
#include "core/net/json.h"
#include "core/records/account_records.h"
#include "core/records/chat_receipts.h"
#include "core/records/chat_records.h"
#include "core/records/exchange_records.h"
#include "core/records/json_read.h"
#include "core/records/support_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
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

// Our value against Qt's own reader of the same bytes: equal, except that Qt folds a decimal
// with an integral value into an integer (45.0 into 45), and that Qt takes what we refuse on
// purpose (lone surrogate escapes, nesting beyond our limit, out-of-range numbers).
bool sameAsQt(const QJsonValue &qt, const JsonValue &ours) {
  if (ours.isDouble() || ours.isInteger()) {
    if (!qt.isDouble()) return false;
    const double d = ours.isInteger() ? double(ours.toInteger()) : ours.toDouble();
    return d == qt.toDouble() || (std::isinf(d) && qt.toDouble() == 0) || (std::isnan(d) && std::isnan(qt.toDouble()));
  }
  if (ours.isArray()) {
    const JsonArray items = ours.toArray();
    if (!qt.isArray() || qt.toArray().size() != items.size()) return false;
    for (qsizetype i = 0; i < items.size(); ++i)
      if (!sameAsQt(qt.toArray().at(i), items.at(i))) return false;
    return true;
  }
  if (ours.isMap()) {
    const JsonObject object = ours.toMap();
    if (!qt.isObject() || qt.toObject().size() != object.size()) return false;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
      if (!sameAsQt(qt.toObject().value(it.key().toString()), it.value())) return false;
    return true;
  }
  return ours.toJsonValue() == qt;
}

void compareWithQt(const QByteArray &bytes, const JsonValue &ours) {
  // Qt's reader drops U+FEFF inside texts; ours keeps every character.
  if (bytes.contains("\xEF\xBB\xBF")) return;
  QJsonParseError error;
  const QJsonDocument qt = QJsonDocument::fromJson("[" + bytes + "]", &error);
  if (error.error != QJsonParseError::NoError) {
    // Qt's reader refuses deep nesting and numbers beyond the range of a double (which we read
    // as infinities); everything else we read, it must read too.
    if (error.error != QJsonParseError::DeepNesting && error.error != QJsonParseError::IllegalNumber) abort();
    return;
  }
  if (qt.array().size() != 1 || !sameAsQt(qt.array().at(0), ours)) abort();
}

// The reader's member lookups against the map's own.
void compareLookups(const JsonObject &object) {
  const json_read::Reader reader(object);
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    // Records look members up by Latin-1 names only; other names cannot be spelt as one.
    const QString text = it.key().toString();
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xff; })) continue;
    const QByteArray name = text.toLatin1();
    const QLatin1StringView key(name);
    if (!(reader.value(key) == object.value(key)) || reader.value(key).type() != object.value(key).type()) {
      fprintf(stderr, "lookup of \"%s\" differs: %s / %s\n", name.constData(),
              reader.value(key).toDiagnosticNotation().toUtf8().constData(),
              object.value(key).toDiagnosticNotation().toUtf8().constData());
      abort();
    }
  }
  const QLatin1StringView absent(
      "\x01"
      "absent");
  if (!(reader.value(absent) == object.value(absent))) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
  JsonValue value;
  try {
    value = parseJson(bytes);
  } catch (const JsonFormatException &) {
    return 0;
  }
  compareWithQt(bytes, value);
  // Valid UTF-8 read as text reads alike.
  if (parseJson(QStringView(QString::fromUtf8(bytes))).toCbor() != value.toCbor()) abort();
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
