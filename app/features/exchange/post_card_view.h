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
class RecordActions;

// Contacts the poster: the "click" event, the contact request, then "chat-started" and
// `onContacted`. A failed request shows its error in `context`'s message bar and ends there.
QCoro::Task<> contactPoster(QPointer<QWidget> context, BoardPost post, std::function<void()> onContacted);
// The same from a card's button, through the kit's step `steps`: one contact at a time per post,
// wherever it is shown, and a double-click contacts once.
void startContact(RecordActions *steps, QWidget *context, const BoardPost &post, std::function<void()> onContacted);
// The step of the posts' contacts for a view under `owner`.
RecordActions *postContactSteps(QObject *owner);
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
  // Runs the card's button as a click on it does: shares the post, or contacts its poster
  // (nothing on the user's own post). True when the button is enabled.
  bool trigger(int row, PostCardPart part);
  // Whether the button can be used (a card's contact is disabled on the user's own post).
  bool enabled(int row, PostCardPart part) const;

 private:
  const BoardFilterProxy *proxy() const;

  QListView *view_;
  std::function<void()> onContacted_;
  RecordActions *contacts_;
  PostCardStyle style_;
  QPersistentModelIndex hoveredRow_;
  PostCardPart hoveredPart_ = PostCardPart::none;
  QPersistentModelIndex pressedRow_;
  PostCardPart pressedPart_ = PostCardPart::none;
};

// The board's post list: it tells its card delegate where the pointer is. Being the view's own
// handler, the tracking ends with the view and always reaches the view's current delegate.
// With the keyboard, Tab and Shift+Tab walk the cards' share and contact buttons in reading
// order (leaving the list after the last one), Up and Down move between cards and Left and
// Right between a card's buttons, Enter or Space press the button; the list keeps the card in
// sight inside the column's scroll area.
class BoardCardList : public QListView {
  Q_OBJECT
 public:
  explicit BoardCardList(QWidget *parent = nullptr);

  // The card (row) and button the keyboard is on; none without the focus.
  int focusedRow() const;
  PostCardPart focusedPart() const { return hasFocus() ? part_ : PostCardPart::none; }
  // Puts the keyboard on the card's button and brings the card into sight.
  void focusButton(int row, PostCardPart part);

 protected:
  bool viewportEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  BoardCardDelegate *cards() const;
  // The next usable button in reading order from (row, part), or row -1.
  std::pair<int, PostCardPart> neighbour(int row, PostCardPart part, bool forward) const;
  // The rows whose cards show in the column's scroll area, first and last (-1 for none).
  std::pair<int, int> rowsInSight() const;

  PostCardPart part_ = PostCardPart::share;
};

// One card as a widget; it records the post's impression once when first shown. Tab and the
// arrow keys move between its share and contact buttons, Enter or Space press the one in focus.
class PostCardView : public QWidget {
  Q_OBJECT
 public:
  PostCardView(BoardPost post, std::function<void()> onContacted, QWidget *parent = nullptr);
  QSize sizeHint() const override;
  PostCardButtons buttons() const;
  const BoardPost &post() const { return post_; }
  // The button the keyboard is on; none without the focus.
  PostCardPart focusedPart() const { return hasFocus() ? focused_ : PostCardPart::none; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void press(PostCardPart part);
  bool contactEnabled() const;

  BoardPost post_;
  std::function<void()> onContacted_;
  RecordActions *contacts_;
  PostCardStyle style_;
  PostCardPart hovered_ = PostCardPart::none;
  PostCardPart pressed_ = PostCardPart::none;
  PostCardPart focused_ = PostCardPart::share;
  bool impressionSent_ = false;
};
