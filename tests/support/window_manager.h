// The window manager's part when a dialog window closes: it hands the activation back to the
// window below when it likes, after some turns of the program. Tests that close a dialog press its
// closing key through here, so that the program meets the worst of those moments.
#pragma once

#include "support/press_kinds.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>

namespace window_manager {

// Presses `key` on `to` as the window system tells it; `below` is the window under the dialog
// that the key closes (none for a layer drawn over the window, which keeps the activation). The
// activation comes back at the worst of the program's next turns: when what holds the keyboard
// in `below` is a control made anew that its layout shows only on the next turn (a card drawn
// again); else after some two hundred turns of the program: counted in turns, not by the clock, so
// that a busy machine gives the program as many turns as an idle one.
inline void pressClosingKey(QWidget *to, Qt::Key key, QWidget *below) {
  ulong &clock = press_kinds::keyClock();
  clock += 10000;
  const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : QString();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  press.setTimestamp(clock);
  QApplication::sendEvent(to, &press);
  if (below) {
    QApplication::setActiveWindow(nullptr);
    for (int turn = 0; turn < 200; ++turn) {
      const QWidget *holder = below->focusWidget();
      if (holder && !holder->isVisible()) break;
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    QApplication::setActiveWindow(below);
  }
  QWidget *holder = QApplication::focusWidget() ? QApplication::focusWidget() : below;
  if (holder) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    release.setTimestamp(clock + 10);
    QApplication::sendEvent(holder, &release);
  }
  clock += 1000;
}

// The window a dialog gives the activation back to: the window it was opened over.
inline QWidget *windowBelow(QWidget *dialog) {
  return dialog->isWindow() && dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
}

}  // namespace window_manager
