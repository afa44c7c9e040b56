// An on/off switch drawn in the theme's colours: a rounded track with a round thumb that slides
// to the side of its state. A click, Space and a screen reader's toggle ask for the other state
// (`toggleRequested`) and leave the switch where it is, so it always shows, and reports, the
// value its owner holds and moves only when the owner sets it.
#pragma once

#include <QAbstractButton>

class QVariantAnimation;

class ToggleSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ToggleSwitch(QWidget *parent = nullptr);

  // Shows `on`; a change slides the thumb over.
  void setOn(bool on);
  bool isOn() const { return isChecked(); }

  QSize sizeHint() const override;

 Q_SIGNALS:
  // The user asked for `on`.
  void toggleRequested(bool on);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void nextCheckState() override;

 private:
  void slideTo(bool on);

  QVariantAnimation *slide_;
  double position_ = 0;  // 0 off, 1 on
};
