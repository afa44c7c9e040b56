/*
 * Writes the brackets and commas of objects and arrays itself, calling itself for each member or
 * item, and leaves names and plain values to toJsonText.
 */
#include "core/net/ordered_json.h"

QByteArray toOrderedJsonText(const JsonValue &value) {
  if (value.isMap()) {
    const JsonObject map = value.toMap();
    QByteArray out("{");
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
      if (out.size() > 1) out += ',';
      // A key that is not text is named by its JSON text.
      const QString name = it.key().isString() ? it.key().toString() : QString::fromUtf8(toJsonText(it.key()));
      out += toJsonText(JsonValue(name));
      out += ':';
      out += toOrderedJsonText(it.value());
    }
    return out + '}';
  }
  if (value.isArray()) {
    QByteArray out("[");
    for (const JsonValue &item : value.toArray()) {
      if (out.size() > 1) out += ',';
      out += toOrderedJsonText(item);
    }
    return out + ']';
  }
  return toJsonText(value);
}
