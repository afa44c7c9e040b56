/*
 * Lays a column into a frame without margins, and finds that column's place in its window for a
 * widget anywhere below the frame.
 */
#include "features/chat/screen/chat_pane_bounds.h"

#include <QVBoxLayout>

ChatPaneBoundary::ChatPaneBoundary(QWidget *column, QWidget *parent) : QWidget(parent), column_(column) {
  setObjectName(QStringLiteral("chatPaneBoundary"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(column_);
}

std::optional<QRect> ChatPaneBoundsScope::globalRectOf(const QWidget *context) {
  for (const QWidget *w = context; w; w = w->parentWidget()) {
    const auto *boundary = qobject_cast<const ChatPaneBoundary *>(w);
    if (!boundary) continue;
    const QWidget *column = boundary->column();
    // The nearest frame decides: with its column hidden or unsized the search ends, and outer
    // frames are not tried.
    if (!column->isVisible() || column->width() <= 0 || column->height() <= 0) return std::nullopt;
    return QRect(column->mapTo(column->window(), QPoint(0, 0)), column->size());
  }
  return std::nullopt;
}
