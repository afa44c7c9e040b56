// The frame around the open conversation's column, which tells the views inside it (the
// message actions overlay) where the chat pane is, so they stay inside it.
#pragma once

#include <QRect>
#include <QWidget>
#include <optional>

class ChatPaneBoundary : public QWidget {
  Q_OBJECT
 public:
  // Takes `column` as its one child, filling it.
  explicit ChatPaneBoundary(QWidget *column, QWidget *parent = nullptr);
  QWidget *column() const { return column_; }

 private:
  QWidget *column_;
};

namespace ChatPaneBoundsScope {
// The conversation column's rectangle in window coordinates, for a widget inside a
// ChatPaneBoundary; none outside one, while the column is hidden or before it has a size.
std::optional<QRect> globalRectOf(const QWidget *context);
}  // namespace ChatPaneBoundsScope
