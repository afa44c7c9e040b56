// Helpers of the record tests: JSON text to an object, and which member made a record fail.
#pragma once

#include "core/net/json.h"
#include "core/records/json_read.h"

#include <QString>

inline JsonObject json(const QString &text) { return parseJsonObject(text); }

// Reads `text` with `fromJson` and returns the failing member, or an empty text on success.
template <typename F>
QString failingMember(F fromJson, const QString &text) {
  try {
    fromJson(json(text));
    return {};
  } catch (const RecordFormatException &error) {
    return error.member();
  }
}

template <typename T>
QString failingMember(const QString &text) {
  return failingMember([](const JsonObject &object) { return T::fromJson(object); }, text);
}
