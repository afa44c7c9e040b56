/*
 * Lays out items row by row in equal columns, with one routine, place, for both measuring and
 * positioning. heightForWidth runs it without moving anything and setGeometry runs it for real, so
 * the height promised for a width matches the rows later drawn in it. Empty items, such as hidden
 * widgets, are left out of all sizes.
 */
#include "features/admin/dashboard/admin_column_grid.h"

#include <QWidget>

AdminColumnGridLayout::AdminColumnGridLayout(ColumnRule columns, QWidget *parent, int spacing)
    : QLayout(parent), rule_(std::move(columns)), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt gives up ownership of one and returns null when none is left,
// which ends this loop.
AdminColumnGridLayout::~AdminColumnGridLayout() {
  while (QLayoutItem *item = takeAt(0)) delete item;
}

void AdminColumnGridLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *AdminColumnGridLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

int AdminColumnGridLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

QSize AdminColumnGridLayout::sizeHint() const {
  // As wide as one column of the widest item; the height follows the width it gets.
  int width = 0;
  for (QLayoutItem *item : items_)
    if (!item->isEmpty()) width = qMax(width, item->sizeHint().width());
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize AdminColumnGridLayout::minimumSize() const {
  int width = 0;
  for (QLayoutItem *item : items_)
    if (!item->isEmpty()) width = qMax(width, item->minimumSize().width());
  const QMargins m = contentsMargins();
  // The minimum height is left at 0 because the real one depends on the width and comes from
  // heightForWidth.
  return {width + m.left() + m.right(), 0};
}

void AdminColumnGridLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

int AdminColumnGridLayout::place(const QRect &rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  // At least one column is forced, since zero would divide by zero below and keep the row loop
  // from advancing.
  const int columns = qMax(1, rule_(area.width()));
  // Only a real layout pass records the column count, so measuring other widths leaves columns()
  // unchanged.
  if (apply) const_cast<AdminColumnGridLayout *>(this)->columns_ = columns;
  // A width of 320 with 3 columns and a gap of 10 gives (320 - 20) / 3 = 100, with cells at
  // offsets 0, 110 and 220; a division remainder stays unused at the right.
  const int cell = qMax(0, (area.width() - gap_ * (columns - 1)) / columns);
  QList<QLayoutItem *> shown;
  for (QLayoutItem *item : items_)
    if (!item->isEmpty()) shown.append(item);
  int y = area.top();
  for (qsizetype first = 0; first < shown.size(); first += columns) {
    // The items of one row share its height, so cards side by side end on one line.
    const qsizetype end = qMin(shown.size(), first + columns);
    int rowHeight = 0;
    for (qsizetype i = first; i < end; ++i) {
      QLayoutItem *item = shown[i];
      rowHeight = qMax(rowHeight, item->hasHeightForWidth() ? item->heightForWidth(cell) : item->sizeHint().height());
    }
    if (apply)
      for (qsizetype i = first; i < end; ++i)
        shown[i]->setGeometry(QRect(area.left() + int(i - first) * (cell + gap_), y, cell, rowHeight));
    y += rowHeight + gap_;
  }
  const QMargins m = contentsMargins();
  // The loop adds a gap after the last row too, so one is taken off: rows of 50 and 70 with a gap
  // of 10 advance y by 140 and give 130.
  return (shown.isEmpty() ? 0 : y - gap_ - area.top()) + m.top() + m.bottom();
}
