/*
 * Turns the load board's filter values into a compact map for saving and turns such a map back
 * into filter values. Saving leaves out blank fields and the default sort, and applying reads an
 * absent key as blank or as "newest", so the two directions match. Reading accepts several value
 * types for one field, because a saved text may come back as a number or a flag.
 */
#include "features/exchange/saved_load_filters.h"

#include "features/exchange/post_card_format.h"

#include <QCborValue>
#include <QJsonDocument>

namespace {

// The text form of a saved value, as the server may have stored it: texts as they are,
// numbers and flags written out, nothing for null.
QString textOf(const QCborValue &value) {
  if (value.isString()) return value.toString();
  if (value.isInteger()) return QString::number(value.toInteger());
  if (value.isDouble()) {
    // `cardNumberText` can answer with the cards' dash, which must not end up as text in a filter
    // field.
    const QString text = cardNumberText(value.toDouble());
    return text == QStringLiteral("-") ? QString() : text;
  }
  if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.isNull() || value.isUndefined()) return {};
  return QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
}

// Accepts true, 1, 1.0, "1" and "true"; other numbers and spellings, such as 2 or "TRUE", count as
// not set.
bool isTrueFlag(const QCborValue &value) {
  if (value.isTrue()) return true;
  if (value.isInteger()) return value.toInteger() == 1;
  if (value.isDouble()) return value.toDouble() == 1.0;
  if (value.isString()) return value.toString() == QStringLiteral("1") || value.toString() == QStringLiteral("true");
  return false;
}

}  // namespace

QJsonObject currentLoadFilters(const BoardFilterValues &v) {
  QJsonObject out;
  const auto text = [&](const char *key, const QString &value) {
    if (!value.trimmed().isEmpty()) out.insert(QLatin1String(key), value.trimmed());
  };
  text("origin", v.origin);
  text("destination", v.destination);
  text("date", v.date);
  if (!v.equipment.isEmpty()) out.insert(QStringLiteral("equipment"), v.equipment);
  text("weight", v.maxWeight);
  text("rate", v.minRate);
  if (v.urgentOnly) out.insert(QStringLiteral("urgent_only"), true);
  // The default is left out; `appliedLoadFilter` restores "newest" when the key is absent.
  if (v.sortKey != QStringLiteral("newest")) out.insert(QStringLiteral("sort"), v.sortKey);
  return out;
}

QString defaultFilterName(const QJsonObject &filters) {
  const QString origin = filters.value(QStringLiteral("origin")).toString();
  const QString destination = filters.value(QStringLiteral("destination")).toString();
  if (!origin.isEmpty() && !destination.isEmpty()) return origin + QStringLiteral(" to ") + destination;
  if (!origin.isEmpty()) return QStringLiteral("Loads from ") + origin;
  if (!destination.isEmpty()) return QStringLiteral("Loads to ") + destination;
  return QStringLiteral("Saved load filter");
}

BoardFilterValues appliedLoadFilter(const BoardFilterValues &current, const JsonObject &m) {
  // Starting from the current values is what preserves the fields a saved map does not carry. The
  // saved fields are all overwritten below, so nothing of the previous filter lingers in them.
  BoardFilterValues next = current;
  const auto text = [&](const char *key) { return textOf(m.value(QLatin1String(key))); };
  next.origin = text("origin");
  next.destination = text("destination");
  next.date = text("date");
  next.maxWeight = text("weight");
  next.minRate = text("rate");
  next.equipment = text("equipment");
  const QString sort = text("sort");
  next.sortKey =
      m.contains(QLatin1String("sort")) && !m.value(QLatin1String("sort")).isNull() ? sort : QStringLiteral("newest");
  next.urgentOnly = isTrueFlag(m.value(QLatin1String("urgent_only")));
  return next;
}
