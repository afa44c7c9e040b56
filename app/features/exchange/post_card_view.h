// The cards as the user meets them: the board list's delegate (hover, the two buttons, their
// tooltips) and one card as a widget for the shared-post sheet; both contact and share through
// the functions here.
#pragma once

#include "features/exchange/post_card.h"

#include <QCoro/QCoroTask>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class BoardFilterProxy;

// Contacts the poster: the "click" event, the contact request, then "chat-started" and
// `onContacted`. A failed request shows its error in `context`'s message bar and ends there.
QCoro::Task<> contactPoster(QPointer<QWidget> context, BoardPost post, std::function<void()> onContacted);
// Hands the post to the share sheet.
void sharePost(const BoardPost &post);
// The company of the signed-in user seen from `widget` (0 without one).
qint64 userCompanyId(const QWidget *widget);

// Paints the rows of a view over a board's filter proxy. It reads the posts through the view's
// current model, so it never reaches a proxy that was replaced or is gone.
class BoardCardDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kGap = 10;

  BoardCardDelegate(QListView *view, std::function<void()> onContacted);
  // Reads fonts, colours and icons again (theme, text size).
  void restyle();
  int rowHeight() const { return style_.cardHeight() + kGap; }
  // The post of a row of the view's model (an empty load when the view shows no board).
  BoardPost postAt(int row) const;
  // The card of a row in the view's coordinates, and its buttons.
  QRect cardRect(int row) const;
  PostCardButtons buttons(int row) const;

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;
  // The pointer at `point` of the viewport (outside: a point no row holds).
  void hover(const QPoint &point);

 private:
  const BoardFilterProxy *proxy() const;

  QListView *view_;
  std::function<void()> onContacted_;
  PostCardStyle style_;
  QPersistentModelIndex hoveredRow_;
  PostCardPart hoveredPart_ = PostCardPart::none;
  QPersistentModelIndex pressedRow_;
  PostCardPart pressedPart_ = PostCardPart::none;
};

// The board's post list: it tells its card delegate where the pointer is. Being the view's own
// handler, the tracking ends with the view and always reaches the view's current delegate.
class BoardCardList : public QListView {
  Q_OBJECT
 public:
  explicit BoardCardList(QWidget *parent = nullptr);

 protected:
  bool viewportEvent(QEvent *event) override;
};

// One card as a widget; it records the post's impression once when first shown.
class PostCardView : public QWidget {
  Q_OBJECT
 public:
  PostCardView(BoardPost post, std::function<void()> onContacted, QWidget *parent = nullptr);
  QSize sizeHint() const override;
  PostCardButtons buttons() const;
  const BoardPost &post() const { return post_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  bool event(QEvent *event) override;

 private:
  BoardPost post_;
  std::function<void()> onContacted_;
  PostCardStyle style_;
  PostCardPart hovered_ = PostCardPart::none;
  PostCardPart pressed_ = PostCardPart::none;
  bool impressionSent_ = false;
};
