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
  if (width < 600) return AppWindowClass::compact;
  if (width < 1024) return AppWindowClass::medium;
  return AppWindowClass::expanded;
}

double TextStyle::scaledLineHeight(const DesktopPreferenceTextScaler &scaler) const {
  const double scaledSize = scaler.scale(size);
  if (height) return scaledSize * *height;
  QFont f;
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(scaledSize))));
  return QFontMetricsF(f).lineSpacing();
}

QFont TextStyle::font(const DesktopPreferenceTextScaler &scaler, const QFont &base) const {
  QFont f(base);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(scaler.scale(size)))));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  return f;
}

TextStyle TextStyle::lerp(const TextStyle &a, const TextStyle &b, double t) {
  TextStyle out;
  out.size = a.size + (b.size - a.size) * t;
  // Weights step like the toolkit's: the nearer one of the two wins.
  out.weight = t < 0.5 ? a.weight : b.weight;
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
  TextStyle large = largeTitle;
  large.size = 30;
  return withLargeTitle(large);
}

AppTypography AppTypography::withLargeTitle(const TextStyle &style) const {
  AppTypography copy = *this;
  copy.largeTitle = style;
  return copy;
}

AppTypography AppTypography::lerp(const AppTypography *other, double t) const {
  if (!other) return *this;
  AppTypography out;
  TextStyle AppTypography::*const members[] = {
      &AppTypography::largeTitle,  &AppTypography::screenTitle,  &AppTypography::sectionTitle,
      &AppTypography::cardTitle,   &AppTypography::chatTitle,    &AppTypography::chatContext,
      &AppTypography::chatPreview, &AppTypography::messageText,  &AppTypography::messageMeta,
      &AppTypography::dateChip,    &AppTypography::composerText, &AppTypography::bodyLarge,
      &AppTypography::bodyMedium,  &AppTypography::bodySmall,    &AppTypography::footnote,
      &AppTypography::captionText, &AppTypography::buttonLabel,  &AppTypography::chipLabel,
      &AppTypography::fieldLabel,  &AppTypography::fieldText,    &AppTypography::badgeLabel};
  for (auto member : members) out.*member = TextStyle::lerp(this->*member, other->*member, t);
  return out;
}

AppTypography::TextTheme AppTypography::textTheme() const {
  TextStyle titleSmall = bodyLarge;
  titleSmall.weight = 600;
  return {largeTitle, screenTitle, screenTitle, cardTitle, titleSmall, bodyLarge,
          bodyMedium, bodySmall,   buttonLabel, chipLabel, badgeLabel};
}
