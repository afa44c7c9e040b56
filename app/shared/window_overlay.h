// A layer that covers the whole window above its content: the base of the page stack, the
// modal sheet and the message bar. It follows the window's size and stays on top. A layer that
// takes the keyboard gives it back, when it hides, to the control that held it when the layer
// opened: what opened it, not the next control of the window's chain (another record's, the
// rail), nor nowhere.
#pragma once

#include <QPointer>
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

  // What held the window's keyboard when the layer opened (or last took it); none when nothing did.
  QWidget *opener() const { return opener_; }

 protected:
  // Notes what holds the window's keyboard now, when it is outside the layer, as the control the
  // keyboard goes back to; a layer opened again (the page stack) calls it before it takes it.
  void noteOpener();
  void hideEvent(QHideEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  // Called after the layer took the window's new size.
  virtual void windowResized() {}

 private:
  QPointer<QWidget> opener_;
};
