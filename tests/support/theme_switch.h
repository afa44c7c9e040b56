// Switching the theme the way the root does while screens are shown, and reading what an icon
// was drawn in.
#pragma once

#include "theme/theme.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

inline void applyThemeLive(bool dark) {
  const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
  applyThemeToApplication(theme, DesktopPreferenceTextScaler());
}

// Saves a look at `widget` as `<name>.png` when VEMTOR_SCREENSHOT_DIR names a folder.
inline void saveLook(QWidget *widget, const QString &name) {
  const QString folder = qEnvironmentVariable("VEMTOR_SCREENSHOT_DIR");
  if (!folder.isEmpty()) widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// How many pixels of `widget`, as it paints now, are nearly `colour` (the solid middle of an
// icon's strokes).
inline int pixelsNear(QWidget *widget, const QColor &colour, int tolerance = 24) {
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() > 200 && qAbs(pixel.red() - colour.red()) <= tolerance &&
          qAbs(pixel.green() - colour.green()) <= tolerance && qAbs(pixel.blue() - colour.blue()) <= tolerance)
        ++count;
    }
  return count;
}
