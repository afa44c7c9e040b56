// An indeterminate progress ring in the theme's primary colour, turning while it is shown.
#pragma once

#include <QWidget>

class QVariantAnimation;

class BusySpinner : public QWidget {
  Q_OBJECT
 public:
  explicit BusySpinner(int size, QWidget *parent = nullptr);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  QVariantAnimation *turn_;
  int size_;
};

class QAbstractButton;

// Turns a button's icon into a spinning ring while `setSpinning(true)`; the owner sets the
// icon again after it stops. The ring takes the colour of the button's label.
class ButtonSpinner : public QObject {
  Q_OBJECT
 public:
  ButtonSpinner(QAbstractButton *button, int size);

  void setSpinning(bool spinning);
  bool spinning() const;

 private:
  void paintFrame();

  QAbstractButton *button_;
  QVariantAnimation *turn_;
  int size_;
};
