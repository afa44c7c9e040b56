// Finding and pressing the program's controls as the walk of every screen does: by the names
// the program gives them, shown and free, and through the menus and cards that offer them.
#pragma once

#include "features/admin/page_kit/admin_card_list.h"
#include "features/chat/actions/message_action_overlay.h"
#include "support/press_kinds.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <functional>

namespace screen_walk {

// How the walk presses what opens a dialog: with the pointer (by default), or from the keyboard,
// as a user who reached the control by Tab: the control is given the keyboard, then pressed.
inline bool &pressesByKeyboard() {
  static bool keys = false;
  return keys;
}
// What held the keyboard when the walk last pressed from the keyboard: the control the dialog
// that press opened gives the keyboard back to. The walk clears it before each press.
struct Opener {
  QPointer<QWidget> control;
  QPointer<QWidget> window;
  // The control as the same control made anew would be: a screen drawn again makes its one such
  // control again.
  QByteArray className;
  QString objectName;
  QString accessibleName;

  bool noted() const { return window || !className.isEmpty(); }
  // The control, or, once it went, the same control made anew in its window; none when neither.
  QWidget *now() const {
    if (control || !window || (objectName.isEmpty() && accessibleName.isEmpty())) return control;
    for (QWidget *w : window->findChildren<QWidget *>(objectName))
      if (w->isVisible() && w->metaObject()->className() == className && w->accessibleName() == accessibleName)
        return w;
    return nullptr;
  }
};
inline Opener &keyboardOpener() {
  static Opener opener;
  return opener;
}
// Gives `control` the keyboard as Tab would, and notes it as what the next dialog opens from.
inline void takeKeyboardFor(QWidget *control) {
  control->activateWindow();
  control->setFocus(Qt::TabFocusReason);
  keyboardOpener() = {control, control->window(), control->metaObject()->className(), control->objectName(),
                      control->accessibleName()};
}
// Presses `button` as the walk presses: a click, or Space on it once it has the keyboard.
inline void pressButton(QAbstractButton *button) {
  if (!pressesByKeyboard()) {
    button->click();
    return;
  }
  takeKeyboardFor(button);
  press_kinds::keys(button, Qt::Key_Space, 1, false);
}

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
  pressButton(opener);
  QMenu *menu = nullptr;
  if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 3000))
    return false;
  for (QAction *action : menu->actions())
    if (action->isEnabled() && action->text().remove(QLatin1Char('&')) == text) {
      if (pressesByKeyboard()) {
        // The entry made the menu's active one, as the arrows make it, and chosen with Return.
        menu->setActiveAction(action);
        press_kinds::keys(menu, Qt::Key_Return, 1, false);
        return true;
      }
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return true;
    }
  menu->close();
  return false;
}

// Reports a press of the first card of `page` that has the button, menu entry or chip `key` (and,
// when `showing` is given, shows a chip with that icon).
inline bool pressCard(QWidget *page, const QString &key, const QString &showing = {}) {
  auto *list = page ? page->findChild<AdminCardList *>() : nullptr;
  if (!list) return false;
  const QList<AdminCard> &cards = list->cardModel()->cards();
  for (qsizetype row = 0; row < cards.size(); ++row) {
    const AdminCard &card = cards.at(row);
    QList<AdminCard::Button> offered = card.buttons + card.menu + card.groupChips;
    const bool has = card.clickKey == key || std::any_of(offered.cbegin(), offered.cend(), [&](const auto &button) {
                       return button.key == key && button.enabled;
                     });
    const bool shows =
        showing.isEmpty() || std::any_of(card.chips.cbegin(), card.chips.cend(),
                                         [&](const AdminCard::Chip &chip) { return chip.icon == showing; });
    if (has && shows) {
      // From the keyboard, the card is the list's current row as its menu key opens its actions.
      if (pressesByKeyboard()) {
        takeKeyboardFor(list);
        list->setCurrentIndex(list->cardModel()->index(int(row)));
      }
      const QString cardKey = card.key;
      Q_EMIT list->buttonClicked(cardKey, key);
      return true;
    }
  }
  return false;
}

// Clicks the first shown and free button of `window` named `name`; false when there is none.
inline bool clickIn(QWidget *window, const QString &name) {
  for (auto *button : window->findChildren<QAbstractButton *>(name))
    if (button->isVisible() && button->isEnabled()) {
      pressButton(button);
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

// A short one-line field of a stored record that a walk changes as a user would: the first figure
// shown whole, else the first short text; none when `form` has neither. `skip` leaves out the
// fields a walk must not touch.
struct ShortField {
  QLineEdit *field = nullptr;
  bool figure = false;
};
inline ShortField shortFieldOf(QWidget *form, const std::function<bool(QLineEdit *)> &skip) {
  ShortField found;
  for (QLineEdit *field : form->findChildren<QLineEdit *>()) {
    if (!field->isVisible() || !field->isEnabled() || field->isReadOnly() || skip(field)) continue;
    const QString shown = field->text();
    if (shown.isEmpty() || shown.size() > 40 || shown.contains(QLatin1Char('\n'))) continue;
    bool number = false;
    shown.toDouble(&number);
    if (number) return {field, true};
    if (!found.field) found.field = field;
  }
  return found;
}
// Changes it: a digit in front of a figure changes what it is worth (49.90 becomes 149.90), as one
// after its decimals may not; a text is lengthened by a word.
inline void changeShortField(const ShortField &found) {
  found.field->setFocus();
  if (found.figure) {
    found.field->home(false);
    QTest::keyClick(found.field, Qt::Key_1);
  } else {
    found.field->end(false);
    QTest::keyClicks(found.field, QStringLiteral(" 2"));
  }
}

}  // namespace screen_walk
