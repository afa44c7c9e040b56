// A card of a fixed width that is as tall as its contents need at that width, word-wrapped
// texts included, also where the layouts above it ask only for sizes and not for heights at a
// width (a scroll area's page, a centred column).
#pragma once

#include <QFrame>

class FixedWidthCard : public QFrame {
 public:
  explicit FixedWidthCard(int width, QWidget *parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // A layout above asks a widget with a layout for its height at the width the layout has, not
  // at the card's own; so the card reports none and gives its height in its size hints instead.
  bool hasHeightForWidth() const override { return false; }

 private:
  int neededHeight() const;
};
