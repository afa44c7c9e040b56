/*
 * Builds a flat line frame without a parent, so the caller must own it.
 */
#include "shared/divider.h"

QFrame *divider(Qt::Orientation orientation) {
  auto *line = new QFrame;
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}
