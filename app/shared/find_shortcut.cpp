#include "shared/find_shortcut.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

namespace {

// The fields that answer the Find key, in the order they asked.
QList<QPointer<QLineEdit>> &findFields() {
  static QList<QPointer<QLineEdit>> fields;
  return fields;
}

QList<QWidget *> ancestry(QWidget *widget) {
  QList<QWidget *> chain;
  for (QWidget *w = widget; w; w = w->parentWidget()) chain.prepend(w);
  return chain;
}

// How deep the lowest common ancestor of the two widgets lies below their window.
int sharedDepth(const QList<QWidget *> &a, const QList<QWidget *> &b) {
  int depth = 0;
  while (depth < a.size() && depth < b.size() && a.at(depth) == b.at(depth)) ++depth;
  return depth;
}

// Among the shown fields of the window: the one whose part of the window holds the focus (the
// deepest common ancestor with the focus widget); on a tie, the one whose part beside the others
// is the largest, the main list rather than a side pane.
QLineEdit *findTarget(QWidget *window) {
  const QList<QWidget *> focus = ancestry(QApplication::focusWidget());
  QLineEdit *best = nullptr;
  int bestDepth = -1;
  qint64 bestArea = -1;
  QList<QLineEdit *> shown;
  for (const QPointer<QLineEdit> &field : findFields())
    if (field && field->window() == window && field->isVisible() && field->isEnabled()) shown.append(field);
  for (QLineEdit *field : shown) {
    const QList<QWidget *> chain = ancestry(field);
    const int depth = focus.isEmpty() ? 0 : sharedDepth(chain, focus);
    // The field's own part: below the deepest ancestor it shares with any other shown field.
    int own = 0;
    for (QLineEdit *other : shown)
      if (other != field) own = std::max(own, sharedDepth(chain, ancestry(other)));
    const QWidget *part = chain.at(std::min(own, int(chain.size()) - 1));
    const qint64 area = qint64(part->width()) * part->height();
    if (depth > bestDepth || (depth == bestDepth && area > bestArea)) {
      best = field;
      bestDepth = depth;
      bestArea = area;
    }
  }
  return best;
}

}  // namespace

void focusOnFind(QLineEdit *field) {
  findFields().removeAll(nullptr);
  findFields().append(field);
  // A window shortcut of the field: it answers only while the field is visible, so a screen
  // that is not shown leaves the key to the one that is. Two shown fields make the key
  // ambiguous, and Qt then reports it to one of them; either way the target is chosen here.
  auto *shortcut = new QShortcut(QKeySequence::Find, field);
  shortcut->setContext(Qt::WindowShortcut);
  const auto find = [field] {
    QLineEdit *target = findTarget(field->window());
    if (!target) target = field;
    target->setFocus(Qt::ShortcutFocusReason);
    target->selectAll();
  };
  QObject::connect(shortcut, &QShortcut::activated, field, find);
  QObject::connect(shortcut, &QShortcut::activatedAmbiguously, field, find);
}
