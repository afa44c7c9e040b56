/*
 * Derives a colour scheme from the hue of one seed colour. fromSeed builds six palettes, and each
 * role takes its light or its dark tone from one of them, except shadow and scrim, which are black
 * in both.
 */
#include "theme/color_scheme.h"

#include "theme/hct.h"

#include <cmath>

TonalPalette TonalPalette::fromArgb(QRgb argb) {
  const Hct hct = Hct::fromArgb(argb);
  return {hct.hue, hct.chroma};
}

// Solving a tone can take a long search, so the result is kept. A const call may thus write the
// cache, and one palette must not be read from two threads at once.
QRgb TonalPalette::tone(int tone) const {
  auto it = cache_.constFind(tone);
  if (it != cache_.cend()) return *it;
  const QRgb argb = Hct::solveToArgb(hue_, chroma_, tone);
  cache_.insert(tone, argb);
  return argb;
}

ColorScheme ColorScheme::fromSeed(QRgb seed, bool dark) {
  const Hct source = Hct::fromArgb(seed);
  // Only the seed's hue counts; fixed chromas replace its own, so a pale seed gives palettes as
  // colourful as a vivid one. The tertiary hue wraps: 350 becomes 50. The error palette ignores
  // the seed.
  const TonalPalette p(source.hue, 36), s(source.hue, 16), t(std::fmod(source.hue + 60.0, 360.0), 24), n(source.hue, 6),
      nv(source.hue, 8), e(25, 84);
  // Tone of a role in the light and in the dark scheme.
  auto c = [dark](const TonalPalette &palette, int light, int darkTone) {
    return QColor::fromRgb(palette.tone(dark ? darkTone : light));
  };
  ColorScheme cs;
  cs.dark = dark;
  cs.primary = c(p, 40, 80);
  cs.onPrimary = c(p, 100, 20);
  cs.primaryContainer = c(p, 90, 30);
  cs.onPrimaryContainer = c(p, 10, 90);
  cs.secondary = c(s, 40, 80);
  cs.onSecondary = c(s, 100, 20);
  cs.secondaryContainer = c(s, 90, 30);
  cs.onSecondaryContainer = c(s, 10, 90);
  cs.tertiary = c(t, 40, 80);
  cs.onTertiary = c(t, 100, 20);
  cs.tertiaryContainer = c(t, 90, 30);
  cs.onTertiaryContainer = c(t, 10, 90);
  cs.error = c(e, 40, 80);
  cs.onError = c(e, 100, 20);
  cs.errorContainer = c(e, 90, 30);
  cs.onErrorContainer = c(e, 10, 90);
  cs.surface = c(n, 98, 6);
  cs.onSurface = c(n, 10, 90);
  cs.surfaceVariant = c(nv, 90, 30);
  cs.onSurfaceVariant = c(nv, 30, 80);
  cs.surfaceDim = c(n, 87, 6);
  cs.surfaceBright = c(n, 98, 24);
  cs.surfaceContainerLowest = c(n, 100, 4);
  cs.surfaceContainerLow = c(n, 96, 10);
  cs.surfaceContainer = c(n, 94, 12);
  cs.surfaceContainerHigh = c(n, 92, 17);
  cs.surfaceContainerHighest = c(n, 90, 22);
  cs.outline = c(nv, 50, 60);
  cs.outlineVariant = c(nv, 80, 30);
  cs.shadow = QColor(Qt::black);
  cs.scrim = QColor(Qt::black);
  cs.inverseSurface = c(n, 20, 90);
  cs.onInverseSurface = c(n, 95, 20);
  cs.inversePrimary = c(p, 80, 40);
  return cs;
}
