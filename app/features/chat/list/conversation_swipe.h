// The swipe panes of the conversation list. One row of a list at a time slides sideways to show
// two actions on a side: dragging it with the mouse or scrolling sideways with two fingers
// moves it, and letting go keeps it open or closes it. Each side's pane takes 0.44 of the row's
// width; a release that is not a fling keeps an opening pane from 0.28 on and a closing one above
// 0.16, and a fling opens or closes by its direction.
#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

class QVariantAnimation;

class ConversationSwipe : public QObject {
  Q_OBJECT
 public:
  static constexpr double kExtent = 0.44;
  static constexpr double kOpenThreshold = 0.28;
  static constexpr double kCloseThreshold = 0.16;
  // Logical pixels per second from which a release counts as a fling.
  static constexpr double kFlingVelocity = 700;

  // The row the panes belong to: its chat and the flags that, when they change, close it.
  struct RowKey {
    qint64 chatId = 0;
    bool pinned = false;
    bool archived = false;
    bool operator==(const RowKey &) const = default;
  };

  explicit ConversationSwipe(QObject *parent = nullptr);

  // The row that is open, opening or closing, if any.
  std::optional<RowKey> row() const { return row_; }
  // The slide of `chatId`'s row as a share of its width: above 0 the start panes show (the row
  // moves right), below 0 the end panes; 0 for every other row.
  double offsetOf(qint64 chatId) const;
  // Whether the row rests open (not dragged, not moving).
  bool isOpen(qint64 chatId) const;
  bool isDragging() const { return dragging_; }

  // A drag of `row` starts (another open row closes at once). `width` is the row's width.
  void begin(const RowKey &row, double width, qint64 timestampMs);
  // The pointer is `dx` logical pixels from where the drag began.
  void dragTo(double dx, qint64 timestampMs);
  // The drag ends: fling, thresholds, then the pane moves to rest.
  void end(qint64 timestampMs);
  // Closes the open row, moving it back or at once.
  void close(bool animate = true);
  // The row changed: its panes close at once when its pin or archive flag is not the one they
  // opened with, or when it is gone (`now` none).
  void rowChanged(qint64 chatId, const std::optional<RowKey> &now);

  // Tests shorten or drop the settle motion.
  static void setAnimationMs(int ms);

 Q_SIGNALS:
  void changed();

 private:
  void settleTo(double target);
  void setOffset(double offset);

  std::optional<RowKey> row_;
  double offset_ = 0;  // share of the width, signed
  double startOffset_ = 0;
  double width_ = 1;
  bool dragging_ = false;
  // The last two pointer samples, for the release velocity.
  double lastDx_ = 0, prevDx_ = 0;
  qint64 lastAt_ = 0, prevAt_ = 0;
  QPointer<QVariantAnimation> animation_;
};
