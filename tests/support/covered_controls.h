// What a layer over a window hides: the controls and texts of a window (or a dialog's card)
// whose visible part the layer covers, for a message that must show beside them, not over them.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

// The visible controls and labels of `top` that `layer` covers, one line each ("QPushButton
// postPublish \"Publish load\""); parts scrolled out of sight do not count.
inline QStringList controlsCoveredBy(const QWidget *layer, QWidget *top) {
  QStringList found;
  if (!layer || !layer->isVisible()) return found;
  const QRect covering(layer->mapTo(top->window(), QPoint()), layer->size());
  for (QWidget *w : top->findChildren<QWidget *>()) {
    if (w == layer || layer->isAncestorOf(w) || !w->isVisible()) continue;
    const auto *label = qobject_cast<const QLabel *>(w);
    if (!(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
          qobject_cast<QPlainTextEdit *>(w) || (label && !label->text().isEmpty())))
      continue;
    // What shows of it: its rectangle cut by each parent's.
    QRect shown(w->mapTo(top->window(), QPoint()), w->size());
    for (QWidget *up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
      shown &= QRect(up->mapTo(top->window(), QPoint()), up->size());
    if (!shown.intersects(covering)) continue;
    QString text = label ? label->text() : QString();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) text = button->text();
    found << QStringLiteral("%1 %2 \"%3\"")
                 .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40));
  }
  return found;
}
