/*
 * Shows post cards in two ways, as rows of a list painted by a delegate and as one standalone
 * widget, and runs their share and contact buttons. Both take button positions from
 * postCardButtons with the rectangle and style they paint with, so hits match what is drawn. Mouse
 * and keyboard meet in trigger() for the list and press() for the single card, which go on to
 * sharePost or startContact. The list holds the focused row as its current index and the button in
 * part_; the delegate holds the hovered and pressed parts. The list's button focus and keys need a
 * BoardCardDelegate as its item delegate.
 */
#include "features/exchange/post_card_view.h"

#include "core/errors.h"
#include "core/platform/vemtor_share_service.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/exchange/ad_events.h"
#include "features/exchange/board_card_accessible.h"
#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/board_post_model.h"
#include "shared/focus_ring.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/press_burst.h"
#include "shared/record_actions.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>

// Runs one contact request from click to result. The parameters are taken by value because the
// coroutine outlives its caller's statement, and references would dangle after the first
// suspension. The context is a QPointer since the widget may be destroyed while the request is
// under way; it is tested again before each later use.
QCoro::Task<> contactPoster(QPointer<QWidget> context, BoardPost post, std::function<void()> onContacted) {
  QPointer<AppState> state = context ? AppState::of(context) : nullptr;
  if (!state) co_return;
  ApiClient *api = state->api();
  const std::optional<qint64> advertisement = postAdvertisementId(post);
  // The click is reported before the request, so it is sent even when the request then fails;
  // chatStarted below is sent only after success.
  sendAdEvent(api, advertisement, AdTrackingEvent::click);
  try {
    if (const auto *load = std::get_if<FreightLoad>(&post)) {
      QCoro::Task<> request = state->exchange().contactLoad(*load);
      co_await std::move(request);
    } else {
      QCoro::Task<> request = state->exchange().contactVehicle(std::get<VehiclePost>(post));
      co_await std::move(request);
    }
  } catch (...) {
    // The user pressed the button, so the user hears why nothing opened.
    if (context) MessageBar::show(context, errorText(std::current_exception()));
    co_return;
  }
  sendAdEvent(api, advertisement, AdTrackingEvent::chatStarted);
  // The callback is skipped once the widget is gone, as it may refer to things that went with it.
  if (context && onContacted) onContacted();
}

RecordActions *postContactSteps(QObject *owner) { return new RecordActions(QStringLiteral("postContact"), {}, owner); }

// Starts contactPoster under a key that names the post. The type prefix is needed because a load
// and a vehicle may share an id: 7 gives "load:7" or "vehicle:7".
void startContact(RecordActions *steps, QWidget *context, const BoardPost &post, std::function<void()> onContacted) {
  const QString key = std::visit(
      [](const auto &p) -> QString {
        const bool load = std::is_same_v<std::decay_t<decltype(p)>, FreightLoad>;
        return (load ? QStringLiteral("load:") : QStringLiteral("vehicle:")) + QString::number(p.id);
      },
      post);
  QPointer<QWidget> guarded(context);
  // The closure holds copies and a guarded pointer, so it does not depend on this call's
  // arguments. It is no coroutine itself: it hands its captures by value to contactPoster, whose
  // frame keeps them.
  steps->start(
      key, [guarded, post, onContacted] { return contactPoster(guarded, post, onContacted); },
      QStringLiteral("contact the poster"));
}

void sharePost(const BoardPost &post) {
  QCoro::Task<ShareResult> share = std::holds_alternative<FreightLoad>(post)
                                       ? VemtorShareService::shareLoad(std::get<FreightLoad>(post))
                                       : VemtorShareService::shareVehicle(std::get<VehiclePost>(post));
  // The inner lambda captures nothing and takes the task as a parameter. A parameter is moved into
  // the coroutine frame, while captures would die with the temporary closure at the end of this
  // statement. The share result is dropped.
  runDetached([](QCoro::Task<ShareResult> task) -> QCoro::Task<> { co_await std::move(task); }(std::move(share)),
              QStringLiteral("share the post"));
}

// Gives 0 when there is no application state or nobody is signed in. It is read anew at each paint
// and click, so a change of user needs no update here.
qint64 userCompanyId(const QWidget *widget) {
  const AppState *state = AppState::of(widget);
  return state && state->session().user() ? state->session().user()->company.id : 0;
}

// ---- The list's delegate.

BoardCardDelegate::BoardCardDelegate(QListView *view, std::function<void()> onContacted)
    : QStyledItemDelegate(view), view_(view), onContacted_(std::move(onContacted)), contacts_(postContactSteps(this)) {
  // Without tracking, move events arrive only while a button is held, and hover() would miss plain
  // movement.
  view_->viewport()->setMouseTracking(true);
  restyle();
}

// Card height, button positions and tooltip texts all come from style_, so it has to be renewed
// when the view's fonts, theme or language change; otherwise painting and hit tests go on with the
// old measures.
void BoardCardDelegate::restyle() { style_ = PostCardStyle::of(view_); }

// Null when the view has no model or one of another type, which is why the callers test it.
const BoardFilterProxy *BoardCardDelegate::proxy() const { return qobject_cast<BoardFilterProxy *>(view_->model()); }

// Takes a row as shown and maps it through the proxy, since filtering makes it differ from the row
// in the post model. A row out of range, or a view without the proxy, gives a default FreightLoad
// instead of failing, so callers that act on a post must check the row first, as trigger() does.
BoardPost BoardCardDelegate::postAt(int row) const {
  const BoardFilterProxy *shown = proxy();
  if (!shown || row < 0 || row >= shown->rowCount()) return FreightLoad{};
  const QModelIndex source = shown->mapToSource(shown->index(row, 0));
  const BoardPostModel *posts = shown->posts();
  if (posts->kind() == BoardKind::loads) return posts->load(source.row());
  return posts->vehicle(source.row());
}

// In viewport coordinates, with the card's own height and not the row's. paint() and editorEvent()
// build the same rectangle from the option.
QRect BoardCardDelegate::cardRect(int row) const {
  const QRect r = view_->visualRect(view_->model()->index(row, 0));
  return QRect(r.left(), r.top(), r.width(), style_.cardHeight());
}

PostCardButtons BoardCardDelegate::buttons(int row) const {
  return postCardButtons(cardRect(row), postAt(row), style_);
}

QSize BoardCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
  return QSize(option.rect.width(), rowHeight());
}

void BoardCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  // postAt() reads rows of the view's proxy, so an index of another model would paint an unrelated
  // post.
  if (!proxy() || index.model() != proxy()) return;
  const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), style_.cardHeight());
  const BoardPost post = postAt(index.row());
  PostCardState state;
  state.ownPost = isOwnPost(post, userCompanyId(view_));
  if (hoveredRow_ == index) state.hovered = hoveredPart_;
  if (auto *list = qobject_cast<BoardCardList *>(view_); list && list->focusedRow() == index.row())
    if (focus_ring::shows(list)) state.focused = list->focusedPart();
  paintPostCard(*painter, card, post, style_, state);
}

// A click is a left press and release on the same button of the same row. Pressing on a button
// claims the event; a press elsewhere is noted as none and left to the view. For example, pressing
// share and releasing on contact triggers nothing.
bool BoardCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) {
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
  auto *mouse = static_cast<QMouseEvent *>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), style_.cardHeight());
  const BoardPost post = postAt(index.row());
  const PostCardPart part = postCardButtons(card, post, style_).at(mouse->position().toPoint());
  if (event->type() == QEvent::MouseButtonPress) {
    pressedRow_ = index;
    pressedPart_ = part;
    return part != PostCardPart::none;
  }
  const bool clicked = part != PostCardPart::none && pressedRow_ == index && pressedPart_ == part;
  // Cleared before trigger() and also when the release is no click, so an old press cannot pair
  // with a later release.
  pressedRow_ = QPersistentModelIndex();
  pressedPart_ = PostCardPart::none;
  if (!clicked) return false;
  // The result is ignored: a click on a disabled contact button does nothing but still counts as
  // handled.
  trigger(index.row(), part);
  return true;
}

bool BoardCardDelegate::enabled(int row, PostCardPart part) const {
  if (part == PostCardPart::share) return true;
  return part == PostCardPart::contact && !isOwnPost(postAt(row), userCompanyId(view_));
}

// Used by both mouse and keyboard. It checks the row and the button again, so callers need not
// know whether the contact button is enabled. Returns true when an action was started, not when it
// has succeeded.
bool BoardCardDelegate::trigger(int row, PostCardPart part) {
  if (!proxy() || row < 0 || row >= proxy()->rowCount() || !enabled(row, part)) return false;
  const BoardPost post = postAt(row);
  if (part == PostCardPart::share)
    sharePost(post);
  else
    startContact(contacts_, view_, post, onContacted_);
  return true;
}

bool BoardCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) {
  if (event->type() == QEvent::ToolTip && index.isValid()) {
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), style_.cardHeight());
    const BoardPost post = postAt(index.row());
    if (postCardButtons(card, post, style_).at(event->pos()) == PostCardPart::share) {
      QToolTip::showText(event->globalPos(), postShareTooltip(style_.texts, post), view);
      return true;
    }
    // Returning true away from the share button as well keeps the base class from showing a
    // tooltip of its own for the row.
    QToolTip::hideText();
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Moves the highlight to the button under `point`, in viewport coordinates. A point outside the
// rows gives an invalid index and so clears it.
void BoardCardDelegate::hover(const QPoint &point) {
  const QModelIndex index = view_->indexAt(point);
  PostCardPart part = PostCardPart::none;
  if (index.isValid()) part = buttons(index.row()).at(point);
  // Mouse moves come in quick succession; repainting is only needed when the row or the button
  // changes.
  if (QPersistentModelIndex(index) == hoveredRow_ && part == hoveredPart_) return;
  // The old row is repainted as well as the new one, or its highlight would stay on screen.
  if (hoveredRow_.isValid()) view_->viewport()->update(view_->visualRect(hoveredRow_));
  hoveredRow_ = index;
  hoveredPart_ = part;
  if (index.isValid()) view_->viewport()->update(view_->visualRect(index));
  const bool active = part == PostCardPart::share ||
                      (part == PostCardPart::contact && !isOwnPost(postAt(index.row()), userCompanyId(view_)));
  view_->viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- The list.

BoardCardList::BoardCardList(QWidget *parent) : QListView(parent) {
  installBoardCardAccessibility();
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // Tab reaches the cards' buttons; a click on a card leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
}

// Null while another delegate is set, such as the one a QListView starts with.
BoardCardDelegate *BoardCardList::cards() const { return qobject_cast<BoardCardDelegate *>(itemDelegate()); }

// The current index outlives the focus, so it alone does not say that a card is focused; without
// focus this gives -1 and no ring is painted.
int BoardCardList::focusedRow() const {
  const QModelIndex current = currentIndex();
  return hasFocus() && current.isValid() ? current.row() : -1;
}

// Makes one button of one card the focused one: stores it, repaints, scrolls it into sight and
// reports the move. An invalid row or the part none changes nothing.
void BoardCardList::focusButton(int row, PostCardPart part) {
  if (!model() || row < 0 || row >= model()->rowCount() || part == PostCardPart::none) return;
  const QModelIndex before = currentIndex();
  // Set before the current index, so whatever reacts to the index change already finds the new
  // button.
  part_ = part;
  setCurrentIndex(model()->index(row, 0));
  // Moving between two buttons of one card leaves the current index as it is, so the view would
  // not repaint by itself.
  if (before.isValid()) viewport()->update(visualRect(before));
  viewport()->update(visualRect(currentIndex()));
  // The list is as tall as its rows: the column's scroll area brings the card into sight.
  const QRect card = visualRect(currentIndex());
  // Looks upwards for the nearest scroll area whose content holds this list, passing over those
  // that do not.
  for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
    auto *area = qobject_cast<QScrollArea *>(w);
    if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
    const QPoint centre = viewport()->mapTo(area->widget(), card.center());
    // The margin around the centre is half a card plus 8 pixels, so the whole card comes into
    // view: a card 200 high asks for 108 above and below its centre.
    area->ensureVisible(centre.x(), centre.y(), 0, card.height() / 2 + 8);
    break;
  }
  boardCardFocusMoved(this, row);
}

// First and last row at least partly visible, or {-1, -1} when none is. The list's viewport is cut
// down to what the surrounding scroll area shows. With rows 200 high and sight from 250 to 649,
// row 0 ends at 199 and is skipped, rows 1 to 3 count, and the result is {1, 3}.
std::pair<int, int> BoardCardList::rowsInSight() const {
  QRect sight = viewport()->rect();
  for (QWidget *w = parentWidget(); w; w = w->parentWidget())
    if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(this)) {
      const QRect shown = area->viewport()->rect();
      sight &= QRect(viewport()->mapFrom(area->viewport(), shown.topLeft()), shown.size());
      break;
    }
  const int rows = model() ? model()->rowCount() : 0;
  int first = -1, last = -1;
  for (int r = 0; r < rows; ++r) {
    const QRect card = visualRect(model()->index(r, 0));
    if (card.bottom() < sight.top()) continue;
    // Rows run from top to bottom, so none after this one can be in sight.
    if (card.top() > sight.bottom()) break;
    if (first < 0) first = r;
    last = r;
  }
  return {first, last};
}

// Finds the next or previous enabled button by numbering them all: share is row * 2, contact one
// more. Going forward from share on row 2 (4) tries 5, its contact button; if that is disabled, 6
// is share on row 3. A row of -1 means that there is none left in that direction.
std::pair<int, PostCardPart> BoardCardList::neighbour(int row, PostCardPart part, bool forward) const {
  const int rows = model() ? model()->rowCount() : 0;
  BoardCardDelegate *delegate = cards();
  if (!delegate) return {-1, PostCardPart::none};
  // Share, then contact, card after card.
  int at = row * 2 + (part == PostCardPart::contact ? 1 : 0);
  for (at += forward ? 1 : -1; at >= 0 && at < rows * 2; at += forward ? 1 : -1) {
    const PostCardPart candidate = at % 2 ? PostCardPart::contact : PostCardPart::share;
    if (delegate->enabled(at / 2, candidate)) return {at / 2, candidate};
  }
  return {-1, PostCardPart::none};
}

// Tab steps through the buttons within the list. Past the first or last one the base class takes
// over, so that the focus can move on to other widgets.
bool BoardCardList::focusNextPrevChild(bool next) {
  if (hasFocus() && currentIndex().isValid()) {
    const auto [row, part] = neighbour(currentIndex().row(), part_, next);
    if (row >= 0) {
      focus_ring::keyboardUsed(this);
      focusButton(row, part);
      return true;
    }
  }
  return QListView::focusNextPrevChild(next);
}

// Chooses the button that receives the focus. Reasons other than Tab and Shift+Tab, such as the
// window becoming active again, keep the current row and button if there is a row.
void BoardCardList::focusInEvent(QFocusEvent *event) {
  QListView::focusInEvent(event);
  const int rows = model() ? model()->rowCount() : 0;
  if (rows == 0 || !cards()) return;
  const auto [first, last] = rowsInSight();
  const bool backwards = event->reason() == Qt::BacktabFocusReason;
  int row = currentIndex().isValid() ? currentIndex().row() : -1;
  PostCardPart part = part_;
  if (event->reason() == Qt::TabFocusReason || backwards || row < 0) {
    // Entering by Tab starts at the first card in sight (Shift+Tab at the last one's last button).
    row = first >= 0 ? (backwards ? last : first) : 0;
    part = backwards && cards()->enabled(row, PostCardPart::contact) ? PostCardPart::contact : PostCardPart::share;
  }
  focusButton(row, part);
}

void BoardCardList::focusOutEvent(QFocusEvent *event) {
  QListView::focusOutEvent(event);
  // The focus is already gone here, so this repaint removes the ring from the card.
  if (currentIndex().isValid()) viewport()->update(visualRect(currentIndex()));
}

void BoardCardList::keyPressEvent(QKeyEvent *event) {
  const int rows = model() ? model()->rowCount() : 0;
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  // Keypad arrows and Enter carry KeypadModifier, so it is let through; other modifiers are not
  // handled here. Calling QWidget's handler instead of QListView's leaves out the list's own key
  // handling, such as search by typing, and lets the parent have the key.
  if (!cards() || row < 0 || rows == 0 || (event->modifiers() & ~Qt::KeypadModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Left and Right switch between a card's buttons; Up and Down keep the button where they can.
  const auto usable = [this](int r, PostCardPart p) { return cards()->enabled(r, p) ? p : PostCardPart::share; };
  switch (event->key()) {
    case Qt::Key_Up:
      // At the first card nothing moves, yet the key is still accepted below and does not reach
      // the parent; Down at the last card does the same.
      if (row > 0) focusButton(row - 1, usable(row - 1, part_));
      break;
    case Qt::Key_Down:
      if (row + 1 < rows) focusButton(row + 1, usable(row + 1, part_));
      break;
    case Qt::Key_Home:
      focusButton(0, usable(0, part_));
      break;
    case Qt::Key_End:
      focusButton(rows - 1, usable(rows - 1, part_));
      break;
    case Qt::Key_Left:
      focusButton(row, PostCardPart::share);
      break;
    case Qt::Key_Right:
      focusButton(row, usable(row, PostCardPart::contact));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // A held key presses once (press_burst.h).
      if (press_burst::keyActs(event)) cards()->trigger(row, part_);
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  focus_ring::keyboardUsed(this);
  event->accept();
}

bool BoardCardList::viewportEvent(QEvent *event) {
  if (auto *cards = qobject_cast<BoardCardDelegate *>(itemDelegate())) {
    if (event->type() == QEvent::MouseMove)
      cards->hover(static_cast<QMouseEvent *>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave)
      cards->hover(QPoint(-1, -1));
  }
  return QListView::viewportEvent(event);
}

// ---- One card.

PostCardView::PostCardView(BoardPost post, std::function<void()> onContacted, QWidget *parent)
    : QWidget(parent), post_(std::move(post)), onContacted_(std::move(onContacted)), contacts_(postContactSteps(this)) {
  setObjectName(QStringLiteral("postCard"));
  setMouseTracking(true);
  style_ = PostCardStyle::of(this);
  setMinimumHeight(style_.cardHeight());
  setFocusPolicy(Qt::TabFocus);
  setAccessibleDescription(postCardAccessibleDescription(post_));
  setAccessibleName(std::visit(
      [](const auto &p) {
        if constexpr (std::is_same_v<std::decay_t<decltype(p)>, FreightLoad>)
          return long_text::lineOf(p.referenceNumber);
        else
          return long_text::lineOf(p.truckType);
      },
      post_));
}

QSize PostCardView::sizeHint() const { return QSize(640, style_.cardHeight()); }

// Uses the same rectangle as paintEvent(); a change to one has to be made in the other, or clicks
// miss the drawn buttons.
PostCardButtons PostCardView::buttons() const {
  return postCardButtons(QRect(0, 0, width(), style_.cardHeight()), post_, style_);
}

void PostCardView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  PostCardState state;
  state.ownPost = isOwnPost(post_, userCompanyId(this));
  state.hovered = hovered_;
  if (focus_ring::shows(this)) state.focused = focused_;
  paintPostCard(painter, QRect(0, 0, width(), style_.cardHeight()), post_, style_, state);
}

// A new parent counts too, because fonts, colours and the language table depend on where the
// widget sits. The height follows the fonts, so the layout is told as well.
void PostCardView::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
      event->type() == QEvent::LanguageChange) {
    style_ = PostCardStyle::of(this);
    setMinimumHeight(style_.cardHeight());
    updateGeometry();
    update();
  }
  QWidget::changeEvent(event);
}

void PostCardView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // One impression for each view, however often it is hidden and shown. The flag is set even if no
  // application state is found, so it is not tried again.
  if (impressionSent_) return;
  impressionSent_ = true;
  if (AppState *state = AppState::of(this))
    sendAdEvent(state->api(), postAdvertisementId(post_), AdTrackingEvent::impression);
}

void PostCardView::mouseMoveEvent(QMouseEvent *event) {
  const PostCardPart part = buttons().at(event->position().toPoint());
  // Cursor and repaint follow a change of part only; leaveEvent() resets hovered_, so coming back
  // to a button counts as a change.
  if (part != hovered_) {
    hovered_ = part;
    const bool active =
        part == PostCardPart::share || (part == PostCardPart::contact && !isOwnPost(post_, userCompanyId(this)));
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void PostCardView::mousePressEvent(QMouseEvent *event) {
  // A press of another mouse button stores none and thereby cancels a click in progress.
  pressed_ = event->button() == Qt::LeftButton ? buttons().at(event->position().toPoint()) : PostCardPart::none;
}

void PostCardView::mouseReleaseEvent(QMouseEvent *event) {
  const PostCardPart part = buttons().at(event->position().toPoint());
  const bool clicked = event->button() == Qt::LeftButton && part != PostCardPart::none && part == pressed_;
  pressed_ = PostCardPart::none;
  if (clicked) press(part);
}

bool PostCardView::contactEnabled() const { return !isOwnPost(post_, userCompanyId(this)); }

// Tests the contact button again, since mouse clicks reach this even when it is drawn disabled.
// The part none does nothing.
void PostCardView::press(PostCardPart part) {
  if (part == PostCardPart::share)
    sharePost(post_);
  else if (part == PostCardPart::contact && contactEnabled())
    startContact(contacts_, this, post_, onContacted_);
}

void PostCardView::focusInEvent(QFocusEvent *event) {
  QWidget::focusInEvent(event);
  // Tab enters at the first button, Shift+Tab at the last enabled one. Other reasons keep
  // focused_, so returning to the window finds the same button.
  if (event->reason() == Qt::TabFocusReason) focused_ = PostCardPart::share;
  if (event->reason() == Qt::BacktabFocusReason)
    focused_ = contactEnabled() ? PostCardPart::contact : PostCardPart::share;
  update();
}

void PostCardView::focusOutEvent(QFocusEvent *event) {
  QWidget::focusOutEvent(event);
  update();
}

bool PostCardView::focusNextPrevChild(bool next) {
  // Tab goes from the share button on to the contact button before it leaves the card.
  const PostCardPart to = next ? PostCardPart::contact : PostCardPart::share;
  // From share, Tab goes to contact if that is enabled; from contact, `to` equals focused_ and the
  // base class moves the focus out of the card. Shift+Tab runs the other way, and share needs no
  // check as it is always enabled.
  if (hasFocus() && focused_ != to && (to == PostCardPart::share || contactEnabled())) {
    focused_ = to;
    focus_ring::keyboardUsed(this);
    update();
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

void PostCardView::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Left:
      focused_ = PostCardPart::share;
      break;
    case Qt::Key_Right:
      // On the user's own post the focus stays where it is.
      if (contactEnabled()) focused_ = PostCardPart::contact;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (press_burst::keyActs(event)) press(focused_);
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  focus_ring::keyboardUsed(this);
  update();
}

void PostCardView::leaveEvent(QEvent *event) {
  hovered_ = PostCardPart::none;
  update();
  QWidget::leaveEvent(event);
}

bool PostCardView::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    auto *help = static_cast<QHelpEvent *>(event);
    if (buttons().at(help->pos()) == PostCardPart::share)
      QToolTip::showText(help->globalPos(), postShareTooltip(style_.texts, post_), this);
    else
      QToolTip::hideText();
    // Handled in both cases, so QWidget's own tooltip handling does not run.
    return true;
  }
  return QWidget::event(event);
}
