/*
 * Turns text styles into fonts and line heights, chooses the styles for a widget and blends two
 * sets. AppTypography::of takes the width of the widget's canvas, maps it to a window class and
 * adapts the theme's typography, or the defaults if the theme has none. The adapting methods
 * return copies, so the shared default instance never changes. lerp and nameOf walk the
 * namedStyles table, so a style left out of it would keep its initial values in a blend and have
 * no name.
 */
#include "theme/app_typography.h"

#include "theme/media_query.h"
#include "theme/theme.h"

#include <cmath>

QString toString(AppWindowClass windowClass) {
  switch (windowClass) {
    case AppWindowClass::compact:
      return QStringLiteral("AppWindowClass.compact");
    case AppWindowClass::medium:
      return QStringLiteral("AppWindowClass.medium");
    case AppWindowClass::expanded:
      break;
  }
  return QStringLiteral("AppWindowClass.expanded");
}

AppWindowClass windowClassForWidth(double width) {
  if (std::isnan(width)) return AppWindowClass::expanded;
  // The bounds belong to the wider class: 599.5 is compact, 600 medium and 1024 expanded.
  if (width < 600) return AppWindowClass::compact;
  if (width < 1024) return AppWindowClass::medium;
  return AppWindowClass::expanded;
}

double TextStyle::scaledLineHeight(const DesktopPreferenceTextScaler &scaler) const {
  const double scaledSize = scaler.scale(size);
  // The multiple applies to the size after scaling: if 20 scales to 30, a height of 1.2 gives 36.
  if (height) return scaledSize * *height;
  QFont f;
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(scaledSize))));
  return QFontMetricsF(f).lineSpacing();
}

QFont scaledFont(QFont font, double factor) {
  // Qt reports a pixel size of -1 for a font set in points. Pixels are whole, so 13 at 1.1 becomes
  // 14, and they never fall below 1, as Qt refuses a size of 0; points keep their fraction.
  if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
  else if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * factor);
  return font;
}

QFont TextStyle::font(const DesktopPreferenceTextScaler &scaler, const QFont &base) const {
  QFont f(base);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(scaler.scale(size)))));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  return f;
}

TextStyle TextStyle::lerp(const TextStyle &a, const TextStyle &b, double t) {
  TextStyle out;
  // t is not clamped; from 14 to 18, a t of 0.25 gives 15.
  out.size = a.size + (b.size - a.size) * t;
  // Weights step like the toolkit's: the nearer one of the two wins.
  out.weight = t < 0.5 ? a.weight : b.weight;
  // With a height missing on either side nothing can be interpolated, so the nearer style decides,
  // even if that means none.
  if (a.height && b.height)
    out.height = *a.height + (*b.height - *a.height) * t;
  else
    out.height = t < 0.5 ? a.height : b.height;
  return out;
}

const AppTypography &AppTypography::defaults() {
  static const AppTypography instance;
  return instance;
}

AppTypography AppTypography::of(const QWidget *widget) {
  const MediaData media = MediaData::of(widget);
  const AppTypography *fromTheme = VemtorTheme::current().typography ? &*VemtorTheme::current().typography : nullptr;
  const AppTypography &base = fromTheme ? *fromTheme : defaults();
  return base.forWindowClass(windowClassForWidth(media.size.width()));
}

AppTypography AppTypography::forWindowClass(AppWindowClass windowClass) const {
  if (windowClass != AppWindowClass::expanded) return *this;
  // Only the size changes; weight and height multiple stay.
  TextStyle large = largeTitle;
  large.size = 30;
  return withLargeTitle(large);
}

AppTypography AppTypography::withLargeTitle(const TextStyle &style) const {
  AppTypography copy = *this;
  copy.largeTitle = style;
  return copy;
}

const std::array<AppTypography::NamedStyle, 21> &AppTypography::namedStyles() {
  static const std::array<NamedStyle, 21> styles{{
      {"largeTitle", &AppTypography::largeTitle},     {"screenTitle", &AppTypography::screenTitle},
      {"sectionTitle", &AppTypography::sectionTitle}, {"cardTitle", &AppTypography::cardTitle},
      {"chatTitle", &AppTypography::chatTitle},       {"chatContext", &AppTypography::chatContext},
      {"chatPreview", &AppTypography::chatPreview},   {"messageText", &AppTypography::messageText},
      {"messageMeta", &AppTypography::messageMeta},   {"dateChip", &AppTypography::dateChip},
      {"composerText", &AppTypography::composerText}, {"bodyLarge", &AppTypography::bodyLarge},
      {"bodyMedium", &AppTypography::bodyMedium},     {"bodySmall", &AppTypography::bodySmall},
      {"footnote", &AppTypography::footnote},         {"captionText", &AppTypography::captionText},
      {"buttonLabel", &AppTypography::buttonLabel},   {"chipLabel", &AppTypography::chipLabel},
      {"fieldLabel", &AppTypography::fieldLabel},     {"fieldText", &AppTypography::fieldText},
      {"badgeLabel", &AppTypography::badgeLabel},
  }};
  return styles;
}

QString AppTypography::nameOf(TextStyle AppTypography::*member) {
  for (const NamedStyle &style : namedStyles())
    if (style.member == member) return QString::fromLatin1(style.name);
  return {};
}

AppTypography AppTypography::lerp(const AppTypography *other, double t) const {
  if (!other) return *this;
  AppTypography out;
  for (const NamedStyle &style : namedStyles())
    out.*style.member = TextStyle::lerp(this->*style.member, other->*style.member, t);
  return out;
}

AppTypography::TextTheme AppTypography::textTheme() const {
  TextStyle titleSmall = bodyLarge;
  titleSmall.weight = 600;
  // The order must match the fields of TextTheme. screenTitle serves both headlineSmall and
  // titleLarge.
  return {largeTitle, screenTitle, screenTitle, cardTitle, titleSmall, bodyLarge,
          bodyMedium, bodySmall,   buttonLabel, chipLabel, badgeLabel};
}
