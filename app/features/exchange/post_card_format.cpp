/*
 * Turns stored values into what a card shows: date texts, number texts and legible colours. A date
 * text passes through parseIso, which yields plain date and time fields, and formatFreightDateTime
 * then picks a pattern with or without the time; formatLoadDateRange joins two such results. A
 * highlight text becomes a colour or the given primary, and the inks are derived from luminance.
 * Apart from the compiled static patterns no state is kept, and input that does not parse ends in
 * a fallback, a dash or no value.
 */
#include "features/exchange/post_card_format.h"

#include "shared/fixed_date_format.h"
#include "theme/theme.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

struct Parsed {
  QDate date;
  QTime time;
};

// ISO 8601 as the server writes it: a date, optionally "T" and a time with optional seconds,
// fractions and a UTC designator or offset. With a designator the fields become UTC ones.
std::optional<Parsed> parseIso(const QString &text) {
  // The forms a lenient ISO 8601 reader takes: compact or separated date and time, "T" or a
  // blank between them, an optional blank before the zone.
  static const QRegularExpression pattern(QStringLiteral(
      R"(^(\d{4})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,]\d+)?)?)?( ?[zZ]| ?[-+]\d\d(?::?\d\d)?)?)?$)"));
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  if (m.captured(4).isEmpty()) return Parsed{date, QTime(0, 0)};
  // Minutes and seconds may be absent, and toInt gives 0 for an empty capture, so "T08" reads as
  // 08:00:00. Fractions of a second match the pattern but are dropped.
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!time.isValid()) return std::nullopt;
  const QString zone = m.captured(7).trimmed();
  if (zone.isEmpty()) return Parsed{date, time};
  int offsetMinutes = 0;
  if (zone.compare(QStringLiteral("z"), Qt::CaseInsensitive) != 0) {
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    offsetMinutes = digits.left(2).toInt() * 60 + digits.mid(2).toInt();
    if (zone.startsWith(QLatin1Char('-'))) offsetMinutes = -offsetMinutes;
  }
  // Subtracting the offset can move the date too: 2026-12-16T00:30+02:00 has 120 offset minutes
  // and becomes 15 Dec, 22:30.
  const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-qint64(offsetMinutes) * 60);
  return Parsed{utc.date(), utc.time()};
}

}  // namespace

std::optional<QString> formatFreightDateTime(const std::optional<QString> &value,
                                             const std::optional<QString> &fallback) {
  const QString text = (value ? *value : fallback.value_or(QString())).trimmed();
  if (text.isEmpty()) return std::nullopt;
  QString iso = text;
  const qsizetype blank = iso.indexOf(QLatin1Char(' '));
  if (blank >= 0) iso[blank] = QLatin1Char('T');
  const std::optional<Parsed> parsed = parseIso(iso);
  // The fallback is returned as it came, neither trimmed nor formatted.
  if (!parsed) return fallback;
  const QTime t = parsed->time;
  // Judged after the shift to UTC: 02:00+02:00 counts as midnight and shows the day alone.
  const bool midnight = t.hour() == 0 && t.minute() == 0 && t.second() == 0;
  return formatFixedDate(parsed->date, t, midnight ? FixedDatePattern::day : FixedDatePattern::dayAndTime);
}

QString formatLoadDateRange(const FreightLoad &load) {
  const QString start = formatFreightDateTime(load.pickupAt, load.pickupDate).value_or(QStringLiteral("-"));
  const std::optional<QString> end = formatFreightDateTime(load.deliveryAt, load.deliveryDate);
  // Without a pickup the dash stays in front, as in "- to 17 Dec 2026".
  if (end && *end != start) return start + QStringLiteral(" to ") + *end;
  return start;
}

QString cardNumberText(const std::optional<double> &value) {
  if (!value || !std::isfinite(*value)) return QStringLiteral("-");
  const double v = *value;
  // 'f' writes a whole value out in full digits, which the bound of 1e21 keeps short; larger ones
  // take the shortest form below, with an exponent.
  if (v == std::floor(v) && std::abs(v) < 1e21) return QString::number(v, 'f', 0) + QStringLiteral(".0");
  return QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest);
}

QColor sponsoredHighlightColor(const std::optional<QString> &text, const QColor &primary) {
  // A colour is a handful of characters: a longer text is no colour, and is not read through at
  // every paint of every card.
  constexpr qsizetype kLongestColour = 64;
  if (!text || text->size() > kLongestColour) return primary;
  QString hex = text->trimmed();
  const qsizetype hash = hex.indexOf(QLatin1Char('#'));
  if (hash >= 0) hex.remove(hash, 1);
  static const QRegularExpression sixDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
  if (!sixDigits.match(hex).hasMatch()) return primary;
  // The pattern has already proved six hex digits, so toUInt cannot fail here.
  return QColor::fromRgb(QRgb(0xFF000000u | hex.toUInt(nullptr, 16)));
}

namespace {
double relativeLuminance(const QColor &color) {
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// Runs from 1 for equal luminance to 21 for black on white, whichever way round the colours come.
double contrast(const QColor &a, const QColor &b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

QColor onColor(const QColor &color) { return relativeLuminance(color) > 0.5 ? QColor(Qt::black) : QColor(Qt::white); }

QColor readableOn(const QColor &ink, const QColor &background) {
  const QColor target = onColor(background);
  QColor out = ink;
  // Each step blends from the original ink, not from the last result, so the weights 0.1 to 1.0 do
  // not compound. An ink that already reaches 4.5 is returned unchanged.
  for (int step = 1; step <= 10 && contrast(out, background) < 4.5; ++step) out = blend(ink, target, step / 10.0);
  return out;
}
