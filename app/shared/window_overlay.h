// A layer that covers the whole window above its content: the base of the page stack, the
// modal sheet and the message bar. It follows the window's size and stays on top.
#pragma once

#include <QWidget>

class WindowOverlay : public QWidget {
  Q_OBJECT
 public:
  // Laid over `context`'s window (the top-level widget above it).
  explicit WindowOverlay(QWidget *context);

  // Puts the layer above every sibling again (a later overlay may have covered it).
  void raiseToTop();

  // Moves the keyboard to the next (or previous) stop of Tab inside `box`, from the focus of the
  // moment, round and round: a layer that holds the keyboard keeps Tab inside it, the page under
  // it out of reach. Returns true, as Tab is taken either way.
  static bool moveFocusWithin(QWidget *box, bool next);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  // Called after the layer took the window's new size.
  virtual void windowResized() {}
};
