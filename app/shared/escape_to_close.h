// Wraps a full-window page so that Escape (without modifiers, repeats included) closes it;
// it takes the keyboard focus when shown, so Escape works without a click first.
#pragma once

#include <QWidget>

class EscapeToClose : public QWidget {
  Q_OBJECT
 public:
  explicit EscapeToClose(QWidget *child, QWidget *parent = nullptr);
  QWidget *child() const { return child_; }

  // Closes the page of the page stack that holds `widget`, when that page is on top.
  static void closePageOf(QWidget *widget);

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  QWidget *child_;
};
