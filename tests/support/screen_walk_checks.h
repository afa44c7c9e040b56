// Checks every screen the walk reaches can share (what lies outside its window or past the
// painter's range, which stops of Tab have no name), and which of the program's listed screens
// and kinds of dialog a walk did not reach.
#pragma once

#include "features/admin/console/admin_pages.h"
#include "features/settings/settings_screen.h"
#include "shared/dialog_kind.h"
#include "shell/app_shell.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace screen_walk {

// The painter's coordinates are 16-bit: a widget larger than this is drawn empty.
inline constexpr int kPainterRange = 32767;

inline QString describe(const QWidget *widget) {
  QString text;
  if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) text = button->text();
  return QStringLiteral("%1 %2 \"%3\"")
      .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(40));
}

// The widgets of `window` (itself included) larger than the painter can draw.
inline QStringList beyondThePainter(QWidget *window) {
  QStringList found;
  QList<QWidget *> widgets = window->findChildren<QWidget *>();
  widgets.prepend(window);
  for (QWidget *widget : std::as_const(widgets))
    if (widget->width() > kPainterRange || widget->height() > kPainterRange)
      found << describe(widget) + QStringLiteral(" is %1 x %2 px").arg(widget->width()).arg(widget->height());
  return found;
}

// A control: what a user presses, types into or chooses from.
inline bool isControl(const QWidget *widget) {
  return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
         qobject_cast<const QComboBox *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
         qobject_cast<const QTextEdit *>(widget);
}

// Whether `widget` is part of a stock control (a field's buttons, a list's scroll bars), which the
// control places itself.
inline bool insideStockControl(const QWidget *widget) {
  for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
    if (qobject_cast<const QComboBox *>(up) || qobject_cast<const QLineEdit *>(up) ||
        qobject_cast<const QScrollBar *>(up) || qobject_cast<const QAbstractItemView *>(up) ||
        qobject_cast<const QPlainTextEdit *>(up) || qobject_cast<const QTextEdit *>(up))
      return true;
  return false;
}

// The visible controls of `window` that lie outside it: past its right or left edge, or below
// it where nothing scrolls. A control inside a scroll area may lie below the area's view (it
// scrolls there), but not sideways past it, unless the area scrolls sideways within a window's
// width. A page parked beside the view (a sliding page not shown) must be hidden: shown there, it
// would take the keyboard's Tab and reach screen readers.
inline QStringList controlsOutside(QWidget *window) {
  QStringList found;
  const QRect room = window->rect();
  for (QWidget *widget : window->findChildren<QWidget *>()) {
    if (!isControl(widget) || !widget->isVisibleTo(window) || insideStockControl(widget)) continue;
    // Clipped by the nearest scroll area's view, or by the window.
    QRect clip = room;
    const QWidget *clipper = window;
    bool scrollsDown = false;
    for (const QWidget *up = widget; up && up != window; up = up->parentWidget()) {
      const QWidget *parent = up->parentWidget();
      const auto *area = parent ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
      if (area && area->viewport() == parent && clipper == window) {
        clipper = parent;
        scrollsDown = true;
        // An area scrolls sideways on purpose when it shows its bar, or (the chat list's filter
        // chips) scrolls with chevrons of its own; never further than a window's width.
        const QWidget *owner = area->parentWidget();
        const bool sideways = (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
                               (owner && owner->objectName() == QLatin1String("chatFilterChips"))) &&
                              area->horizontalScrollBar()->maximum() <= room.width();
        clip = QRect(parent->mapTo(window, QPoint()), parent->size());
        if (sideways) clip.setWidth(clip.width() + area->horizontalScrollBar()->maximum());
      }
    }
    const QRect at(widget->mapTo(window, QPoint()), widget->size());
    const bool sideways = at.left() < clip.left() - 1 || at.right() > clip.right() + 1 || at.right() > room.right() + 1;
    const bool below = !scrollsDown && (at.top() < room.top() - 1 || at.bottom() > room.bottom() + 1);
    if (sideways || below)
      found << describe(widget) + QStringLiteral(" at x %1..%2, y %3..%4 of a %5 x %6 window")
                                      .arg(at.left())
                                      .arg(at.right())
                                      .arg(at.top())
                                      .arg(at.bottom())
                                      .arg(room.width())
                                      .arg(room.height());
  }
  return found;
}

// The shown stops of Tab in `window` without an accessible name: a screen reader meets them
// and can say nothing (a scroll area left focusable, a bare frame or list).
inline QStringList namelessTabStops(QWidget *window) {
  QStringList found;
  for (QWidget *widget : window->findChildren<QWidget *>()) {
    // A part of a stock control takes the focus for it and is named through it.
    if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(window) || !widget->isEnabled() ||
        widget->focusProxy() || insideStockControl(widget))
      continue;
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    if (node && node->text(QAccessible::Name).trimmed().isEmpty())
      found << describe(widget) + QStringLiteral(" at %1 x %2 is a stop of Tab without a name")
                                      .arg(widget->width())
                                      .arg(widget->height());
  }
  return found;
}

// The parts of the program a walk goes through: the account's sections (with texts longer than a
// screen shows at once, or not), the administrator's console, the sign-in screens.
inline const QList<DialogPart> kEveryPart{DialogPart::User, DialogPart::LongText, DialogPart::Console,
                                          DialogPart::SignedOut};

// The screens of the program's lists that a walk of `sections` (every section unless given) and
// `parts` (every part unless given) reaching `names` (as its visitor got them) did not reach: each
// of those sections, a settings section or sub-page, a console page, a conversation, a post's
// details, and every kind of dialog the program declares for those parts, each where its section
// was walked. A dialog the walk met without a declared kind is missed too, by its class.
inline QStringList notReached(const QStringList &names, QList<ShellSection> sections = {},
                              QList<DialogPart> parts = {}) {
  QStringList missing;
  const QMetaEnum all = QMetaEnum::fromType<ShellSection>();
  if (sections.isEmpty())
    for (int i = 0; i < all.keyCount(); ++i) sections << ShellSection(all.value(i));
  if (parts.isEmpty()) parts = kEveryPart;
  for (const ShellSection section : std::as_const(sections))
    if (!names.contains(QStringLiteral("section ") + QString::fromLatin1(all.valueToKey(int(section)))))
      missing << QString::fromLatin1(all.valueToKey(int(section)));
  const auto count = [&names](const QString &prefix) {
    return std::count_if(names.cbegin(), names.cend(), [&](const QString &name) { return name.startsWith(prefix); });
  };
  if (sections.contains(ShellSection::Settings)) {
    const QMetaEnum pages = QMetaEnum::fromType<SettingsSubPage>();
    for (int i = 0; i < pages.keyCount(); ++i)
      if (!names.contains(QStringLiteral("settings page ") + QString::fromLatin1(pages.key(i))))
        missing << QString::fromLatin1(pages.key(i));
    if (count(QStringLiteral("settings ")) - count(QStringLiteral("settings page ")) <
        qsizetype(kSettingsSections.size()))
      missing << QStringLiteral("a settings section");
  }
  if (sections.contains(ShellSection::Admin) && count(QStringLiteral("console ")) < kAdminPageCount)
    missing << QStringLiteral("a console page");
  const std::pair<ShellSection, const char *> screens[] = {{ShellSection::Chats, "conversation"},
                                                           {ShellSection::Exchange, "post details"},
                                                           {ShellSection::Admin, "console support ticket"}};
  for (const auto &[section, screen] : screens)
    if (sections.contains(section) && !names.contains(QString::fromLatin1(screen)))
      missing << QString::fromLatin1(screen);
  for (const DialogKindInfo &kind : dialogKinds()) {
    bool wanted = parts.contains(kind.part);
    if (kind.part == DialogPart::User || kind.part == DialogPart::LongText) {
      bool known = false;
      const auto section = ShellSection(all.keyToValue(kind.section, &known));
      if (!known) missing << QStringLiteral("the section of dialog %1").arg(QString::fromLatin1(kind.name));
      wanted = wanted && known && sections.contains(section);
    } else if (kind.part == DialogPart::Console) {
      wanted = wanted && sections.contains(ShellSection::Admin);
    }
    if (wanted && !names.contains(QStringLiteral("dialog ") + QString::fromLatin1(kind.name)))
      missing << QStringLiteral("dialog ") + QString::fromLatin1(kind.name);
  }
  for (const QString &name : names)
    if (name.startsWith(QLatin1String("dialog of no kind"))) missing << name;
  return missing;
}

}  // namespace screen_walk
