// The readers every operation of the application state shares: list answers whose bad items
// are logged and skipped, paging members, single records, and the merge of two lists by
// identifier.
#pragma once

#include "core/errors.h"
#include "core/net/json.h"
#include "core/net/json_document.h"
#include "core/records/json_read.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QString>
#include <exception>
#include <vector>

// A map stays as it is; anything else (none, a list, a text) reads as an empty map.
JsonObject jsonMap(const JsonValue &value);

// The record object of a single-record answer: its "data" member when present, else the whole
// answer. Throws JsonFormatException when that is not an object.
JsonObject recordObject(const JsonObject &answer);

// An answer's "data" member as a map (see jsonMap) when it has one, else the whole answer.
JsonObject dataOrWhole(const JsonObject &answer);

// A paging member of "meta" read through its text form as a whole number, or the fallback.
qint64 metaInt(const JsonObject &answer, const QString &key, qint64 fallback);

namespace list_reading_detail {
void logNotAList(const QString &label);
void logBadItem(const QString &label, const QString &error);
}  // namespace list_reading_detail

// The records of a list answer's "data", in the answer's order. An item that is not an object
// or that its reader refuses is logged and skipped; the list never fails as a whole.
template <typename FromJson>
auto parseList(const JsonObject &answer, FromJson fromJson, const QString &label)
    -> QList<std::decay_t<decltype(fromJson(JsonObject{}))>> {
  using T = std::decay_t<decltype(fromJson(JsonObject{}))>;
  QList<T> out;
  const JsonValue data = answer.value(QLatin1StringView("data"));
  if (!data.isArray()) {
    list_reading_detail::logNotAList(label);
    return out;
  }
  const JsonArray items = data.toArray();
  out.reserve(items.size());
  for (const JsonValue &item : items) {
    if (!item.isMap()) {
      list_reading_detail::logBadItem(label, QStringLiteral("item is not an object"));
      continue;
    }
    try {
      out.append(fromJson(item.toMap()));
    } catch (const std::exception &error) {
      list_reading_detail::logBadItem(label, errorText(error));
    }
  }
  return out;
}

// As parseList, reading the records straight from a parsed answer with `fromReader` (a
// json_read::Reader to a record), so that no map form is made.
template <typename T, typename FromReader>
QList<T> parseList(const JsonDocument &answer, FromReader fromReader, const QString &label) {
  QList<T> out;
  const json_read::Reader reader(answer);
  const QLatin1StringView data("data");
  const bool isList = reader.forEachItem(data, [&](qsizetype, const json_read::Reader *item) {
    if (!item) {
      list_reading_detail::logBadItem(label, QStringLiteral("item is not an object"));
      return;
    }
    try {
      out.append(fromReader(*item));
    } catch (const std::exception &error) {
      list_reading_detail::logBadItem(label, errorText(error));
    }
  });
  if (!isList) list_reading_detail::logNotAList(label);
  return out;
}

// One page of a paged list answer, read straight from the parsed answer: its records (as
// parseList) and the paging members of "meta" as far as the server gives them.
template <typename T>
struct ListPage {
  QList<T> items;
  std::optional<qint64> total;
  std::optional<qint64> currentPage;
  std::optional<qint64> lastPage;
};
template <typename T>
ListPage<T> readListPage(const JsonDocument &answer, const QString &label) {
  ListPage<T> page{.items = parseList<T>(answer, &json_read::readRecord<T>, label)};
  json_read::Reader(answer).visitObjectMember(QLatin1StringView("meta"), [&](const json_read::Reader &meta) {
    page.total = meta.optionalInteger(QLatin1StringView("total"));
    page.currentPage = meta.optionalInteger(QLatin1StringView("current_page"));
    page.lastPage = meta.optionalInteger(QLatin1StringView("last_page"));
  });
  return page;
}

// The record of a single-record answer read straight from the parsed answer: from its "data"
// member when present, else from the whole answer (as recordObject). Throws
// JsonFormatException when "data" is present but not an object.
template <typename T>
T readRecordAnswer(const JsonDocument &answer) {
  const json_read::Reader reader(answer);
  std::optional<T> out;
  const QLatin1StringView data("data");
  if (reader.visitObjectMember(data, [&](const json_read::Reader &inner) { out = json_read::readRecord<T>(inner); }))
    return std::move(*out);
  if (!reader.value(data).isUndefined())
    throw JsonFormatException(QStringLiteral("The server's answer could not be read: expected an object"));
  return json_read::readRecord<T>(reader);
}

// Existing records in their order with incoming ones replacing those of the same identifier
// in place, then the new ones in incoming order. Linear in both lengths.
template <typename T, typename IdOf>
QList<T> mergeById(const QList<T> &existing, const QList<T> &incoming, IdOf idOf) {
  using Id = std::decay_t<decltype(idOf(std::declval<const T &>()))>;
  QHash<Id, qsizetype> position;
  std::vector<const T *> places;
  places.reserve(size_t(existing.size() + incoming.size()));
  const auto put = [&](const T &record) {
    const Id id = idOf(record);
    const auto found = position.constFind(id);
    if (found != position.constEnd()) {
      places[size_t(*found)] = &record;
    } else {
      position.insert(id, qsizetype(places.size()));
      places.push_back(&record);
    }
  };
  for (const T &record : existing) put(record);
  for (const T &record : incoming) put(record);
  QList<T> out;
  out.reserve(qsizetype(places.size()));
  for (const T *record : places) out.append(*record);
  return out;
}
