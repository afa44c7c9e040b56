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
