// The light and the dark theme: the generated colour scheme with the brand's own colours, the
// typography, and what Qt needs of them (a palette and one application style sheet).
#pragma once

#include "theme/app_typography.h"
#include "theme/color_scheme.h"
#include "theme/media_query.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

inline constexpr QRgb kBrandSeed = 0xFF0F5F4C;
inline constexpr QRgb kBrandInk = 0xFF093D32;
inline constexpr QRgb kBrandMuted = 0xFF64706A;

struct VemtorTheme {
  bool dark = false;
  QColor seed;
  ColorScheme scheme;  // generated from the seed; primary, secondary and surface replaced
  QColor scaffoldBackground;
  QColor cardBackground;
  QColor border;  // cards and fields
  QColor fieldFill;
  QColor fieldHint;
  QColor appBarBackground;
  QColor appBarForeground;
  // Text colours of the screens: the deep green ink and the muted grey in the light theme,
  // their readable counterparts (app bar foreground, hint) in the dark one.
  QColor ink;
  QColor muted;
  std::optional<AppTypography> typography;  // the theme's typography extension
  QStringList fontFamilyFallback;

  // The theme the root view applied last (the light theme before it has applied one).
  static const VemtorTheme &current();
  static void setCurrent(const VemtorTheme &theme);

  QPalette palette() const;
  // The application font: the platform's default family with the fallback, body size.
  QFont applicationFont(const DesktopPreferenceTextScaler &scaler) const;
  // Styles of the stock controls (buttons, fields, cards, app bars, menus, tooltips, scroll bars).
  QString styleSheet(const DesktopPreferenceTextScaler &scaler) const;
};

// The colour of a text by its role: the ink of the palette, or the muted secondary colour.
enum class TextTone { ink, muted, error };

// Gives `widget` one of the typography's styles and a text tone. Both are rules of the
// application style sheet, which the root builds anew for every theme and text scale, so the
// widget follows each change without code of its own and nothing is written into its palette.
void applyTextStyle(QWidget *widget, TextStyle AppTypography::*style, TextTone tone = TextTone::ink);

VemtorTheme buildVemtorTheme();
VemtorTheme buildVemtorDarkTheme();

// Makes `theme` at `scaler`'s text size the application's: the current theme, the palette, the
// font and the style sheet, for every widget shown and every one made after.
void applyThemeToApplication(const VemtorTheme &theme, const DesktopPreferenceTextScaler &scaler);
// Puts `sheet` in place of the application's style sheet.
void replaceApplicationStyleSheet(const QString &sheet);

// `color` with its alpha set to `opacity` (0..1).
QColor withOpacity(QColor color, double opacity);
// `overlay` at `opacity` painted over `base`, as an opaque colour.
QColor blend(const QColor &base, const QColor &overlay, double opacity);
