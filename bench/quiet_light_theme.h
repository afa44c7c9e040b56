// What the widget benchmarks start with: the light theme on the application, and Qt's own
// messages silenced so that they do not mix with the printed figures.
#pragma once

#include "theme/theme.h"

#include <QApplication>

inline void useQuietLightTheme(QApplication &app) {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  const VemtorTheme theme = buildVemtorTheme();
  VemtorTheme::setCurrent(theme);
  app.setPalette(theme.palette());
}
