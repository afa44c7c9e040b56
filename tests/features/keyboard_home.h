// Where the keyboard belongs once a change pressed by a burst of keys is in, and what says it is
// elsewhere: the control pressed, else a row of the same list. Header only.
#pragma once

#include "features/change_scenes.h"
#include "shared/record_focus.h"
#include "shared/window_overlay.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace change_scenes {

// Where the keyboard belongs once the change of a burst of keys is in: on the control pressed
// while it is shown (a dialog it opened gave it back), else, the record drawn again or gone, on
// a row of the same list; never nowhere, nor outside the list (another screen's control, the rail).
struct KeyboardHome {
  QPointer<QWidget> window;
  // The control pressed; for an entry of a menu, or a control of a layer over the window, what
  // held the keyboard when the menu or the layer opened: the keyboard goes back there.
  QPointer<QWidget> control;
  // The list of records the control is on, its record's key and the record's place in it.
  QPointer<QWidget> list;
  QString record;
  qsizetype place = -1;
  QString described;
  // The control as a control made anew for the same record would be: outside a list, a screen
  // drawn again makes its one such control again.
  QByteArray className;
  QString objectName;
  QString accessibleName;

  static QString describe(const QWidget *w) {
    if (!w) return QStringLiteral("nowhere");
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->accessibleName(), w->objectName());
  }

  // The layer over the window (an overlay, a sheet, a dialog drawn in the window) that holds
  // `control`, if any.
  static const WindowOverlay *layerOf(const QWidget *control) {
    for (const QWidget *w = control; w && !w->isWindow(); w = w->parentWidget())
      if (const auto *layer = qobject_cast<const WindowOverlay *>(w)) return layer;
    return nullptr;
  }

  static KeyboardHome of(const Control &pressed) {
    KeyboardHome home;
    QWidget *control = pressed.widget;
    if (auto *menu = qobject_cast<QMenu *>(control))
      control = menu->parentWidget() ? menu->parentWidget()->window()->focusWidget() : nullptr;
    else if (const WindowOverlay *layer = layerOf(control))
      control = layer->opener();
    else if (auto *view = control ? qobject_cast<QAbstractItemView *>(control->parentWidget()) : nullptr;
             view && control == view->viewport())
      control = view;
    if (!control) return home;
    home.control = control;
    home.window = control->window();
    home.described = describe(control);
    home.className = control->metaObject()->className();
    home.objectName = control->objectName();
    home.accessibleName = control->accessibleName();
    for (QWidget *w = control; w && !w->isWindow(); w = w->parentWidget())
      if (RecordFocus::isRow(w)) {
        home.list = w->parentWidget();
        home.record = RecordFocus::keyOf(w);
        home.place = rowsOf(home.list).indexOf(w);
      }
    return home;
  }

  // The rows of `list` shown, top to bottom.
  static QList<QWidget *> rowsOf(QWidget *list) {
    QList<QWidget *> rows;
    for (QWidget *child : list->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (RecordFocus::isRow(child) && child->isVisible()) rows.append(child);
    std::stable_sort(rows.begin(), rows.end(), [list](const QWidget *a, const QWidget *b) {
      return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
    });
    return rows;
  }

  bool sameControl(const QWidget *w) const {
    return w->metaObject()->className() == className && w->objectName() == objectName &&
           w->accessibleName() == accessibleName;
  }

  // Within the list: on the same control of the record drawn again (or on its row, the control
  // off); the record gone, on the row that took its place (the last row when it was last), or on
  // the list once none is left. Never on another record's control.
  QString wrongPlaceInList(QWidget *now) const {
    const QList<QWidget *> rows = rowsOf(list);
    QWidget *same = nullptr;
    for (QWidget *row : rows)
      if (RecordFocus::keyOf(row) == record) same = row;
    if (same) {
      if (now == same) return {};
      if (same->isAncestorOf(now)) {
        const QList<QWidget *> controls = same->findChildren<QWidget *>();
        const bool made =
            std::any_of(controls.cbegin(), controls.cend(), [this](QWidget *w) { return sameControl(w); });
        if (!made || sameControl(now)) return {};
      }
      return "The keyboard is on " + describe(now) + ", not on " + described + " of its record drawn again";
    }
    QWidget *neighbour = rows.isEmpty() ? list.data() : rows.at(qMin(qMax(place, qsizetype(0)), rows.size() - 1));
    if (now == neighbour) return {};
    return "The record of " + described + " left; the keyboard is on " + describe(now) + ", not on " +
           describe(neighbour) + ", which took its place";
  }

  // Empty when the keyboard went on to `to`, the step's next control, or into it (a screen).
  static QString movedOn(const QWidget *to, const char *because) {
    const QWidget *now = to ? to->window()->focusWidget() : nullptr;
    if (to && now && (now == to || to->isAncestorOf(now))) return {};
    return "The keyboard is on " + describe(now) + ", not on " + describe(to) + ": " + QString::fromUtf8(because);
  }

  // Empty when the keyboard is where it belongs.
  QString wrongPlace() const {
    // The window closed with the change (a dialog whose work is done): nothing holds its keyboard.
    if (!window || !window->isVisible() || described.isEmpty()) return {};
    QWidget *now = window->focusWidget();
    if (control && control->isVisible())
      return now == control ? QString() : "The keyboard is on " + describe(now) + ", not on " + described;
    if (list && now && (now == list || list->isAncestorOf(now))) return wrongPlaceInList(now);
    if (!list && now && now->metaObject()->className() == className && now->objectName() == objectName &&
        now->accessibleName() == accessibleName)
      return {};
    return "The keyboard left " + described + "'s list: it is on " + describe(now);
  }
};

}  // namespace change_scenes
