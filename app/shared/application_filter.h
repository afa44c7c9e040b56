// The kit's rules that watch every widget of the program sit on the application as event filters,
// each installed once for the program's life.
#pragma once

#include <QCoreApplication>

// Makes one `Filter` (a QObject taking its parent) on the application and installs it as the
// application's event filter; further calls do nothing.
template <class Filter>
void installApplicationFilterOnce() {
  static Filter *const filter = [] {
    auto *made = new Filter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(made);
    return made;
  }();
  Q_UNUSED(filter);
}
