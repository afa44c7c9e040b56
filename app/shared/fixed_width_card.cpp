#include "shared/fixed_width_card.h"

#include <QLayout>

FixedWidthCard::FixedWidthCard(int width, QWidget *parent) : QFrame(parent) {
  setProperty("card", true);
  setFixedWidth(width);
}

int FixedWidthCard::neededHeight() const {
  const QLayout *content = layout();
  if (!content) return 0;
  // Measured at the width the layout really gets: the card's own width less its frame, which the
  // style sheet's border may have widened since the layout last asked.
  const QRect inner = contentsRect();
  const int frameWidth = width() - inner.width();
  const int frameHeight = height() - inner.height();
  const int atWidth = content->hasHeightForWidth() ? content->heightForWidth(minimumWidth() - frameWidth) : 0;
  return std::max(atWidth + frameHeight, content->totalMinimumSize().height());
}

QSize FixedWidthCard::sizeHint() const {
  return {minimumWidth(), std::max(neededHeight(), QFrame::sizeHint().height())};
}

QSize FixedWidthCard::minimumSizeHint() const { return {minimumWidth(), neededHeight()}; }
