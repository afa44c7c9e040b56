// Clicks as a user's pointer makes them: through the window system, which tells a double-click by
// the presses' own times and places, as it does for a real mouse. A test can let an answer arrive
// and a list be drawn again between the two clicks of one double-click.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace user_clicks {

// A press and a release at `pos` of `widget` at the pointer's time `time` (milliseconds).
inline void clickAt(QWidget *widget, QPoint pos, int time) {
  QWidget *top = widget->window();
  QWindow *window = top->windowHandle();
  QTEST_ASSERT(window);
  const QPointF local = widget->mapTo(top, pos);
  const QPointF global = window->mapToGlobal(local.toPoint());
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

// One click of `widget` (at its centre unless `pos` is given) that no other click makes a
// double-click of.
inline void click(QWidget *widget, QPoint pos = {}) {
  clickAt(widget, pos.isNull() ? widget->rect().center() : pos, freshClickTime());
}

// A double-click at `pos` of `widget` (its centre unless given): the first click, then `between`
// (say the answer arriving and the list drawn again), then the second click at the same place
// within the desktop's double-click interval of the first, whatever lies there by then.
inline void doubleClick(QWidget *widget, QPoint pos = {}, const std::function<void()> &between = {}) {
  QWidget *top = widget->window();
  const QPoint place = widget->mapTo(top, pos.isNull() ? widget->rect().center() : pos);
  const int first = freshClickTime();
  clickAt(top, place, first);
  if (between) between();
  clickAt(top, place, first + 60);
  QTest::lastMouseTimestamp = first + 60;
}

}  // namespace user_clicks
