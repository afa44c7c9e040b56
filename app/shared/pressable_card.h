// A card of a short list that does one thing when pressed (opens, or folds open): a click, Enter
// or Space while it has the focus, and a screen reader's press action all run it. Tab reaches
// it, Down and Up step to the card below or above it, and the focus shows as a ring.
#pragma once

#include <QFrame>

class PressableCard : public QFrame {
  Q_OBJECT
 public:
  explicit PressableCard(QWidget *parent = nullptr);

  // Runs what a click runs.
  void press() { Q_EMIT pressed(); }

 Q_SIGNALS:
  void pressed();

 protected:
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

 private:
  // The visible card of the same column nearest below (or above) this one; none at the end.
  PressableCard *neighbour(bool below) const;
};
