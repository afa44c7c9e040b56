/*
 * Moves a popup's wanted corner into the window's rectangle in global coordinates, before the menu
 * is shown.
 */
#include "shared/popup_placement.h"

#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace popup_placement {

QPoint keptInside(QPoint wanted, QSize size, const QRect &bounds, int margin) {
  const QRect room = bounds.adjusted(margin, margin, -margin, -margin);
  // QRect::right() is the last pixel inside, hence the + 1. In an 800 wide window at 0 with margin
  // 8, a 200 wide popup wanted at 700 lands at 792 - 200 = 592.
  const int x = std::max(room.left(), std::min(wanted.x(), room.right() + 1 - size.width()));
  const int y = std::max(room.top(), std::min(wanted.y(), room.bottom() + 1 - size.height()));
  return QPoint(x, y);
}

QPoint insideWindow(QPoint wantedGlobal, QSize size, const QWidget *context) {
  const QWidget *window = context ? context->window() : nullptr;
  if (!window) return wantedGlobal;
  const QRect bounds(window->mapToGlobal(QPoint(0, 0)), window->size());
  return keptInside(wantedGlobal, size, bounds);
}

void popupInsideWindow(QMenu *menu, QPoint globalPos, const QWidget *context) {
  if (!menu) return;
  if (!context) context = menu->parentWidget();
  // The menu's size before it is shown.
  const QSize size = menu->sizeHint();
  menu->popup(insideWindow(globalPos, size, context));
}

}  // namespace popup_placement
