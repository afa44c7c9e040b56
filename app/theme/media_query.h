// What a view may know of its surroundings: the size of the canvas it is laid out on and the
// text scaler that follows the user's font-scale preference.
#pragma once

#include <QMetaType>
#include <QSizeF>

class QWidget;

// The system's text scale times the font-scale preference (whole percent / 100).
class DesktopPreferenceTextScaler {
 public:
  DesktopPreferenceTextScaler() = default;
  DesktopPreferenceTextScaler(double systemScale, double factor) : systemScale_(systemScale), factor_(factor) {}
  static DesktopPreferenceTextScaler fromFontScalePercent(int percent, double systemScale = 1.0) {
    return {systemScale, percent / 100.0};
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
