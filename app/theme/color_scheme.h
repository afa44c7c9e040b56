// Tonal palettes and the colour scheme generated from one seed colour (tonal-spot variant,
// normal contrast), the way the design system's schemes are derived.
#pragma once

#include <QColor>
#include <QHash>
#include <QRgb>

// All colours of one hue and chroma, addressed by tone (L*, 0..100).
class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
  static TonalPalette fromArgb(QRgb argb);

  QRgb tone(int tone) const;
  double hue() const { return hue_; }
  double chroma() const { return chroma_; }

 private:
  double hue_;
  double chroma_;
  mutable QHash<int, QRgb> cache_;
};

struct ColorScheme {
  bool dark = false;
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
  QColor surfaceDim, surfaceBright, surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest;
  QColor outline, outlineVariant, shadow, scrim;
  QColor inverseSurface, onInverseSurface, inversePrimary;

  // Every role from the seed's palettes: primary chroma 36, secondary 16, tertiary 24 at
  // hue + 60, neutral 6, neutral variant 8, error at hue 25 with chroma 84.
  static ColorScheme fromSeed(QRgb seed, bool dark);
};
