#include "shared/find_shortcut.h"

#include <QLineEdit>
#include <QShortcut>

void focusOnFind(QLineEdit *field) {
  // A window shortcut of the field: it answers only while the field is visible, so a screen
  // that is not shown leaves the key to the one that is.
  auto *shortcut = new QShortcut(QKeySequence::Find, field);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, field, [field] {
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
  });
}
