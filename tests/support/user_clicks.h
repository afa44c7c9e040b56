// Clicks as a user's pointer makes them: through the window system, which tells a double-click by
// the presses' own times and places, as it does for a real mouse, and delivers each click to the
// window under the pointer (a menu, a dialog, or the window below a menu that closed). A test can
// let an answer arrive and a list be drawn again between the two clicks of one double-click.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace user_clicks {

// The window under the pointer at `global`: a popup first, then a dialog (of a dialog opened over
// another, the one on top: the modal one, or the one opened from the other), then any other.
inline QWidget *windowAt(QPoint global) {
  QWidget *found = nullptr;
  int rank = -1;
  const QWidget *modal = QApplication::activeModalWidget();
  const auto openedFrom = [](const QWidget *window, const QWidget *below) {
    for (const QWidget *w = window->parentWidget(); w; w = w->parentWidget())
      if (w == below) return true;
    return false;
  };
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || !top->windowHandle() || !top->frameGeometry().contains(global)) continue;
    const int its = top->windowType() == Qt::Popup ? 3 : top == modal ? 2 : top->windowType() == Qt::Dialog ? 1 : 0;
    if (its > rank || (its == rank && found && openedFrom(top, found))) {
      found = top;
      rank = its;
    }
  }
  return found;
}

// A press and a release at the screen's point `global`, at the pointer's time `time`
// (milliseconds); nothing when no window lies there.
inline void clickAtScreen(QPoint global, int time) {
  QWidget *top = windowAt(global);
  if (!top) return;
  QWindow *window = top->windowHandle();
  const QPointF local = window->mapFromGlobal(global);
  qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, time);
  qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, time);
  QCoreApplication::processEvents();
}

// The time of a click that belongs to no earlier one: past the double-click interval of every
// click made so far (QTest's own clicks included).
inline int freshClickTime() {
  QTest::lastMouseTimestamp += 2 * QTest::mouseDoubleClickInterval;
  return QTest::lastMouseTimestamp;
}

inline QPoint placeOf(QWidget *widget, QPoint pos) {
  return widget->mapToGlobal(pos.isNull() ? widget->rect().center() : pos);
}

// One click of `widget` (at its centre unless `pos` is given) that no other click makes a
// double-click of.
inline void click(QWidget *widget, QPoint pos = {}) { clickAtScreen(placeOf(widget, pos), freshClickTime()); }

// A double-click at `pos` of `widget` (its centre unless given): the first click, then `between`
// (say the answer arriving and the list drawn again), then the second click at the same place
// within the desktop's double-click interval of the first, on whatever lies there by then.
inline void doubleClick(QWidget *widget, QPoint pos = {}, const std::function<void()> &between = {}) {
  const QPoint place = placeOf(widget, pos);
  const int first = freshClickTime();
  clickAtScreen(place, first);
  if (between) between();
  clickAtScreen(place, first + 60);
  QTest::lastMouseTimestamp = first + 60;
}

}  // namespace user_clicks
