#include "features/exchange/post_card_view.h"

#include "core/errors.h"
#include "core/platform/vemtor_share_service.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/exchange/ad_events.h"
#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/board_post_model.h"
#include "shared/message_bar.h"

#include <QEvent>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

QCoro::Task<> contactPoster(QPointer<QWidget> context, BoardPost post, std::function<void()> onContacted) {
  QPointer<AppState> state = context ? AppState::of(context) : nullptr;
  if (!state) co_return;
  ApiClient *api = state->api();
  const std::optional<qint64> advertisement = postAdvertisementId(post);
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
  if (context && onContacted) onContacted();
}

void sharePost(const BoardPost &post) {
  QCoro::Task<ShareResult> share = std::holds_alternative<FreightLoad>(post)
                                       ? VemtorShareService::shareLoad(std::get<FreightLoad>(post))
                                       : VemtorShareService::shareVehicle(std::get<VehiclePost>(post));
  runDetached([](QCoro::Task<ShareResult> task) -> QCoro::Task<> { co_await std::move(task); }(std::move(share)),
              QStringLiteral("share the post"));
}

qint64 userCompanyId(const QWidget *widget) {
  const AppState *state = AppState::of(widget);
  return state && state->session().user() ? state->session().user()->company.id : 0;
}

// ---- The list's delegate.

BoardCardDelegate::BoardCardDelegate(QListView *view, std::function<void()> onContacted)
    : QStyledItemDelegate(view), view_(view), onContacted_(std::move(onContacted)) {
  view_->viewport()->setMouseTracking(true);
  restyle();
}

void BoardCardDelegate::restyle() { style_ = PostCardStyle::of(view_); }

const BoardFilterProxy *BoardCardDelegate::proxy() const { return qobject_cast<BoardFilterProxy *>(view_->model()); }

BoardPost BoardCardDelegate::postAt(int row) const {
  const BoardFilterProxy *shown = proxy();
  if (!shown || row < 0 || row >= shown->rowCount()) return FreightLoad{};
  const QModelIndex source = shown->mapToSource(shown->index(row, 0));
  const BoardPostModel *posts = shown->posts();
  if (posts->kind() == BoardKind::loads) return posts->load(source.row());
  return posts->vehicle(source.row());
}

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
  if (!proxy() || index.model() != proxy()) return;
  const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), style_.cardHeight());
  const BoardPost post = postAt(index.row());
  PostCardState state;
  state.ownPost = isOwnPost(post, userCompanyId(view_));
  if (hoveredRow_ == index) state.hovered = hoveredPart_;
  paintPostCard(*painter, card, post, style_, state);
}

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
  pressedRow_ = QPersistentModelIndex();
  pressedPart_ = PostCardPart::none;
  if (!clicked) return false;
  if (part == PostCardPart::share) {
    sharePost(post);
  } else if (!isOwnPost(post, userCompanyId(view_))) {
    runDetached(contactPoster(view_, post, onContacted_), QStringLiteral("contact the poster"));
  }
  return true;
}

bool BoardCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) {
  if (event->type() == QEvent::ToolTip && index.isValid()) {
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(), style_.cardHeight());
    const BoardPost post = postAt(index.row());
    if (postCardButtons(card, post, style_).at(event->pos()) == PostCardPart::share) {
      QToolTip::showText(event->globalPos(), postShareTooltip(post), view);
      return true;
    }
    QToolTip::hideText();
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void BoardCardDelegate::hover(const QPoint &point) {
  const QModelIndex index = view_->indexAt(point);
  PostCardPart part = PostCardPart::none;
  if (index.isValid()) part = buttons(index.row()).at(point);
  if (QPersistentModelIndex(index) == hoveredRow_ && part == hoveredPart_) return;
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
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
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
    : QWidget(parent), post_(std::move(post)), onContacted_(std::move(onContacted)) {
  setObjectName(QStringLiteral("postCard"));
  setMouseTracking(true);
  style_ = PostCardStyle::of(this);
  setMinimumHeight(style_.cardHeight());
  setAccessibleName(std::visit(
      [](const auto &p) {
        if constexpr (std::is_same_v<std::decay_t<decltype(p)>, FreightLoad>)
          return p.referenceNumber;
        else
          return p.truckType;
      },
      post_));
}

QSize PostCardView::sizeHint() const { return QSize(640, style_.cardHeight()); }

PostCardButtons PostCardView::buttons() const {
  return postCardButtons(QRect(0, 0, width(), style_.cardHeight()), post_, style_);
}

void PostCardView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  PostCardState state;
  state.ownPost = isOwnPost(post_, userCompanyId(this));
  state.hovered = hovered_;
  paintPostCard(painter, QRect(0, 0, width(), style_.cardHeight()), post_, style_, state);
}

void PostCardView::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
    style_ = PostCardStyle::of(this);
    setMinimumHeight(style_.cardHeight());
    updateGeometry();
    update();
  }
  QWidget::changeEvent(event);
}

void PostCardView::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (impressionSent_) return;
  impressionSent_ = true;
  if (AppState *state = AppState::of(this))
    sendAdEvent(state->api(), postAdvertisementId(post_), AdTrackingEvent::impression);
}

void PostCardView::mouseMoveEvent(QMouseEvent *event) {
  const PostCardPart part = buttons().at(event->position().toPoint());
  if (part != hovered_) {
    hovered_ = part;
    const bool active =
        part == PostCardPart::share || (part == PostCardPart::contact && !isOwnPost(post_, userCompanyId(this)));
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
}

void PostCardView::mousePressEvent(QMouseEvent *event) {
  pressed_ = event->button() == Qt::LeftButton ? buttons().at(event->position().toPoint()) : PostCardPart::none;
}

void PostCardView::mouseReleaseEvent(QMouseEvent *event) {
  const PostCardPart part = buttons().at(event->position().toPoint());
  const bool clicked = event->button() == Qt::LeftButton && part != PostCardPart::none && part == pressed_;
  pressed_ = PostCardPart::none;
  if (!clicked) return;
  if (part == PostCardPart::share)
    sharePost(post_);
  else if (!isOwnPost(post_, userCompanyId(this)))
    runDetached(contactPoster(this, post_, onContacted_), QStringLiteral("contact the poster"));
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
      QToolTip::showText(help->globalPos(), postShareTooltip(post_), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}
