// JSON values as the back end sends them. Qt's own JSON reader folds 45.0 into 45; records
// must tell them apart (a decimal where an integer is required fails the record), so answers
// are read by simdjson into CBOR values, which keep integers and decimals apart.
#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonObject>
#include <QStringView>

using JsonValue = QCborValue;
using JsonObject = QCborMap;
using JsonArray = QCborArray;

// Parses JSON text. Integers written without fraction or exponent become integers (or
// doubles beyond the signed 64-bit range); every other number stays a double. A repeated
// member name keeps its first place and its last value. Invalid UTF-8, lone surrogate escapes
// and nesting deeper than 512 levels are refused. Throws JsonFormatException.
JsonValue parseJson(QStringView text);
JsonValue parseJson(const QByteArray &utf8);
// As parseJson; when the value is an object whose member `member` is a non-empty text, that member
// holds the value its text reads as (a realtime frame's "data" is JSON sent as a text). The text
// is read from the frame's own bytes, never turned into a string of its own, so a frame carrying a
// megabyte costs one reading of it. Throws JsonFormatException when that text is no JSON either.
JsonValue parseJson(QStringView text, QLatin1StringView member);
// As parseJson, and the result must be an object.
JsonObject parseJsonObject(QStringView text);
JsonObject parseJsonObject(const QByteArray &utf8);

// Conversions for building request bodies and for tests.
JsonObject toJsonObject(const QJsonObject &object);
QJsonObject toQJsonObject(const JsonObject &object);
QByteArray toJsonText(const JsonValue &value);
