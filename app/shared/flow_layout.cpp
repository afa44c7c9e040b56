/*
 * Lays items out in lines, with one pass, arrange(), behind both measuring and placing.
 * heightForWidth() runs it without moving anything and setGeometry() runs it again to place the
 * items, so both break lines alike at the same width. Items that report themselves empty take
 * neither room nor spacing.
 */
#include "shared/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), horizontal_(horizontalSpacing), vertical_(verticalSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
  // Null once the list is empty is what ends the destructor's loop.
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem *item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One line of everything: the widest the items ask for.
  int width = 0;
  int height = 0;
  for (const QLayoutItem *item : items_) {
    if (item->isEmpty()) continue;
    if (width > 0) width += horizontal_;
    width += item->sizeHint().width();
    height = qMax(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem *item : items_) {
    if (item->isEmpty()) continue;
    QSize size = item->sizeHint().boundedTo(QSize(qMax(area.width(), 1), QWIDGETSIZE_MAX));
    if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
    // The first item of a line stays there however wide it is. QRect::right() is x + width - 1,
    // hence the + 1: in an area 100 wide at 0 with spacing 10, items of 60 and 30 end at exactly
    // 100 and share a line.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      x = area.x();
      y += lineHeight + vertical_;
      lineHeight = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + horizontal_;
    lineHeight = qMax(lineHeight, size.height());
  }
  const QMargins m = contentsMargins();
  // y started below the top margin, so only the bottom one is added.
  return y + lineHeight - rect.y() + m.bottom();
}
