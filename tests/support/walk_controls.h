// Finding and pressing the program's controls as the walk of every screen does: by the names
// the program gives them, shown and free, and through the menus and cards that offer them.
#pragma once

#include "features/admin/page_kit/admin_card_list.h"
#include "features/chat/actions/message_action_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <algorithm>

namespace screen_walk {

// Whether the message actions' panel shows any of its tiles yet (it fades in).
inline bool tilesShown(QPointer<MessageActionOverlay> overlay) {
  const QList<MessageActionTile *> tiles = overlay->panel()->tiles();
  return std::any_of(tiles.cbegin(), tiles.cend(), [](MessageActionTile *tile) { return tile->isVisible(); });
}
// The shown tile of the message actions' panel that reads `text`, or none.
inline QAbstractButton *tileIn(QPointer<MessageActionOverlay> overlay, const QString &text) {
  if (!overlay) return nullptr;
  for (MessageActionTile *tile : overlay->panel()->tiles())
    if (tile->isVisible() && tile->text() == text) return tile;
  return nullptr;
}

// Opens `opener`'s menu with a click and chooses its entry `text`; false when there is none.
inline bool chooseInMenu(QAbstractButton *opener, const QString &text) {
  opener->click();
  QMenu *menu = nullptr;
  if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 3000))
    return false;
  for (QAction *action : menu->actions())
    if (action->isEnabled() && action->text().remove(QLatin1Char('&')) == text) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return true;
    }
  menu->close();
  return false;
}

// Reports a press of the first card of `page` that has the button, menu entry or chip `key`.
inline bool pressCard(QWidget *page, const QString &key) {
  auto *list = page ? page->findChild<AdminCardList *>() : nullptr;
  if (!list) return false;
  for (const AdminCard &card : list->cardModel()->cards()) {
    QList<AdminCard::Button> offered = card.buttons + card.menu + card.groupChips;
    const bool has = card.clickKey == key || std::any_of(offered.cbegin(), offered.cend(), [&](const auto &button) {
                       return button.key == key && button.enabled;
                     });
    if (has) {
      Q_EMIT list->buttonClicked(card.key, key);
      return true;
    }
  }
  return false;
}

// Clicks the first shown and free button of `window` named `name`; false when there is none.
inline bool clickIn(QWidget *window, const QString &name) {
  for (auto *button : window->findChildren<QAbstractButton *>(name))
    if (button->isVisible() && button->isEnabled()) {
      button->click();
      return true;
    }
  return false;
}
// The shown top-level window of type T, or none.
template <typename T>
T *shownTop() {
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *widget = qobject_cast<T *>(top); widget && widget->isVisible()) return widget;
  return nullptr;
}
// Whether `page` shows a button named `name`, free or not.
inline bool shownIn(QWidget *page, const QString &name) {
  if (!page) return false;
  for (auto *button : page->findChildren<QAbstractButton *>(name))
    if (button->isVisible()) return true;
  return false;
}

}  // namespace screen_walk
