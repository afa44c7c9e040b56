// Popups (menus, small panels) open inside the program's window: Qt keeps a menu on the screen,
// not in the window, so one opened at a button near the window's edge would hang past it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace popup_placement {

// The space kept between a popup and the window's edge.
inline constexpr int kWindowMargin = 8;

// The top left (in the coordinates of `bounds`) where a popup of `size` wanted at `wanted`
// stands wholly inside `bounds` less the margin: moved left or up just enough; a popup larger
// than the space keeps its top left corner inside.
QPoint keptInside(QPoint wanted, QSize size, const QRect &bounds, int margin = kWindowMargin);
// The same for global coordinates and `context`'s window.
QPoint insideWindow(QPoint wantedGlobal, QSize size, const QWidget *context);
// Opens `menu` at `globalPos` (its top left) kept inside the window of `context`, by default
// the menu's parent.
void popupInsideWindow(QMenu *menu, QPoint globalPos, const QWidget *context = nullptr);

}  // namespace popup_placement
