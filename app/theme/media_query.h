// What a view may know of its surroundings: the size of the canvas it is laid out on and the
// text scaler that follows the user's font-scale preference.
#pragma once

#include <QMetaType>
#include <QSizeF>

class QScreen;
class QWidget;

// The font sizes the settings offer run from 90 to 125 %. A stored preference outside them (a
// damaged cache, another client's value on the server) is brought to the nearer end, so the
// program never becomes unreadably small or large.
inline constexpr int kMinFontScalePercent = 90;
inline constexpr int kMaxFontScalePercent = 125;
int clampFontScalePercent(int percent);

// The desktop's own text scale: the screen's logical DPI against the 96 of an unscaled desktop
// (desktops that enlarge text raise it); 1 without a screen.
double desktopTextScale(const QScreen *screen);

// The system's text scale times the font-scale preference (whole percent / 100).
class DesktopPreferenceTextScaler {
 public:
  DesktopPreferenceTextScaler() = default;
  DesktopPreferenceTextScaler(double systemScale, double factor) : systemScale_(systemScale), factor_(factor) {}
  // The preference is clamped to the range the settings offer.
  static DesktopPreferenceTextScaler fromFontScalePercent(int percent, double systemScale = 1.0) {
    return {systemScale, clampFontScalePercent(percent) / 100.0};
  }

  double scale(double fontSize) const { return fontSize * systemScale_ * factor_; }
  double textScaleFactor() const { return scale(1); }
  double systemScale() const { return systemScale_; }
  double factor() const { return factor_; }
  bool operator==(const DesktopPreferenceTextScaler &other) const {
    return systemScale_ == other.systemScale_ && factor_ == other.factor_;
  }

 private:
  double systemScale_ = 1.0;
  double factor_ = 1.0;
};

struct MediaData {
  QSizeF size;
  DesktopPreferenceTextScaler textScaler;

  bool operator==(const MediaData &) const = default;

  // The media of the nearest canvas above the widget; without one, the widget's window size
  // and an unscaled text.
  static MediaData of(const QWidget *widget);
  // Makes `widget` the provider of `media` for everything below it.
  static void provide(QWidget *widget, const MediaData &media);
};

Q_DECLARE_METATYPE(MediaData)
