// The 21 text styles every screen reads, and the window width classes that adapt them.
#pragma once

#include <QFont>
#include <QString>
#include <array>
#include <optional>

class QWidget;
class DesktopPreferenceTextScaler;

enum class AppWindowClass { compact, medium, expanded };

// `font` at `factor` of its size, whether that size is given in pixels (as the theme's are) or
// in points.
QFont scaledFont(QFont font, double factor);

// "AppWindowClass.compact" and so on.
QString toString(AppWindowClass windowClass);
// compact below 600, medium below 1024, expanded otherwise (also for a width that is no number).
AppWindowClass windowClassForWidth(double width);

// A text style: only size, weight and (where given) line height as a multiple of the size;
// family, colour and letter spacing come from the surroundings.
struct TextStyle {
  double size = 14;
  int weight = 400;
  std::optional<double> height;

  bool operator==(const TextStyle &) const = default;
  // The line height in logical pixels after scaling; the font's own spacing when none is given.
  double scaledLineHeight(const DesktopPreferenceTextScaler &scaler) const;
  // The ambient font with this style's size (scaled) and weight.
  QFont font(const DesktopPreferenceTextScaler &scaler, const QFont &base = QFont()) const;
  static TextStyle lerp(const TextStyle &a, const TextStyle &b, double t);
};

class AppTypography {
 public:
  TextStyle largeTitle{32, 700, 1.15};
  TextStyle screenTitle{20, 700, 1.2};
  TextStyle sectionTitle{18, 700, 1.2};
  TextStyle cardTitle{17, 600, 1.25};
  TextStyle chatTitle{17, 600, 1.2};
  TextStyle chatContext{15, 600, 1.25};
  TextStyle chatPreview{15, 400, 1.3};
  TextStyle messageText{16, 400, 1.3};
  TextStyle messageMeta{13, 400, 1.2};
  TextStyle dateChip{13, 600, 1.2};
  TextStyle composerText{16, 400, 1.3};
  TextStyle bodyLarge{16, 400, 1.4};
  TextStyle bodyMedium{15, 400, 1.4};
  TextStyle bodySmall{14, 400, 1.35};
  TextStyle footnote{13, 400, 1.2};
  TextStyle captionText{13, 400, 1.25};
  TextStyle buttonLabel{15, 600, 1.2};
  TextStyle chipLabel{13, 500, 1.2};
  TextStyle fieldLabel{14, 500, std::nullopt};
  TextStyle fieldText{16, 400, std::nullopt};
  TextStyle badgeLabel{12, 600, 1.15};

  bool operator==(const AppTypography &) const = default;

  // Every style with its name ("largeTitle" ...), in the order above.
  struct NamedStyle {
    const char *name;
    TextStyle AppTypography::*member;
  };
  static const std::array<NamedStyle, 21> &namedStyles();
  // The name of one of the members above; empty for anything else.
  static QString nameOf(TextStyle AppTypography::*member);

  // The one built-in instance both themes carry.
  static const AppTypography &defaults();
  // The typography of the theme in effect, adapted to the window class of the widget's canvas.
  static AppTypography of(const QWidget *widget);

  // Expanded windows get a large title of 30; the other classes keep every style.
  AppTypography forWindowClass(AppWindowClass windowClass) const;
  AppTypography withLargeTitle(const TextStyle &style) const;
  // Absent `other` gives this instance back.
  AppTypography lerp(const AppTypography *other, double t) const;

  // The design system's type-scale roles built from these styles.
  struct TextTheme {
    TextStyle displaySmall, headlineSmall, titleLarge, titleMedium, titleSmall, bodyLarge, bodyMedium, bodySmall,
        labelLarge, labelMedium, labelSmall;
  };
  TextTheme textTheme() const;
};
