// Feeds arbitrary bytes through the JSON reader into every record reader. Any failure other
// than our own reading errors, and any crash or hang, is a finding.
#include "core/net/json.h"
#include "core/net/json_document.h"
#include "core/records/account_records.h"
#include "core/records/chat_receipts.h"
#include "core/records/chat_records.h"
#include "core/records/exchange_records.h"
#include "core/records/json_read.h"
#include "core/records/record_readers.h"
#include "core/records/support_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using json_read::Reader;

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

// A record read straight from the parsed document against the same record read from the map
// form: the same record, or the same failure.
template <typename T>
void compareForms(const Reader &document, const JsonObject &map) {
  std::optional<T> fromDocument, fromMap;
  QString documentError, mapError;
  try {
    fromDocument = json_read::readRecord<T>(document);
  } catch (const RecordFormatException &error) {
    documentError = error.message();
  }
  try {
    fromMap = T::fromJson(map);
  } catch (const RecordFormatException &error) {
    mapError = error.message();
  }
  if (documentError != mapError) {
    fprintf(stderr, "record failures differ: %s / %s\n", qPrintable(documentError), qPrintable(mapError));
    abort();
  }
  if constexpr (requires(const T &a) { a == a; }) {
    if (fromDocument.has_value() != fromMap.has_value() || (fromDocument && !(*fromDocument == *fromMap))) abort();
  } else {
    // Records without an equality: the same identifier at least.
    if (fromDocument && fromDocument->id != fromMap->id) abort();
  }
}

void compareEveryForm(const Reader &document, const JsonObject &map) {
  compareForms<UserProfile>(document, map);
  compareForms<Company>(document, map);
  compareForms<CompanyDocument>(document, map);
  compareForms<CompanyMember>(document, map);
  compareForms<CompanyInvitation>(document, map);
  compareForms<DeviceSession>(document, map);
  compareForms<ActivityItem>(document, map);
  compareForms<FreightLoad>(document, map);
  compareForms<VehiclePost>(document, map);
  compareForms<EquipmentOption>(document, map);
  compareForms<LocationOption>(document, map);
  compareForms<SavedLoadFilter>(document, map);
  compareForms<AdvertisementBanner>(document, map);
  compareForms<ChatMessage>(document, map);
  compareForms<ChatDraft>(document, map);
  compareForms<ChatReference>(document, map);
  compareForms<ChatLocation>(document, map);
  compareForms<ChatLinkPreview>(document, map);
  compareForms<MessageReaction>(document, map);
  compareForms<ChatRoom>(document, map);
}

// The parsed document fails exactly where the map form fails, and otherwise holds the same map.
void compareDocument(const QByteArray &bytes, const JsonValue *value, const QString &mapError) {
  try {
    const JsonDocument document = JsonDocument::parseObject(bytes);
    if (!value || !value->isMap() || JsonValue(document.toObject()).toCbor() != value->toCbor()) abort();
    const JsonObject map = value->toMap();
    compareEveryForm(Reader(document), map);
    // A list answer: every item of "data" both ways.
    try {
      Reader(document).lenientList<int>(QLatin1StringView("data"), [&](const Reader &item) {
        compareEveryForm(item, item.object());
        return 0;
      });
    } catch (const RecordFormatException &) {
      // "data" is not a list.
    }
  } catch (const JsonFormatException &error) {
    if (value && value->isMap()) abort();
    if (!value && error.message() != mapError) abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
  JsonValue value;
  try {
    value = parseJson(bytes);
  } catch (const JsonFormatException &error) {
    compareDocument(bytes, nullptr, error.message());
    return 0;
  }
  compareDocument(bytes, &value, {});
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
