/*
 * Turns typed hexadecimal text into colours and back, and adapts colours to the dark theme.
 * Reading is strict about the six digits but differs on failure: hexColor() falls back to a fixed
 * green, while normalizedHex() reports that there is no colour. readableOnCard() uses
 * contrastRatio() to decide how far a colour must be lightened.
 */
#include "features/admin/format/admin_colors.h"

#include "theme/theme.h"

#include <cmath>

#include <QRegularExpression>

namespace admin_colors {
namespace {

// The text without blanks around it and without its first "#".
QString bareDigits(const QString &text) {
  QString bare = text.trimmed();
  const qsizetype hash = bare.indexOf(QLatin1Char('#'));
  if (hash >= 0) bare.remove(hash, 1);
  return bare;
}

}  // namespace

QColor hexColor(const QString &text) {
  const QString bare = bareDigits(text);
  bool ok = false;
  const uint rgb = bare.size() == 6 ? bare.toUInt(&ok, 16) : 0;
  // toUInt accepts a sign or blanks inside the six characters; only hexadecimal digits count.
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
  if (!ok || !hex.match(bare).hasMatch()) return QColor(0x0F, 0x5F, 0x4C);
  return QColor::fromRgb(0xFF000000u | rgb);
}

std::optional<QString> normalizedHex(const QString &text) {
  const QString bare = bareDigits(text).toUpper();
  static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{6}$"));
  if (!hex.match(bare).hasMatch()) return std::nullopt;
  return QLatin1Char('#') + bare;
}

QString hexString(const QColor &colour) {
  // Each channel is padded to two digits, so 15 gives "0F" and the text keeps its seven
  // characters.
  return QStringLiteral("#%1%2%3")
      .arg(colour.red(), 2, 16, QLatin1Char('0'))
      .arg(colour.green(), 2, 16, QLatin1Char('0'))
      .arg(colour.blue(), 2, 16, QLatin1Char('0'))
      .toUpper();
}

namespace {

// The relative luminance of WCAG: 0 for black, 1 for white.
double luminance(const QColor &colour) {
  const auto channel = [](float value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

}  // namespace

// Sorting the two luminances makes the order of the arguments irrelevant; black and white give
// 1.05 / 0.05 = 21.
double contrastRatio(const QColor &a, const QColor &b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor readableOnCard(const QColor &colour) {
  const VemtorTheme &theme = VemtorTheme::current();
  if (!theme.dark || !colour.isValid()) return colour;
  QColor out = colour.toHsl();
  // Forty steps of 0.03 add up to 1.2, so any colour can reach white; the limit ends the loop even
  // if white falls short of 4.5.
  for (int step = 0; step < 40 && contrastRatio(out, theme.cardBackground) < 4.5; ++step) {
    const float lightness = qMin(1.0f, out.lightnessF() + 0.03f);
    out.setHslF(out.hslHueF(), out.hslSaturationF(), lightness, out.alphaF());
  }
  return out.toRgb();
}

}  // namespace admin_colors
