/*
 * Shows posts as painted cards in a scrolling list, or a panel with a spinner, message or error
 * when there are none. PostsPage::setPosts stores the paging flags, hands the rows to the model,
 * and the model's signals make the view lay out and paint them through the delegate. The footer is
 * an extra model row after the posts, covered by a real widget that updateFooter rebuilds. Clicks,
 * keys and scrolling travel the other way, as signals the page emits for its owner, which answers
 * by calling setPosts or setEmptyState again.
 */
#include "features/posts/post_list.h"

#include "features/posts/post_list_accessible.h"
#include "l10n/app_localizations.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/content_scroll_area.h"
#include "shared/focus_ring.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/press_burst.h"
#include "shared/pull_to_refresh.h"
#include "shared/themed_icon.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// ---- Model.

void PostListModel::setRows(const QList<PostCardRow> &rows, bool footer) {
  // The new list extends the old one when the old ids form its beginning in the same order. With
  // ids 1, 2 shown, 1, 2, 3 extends them, while 2, 1 or 1 alone resets the model. The size test
  // comes first so that rows[i] stays in range.
  bool extends = rows.size() >= rows_.size();
  for (qsizetype i = 0; extends && i < rows_.size(); ++i) extends = rows[i].id == rows_[i].id;
  if (!extends) {
    beginResetModel();
    rows_ = rows;
    footer_ = footer;
    endResetModel();
    return;
  }
  // The count before any insertion is both the index of the first new row and the index of the
  // present footer.
  const int shown = int(rows_.size());
  // A footer that goes is removed before rows are inserted, while it still sits at index `shown`.
  if (footer_ && !footer) {
    beginRemoveRows({}, shown, shown);
    footer_ = false;
    endRemoveRows();
  }
  for (int i = 0; i < shown; ++i) {
    // Unchanged rows send no signal, so an edited title or status updates just its own card.
    if (rows_[i] == rows[i]) continue;
    rows_[i] = rows[i];
    Q_EMIT dataChanged(index(i), index(i));
  }
  if (rows.size() > shown) {
    // New rows go in before the footer, which stays the last row.
    beginInsertRows({}, shown, int(rows.size()) - 1);
    // The loop above has already brought the first `shown` rows up to date, so assigning the whole
    // list adds nothing but the tail. Going from 20 to 30 posts inserts rows 20 to 29 and moves a
    // footer from row 20 to row 30.
    rows_ = rows;
    endInsertRows();
  }
  if (!footer_ && footer) {
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    // The flag changes between begin and end because rowCount() counts it; views must see the old
    // count before the insertion and the new one after it.
    footer_ = true;
    endInsertRows();
  }
}

int PostListModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(rows_.size()) + (footer_ ? 1 : 0);
}

QVariant PostListModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid()) return {};
  // The footer answers no role but its own, so it has no title, id or accessible text that could
  // be taken for a post's.
  if (isFooter(index)) return role == FooterRole ? QVariant(true) : QVariant();
  // value() gives a default row for an index past the end instead of failing, and the const
  // reference keeps that temporary alive to the end of the function.
  const PostCardRow &row = rows_.value(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return row.title;
    case Qt::AccessibleTextRole:
      return QString(row.title + QStringLiteral(", ") + row.subtitle);
    case SubtitleRole:
      return row.subtitle;
    case LiveRole:
      return row.live;
    case IdRole:
      return row.id;
    case FooterRole:
      return false;
    default:
      return {};
  }
}

// ---- Delegate.

namespace {

// The container colours are optional in a scheme. markInk falls back in the same way, so the pairs
// match as long as a scheme sets or omits a container and its "on" colour together.
QColor markFill(bool live) {
  const ColorScheme &s = VemtorTheme::current().scheme;
  if (live) return s.primaryContainer.isValid() ? s.primaryContainer : s.primary;
  return s.surfaceContainerHighest.isValid() ? s.surfaceContainerHighest : s.surface;
}

QColor markInk(bool live) {
  const ColorScheme &s = VemtorTheme::current().scheme;
  if (live) return s.onPrimaryContainer.isValid() ? s.onPrimaryContainer : s.onPrimary;
  return s.onSurfaceVariant.isValid() ? s.onSurfaceVariant : s.onSurface;
}

// sizeHint and paint both take their fonts from here and from subtitleFont. Measuring with another
// font or text scale than the one painted would make the text outgrow its row.
QFont titleFont(const QWidget *view) {
  QFont font = AppTypography::of(view).cardTitle.font(MediaData::of(view).textScaler, view->font());
  font.setWeight(QFont::ExtraBold);
  return font;
}

QFont subtitleFont(const QWidget *view) {
  return AppTypography::of(view).bodySmall.font(MediaData::of(view).textScaler, view->font());
}

}  // namespace

QRect PostCardDelegate::menuButtonRect(const QRect &rowRect) {
  // Takes the full row, gap included, and removes the gap itself. For a row 400 wide and 82 high
  // at the origin the card is 72 high, and the button starts at x = 399 - 14 - 40 + 1 = 346 and y
  // = 35 - 20 = 15, which leaves 14 px to the card's right edge.
  const QRect card = rowRect.adjusted(0, 0, 0, -kGap);
  return QRect(card.right() - kInset - kMenuButton + 1, card.center().y() - kMenuButton / 2, kMenuButton, kMenuButton);
}

namespace {
// The rows are laid out and hit-tested in the viewport, which the list's margins and scroll bar
// make narrower than the list itself.
const QWidget *viewportOf(const QWidget *view) {
  const auto *items = qobject_cast<const QAbstractItemView *>(view);
  return items ? items->viewport() : view;
}
}  // namespace

QSize PostCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const QWidget *view = option.widget;
  const int width = view ? viewportOf(view)->width() : 400;
  // The footer's height is fixed, as its content is a widget the delegate does not measure.
  if (index.data(PostListModel::FooterRole).toBool()) return {width, kFooterHeight + kGap};
  const int text = view ? QFontMetrics(titleFont(view)).height() + 6 + QFontMetrics(subtitleFont(view)).height() : 44;
  // The taller of the mark and the two text lines decides. With text up to 44 px high a row is 28
  // + 44 + 10 = 82 px; larger text scales make it grow.
  return {width, kInset * 2 + std::max(kMark, text) + kGap};
}

void PostCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  // The footer's widget, set by updateFooter, draws that row.
  if (index.data(PostListModel::FooterRole).toBool()) return;
  const QWidget *view = option.widget;
  const VemtorTheme &theme = VemtorTheme::current();
  const QRect card = option.rect.adjusted(0, 0, -1, -kGap);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath outline;
  // The half-pixel inset centres the 1 px border on whole pixels, which keeps it sharp under
  // antialiasing.
  outline.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter->fillPath(outline, theme.cardBackground);
  painter->setPen(QPen(theme.border, 1));
  painter->drawPath(outline);

  const bool live = index.data(PostListModel::LiveRole).toBool();
  const QRect mark(card.left() + kInset, card.center().y() - kMark / 2, kMark, kMark);
  QPainterPath markPath;
  markPath.addRoundedRect(QRectF(mark), 8, 8);
  painter->fillPath(markPath, markFill(live));
  const qreal dpr = painter->device()->devicePixelRatioF();
  const int glyph = 24;
  painter->drawPixmap(
      mark.center().x() - glyph / 2 + 1, mark.center().y() - glyph / 2 + 1,
      tintedIcon(live ? QStringLiteral("local_shipping") : QStringLiteral("inventory_2"), glyph, markInk(live), dpr));

  const QRect menu = menuButtonRect(option.rect);
  // The style option says that the row is hovered but not where, so the pointer is read globally
  // and mapped to the viewport, the coordinates of `menu`.
  if (option.state & QStyle::State_MouseOver && view &&
      menu.contains(viewportOf(view)->mapFromGlobal(QCursor::pos()))) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(withOpacity(theme.ink, 0.08));
    painter->drawEllipse(menu);
  }
  painter->drawPixmap(menu.center().x() - 11, menu.center().y() - 11,
                      tintedIcon(QStringLiteral("more_vert"), 22, theme.muted, dpr));

  // With the card at x = 0 the mark covers 14 to 57, so the text starts at 57 + 1 + 14 = 72. In a
  // 400 px row the button starts at 346, which gives 338 - 72 = 266 px for text.
  const int left = mark.right() + 1 + kInset;
  const int right = menu.left() - 8;
  const QFont title = view ? titleFont(view) : painter->font();
  const QFont subtitle = view ? subtitleFont(view) : painter->font();
  const QFontMetrics titleMetrics(title), subtitleMetrics(subtitle);
  // The 6 px between the lines is also part of sizeHint; change both together.
  const int block = titleMetrics.height() + 6 + subtitleMetrics.height();
  const int top = card.center().y() - block / 2 + 1;
  painter->setFont(title);
  painter->setPen(theme.ink);
  painter->drawText(QRect(left, top, right - left, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    long_text::elided(titleMetrics, index.data(Qt::DisplayRole).toString(), right - left));
  painter->setFont(subtitle);
  painter->setPen(theme.muted);
  painter->drawText(
      QRect(left, top + titleMetrics.height() + 6, right - left, subtitleMetrics.height()),
      Qt::AlignLeft | Qt::AlignVCenter,
      long_text::elided(subtitleMetrics, index.data(PostListModel::SubtitleRole).toString(), right - left));
  // The painter is shared by the rows, so pen, brush, font and render hint are put back before the
  // next one is painted.
  painter->restore();
  // The card that Enter acts on, while the keyboard is in the list; inside its edge, as the card
  // fills the list's width.
  if ((option.state & QStyle::State_HasFocus) && view && focus_ring::shows(view))
    focus_ring::paintInside(*painter, QRectF(card), 12, theme.scheme.primary);
}

// ---- View.

PostListView::PostListView(QWidget *parent) : QListView(parent), model_(new PostListModel(this)) {
  // Before the model: a running screen reader asks for the list's interface as soon as it has one.
  installPostListAccessibility();
  setModel(model_);
  setItemDelegate(new PostCardDelegate(this));
  setFrameShape(QFrame::NoFrame);
  // Pixel scrolling also gives the scroll bar pixel units, which kLoadMoreDistance relies on in
  // checkLoadMore; with scrolling per item the bar would count rows.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is always there keeps the viewport's width, and with it the card width from
  // sizeHint, the same however many posts there are.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Without selection the current index alone says which card the keys act on.
  setSelectionMode(QAbstractItemView::NoSelection);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  // The last card's gap and these margins make the 16 px inset on every side.
  setViewportMargins(16, 16, 16, 16 - PostCardDelegate::kGap);
}

void PostListView::openMenu(int row) {
  // A row out of range gives an invalid index, so a request for a post that has gone is ignored.
  const QModelIndex index = model_->index(row, 0);
  if (!index.isValid() || model_->isFooter(index)) return;
  // Scrolling has to come before visualRect below, which depends on the scroll position; the other
  // way round the menu would open where the button used to be.
  scrollTo(index);
  Q_EMIT menuRequested(row, viewport()->mapToGlobal(PostCardDelegate::menuButtonRect(visualRect(index)).bottomRight()));
}

void PostListView::mouseReleaseEvent(QMouseEvent *event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() && !model_->isFooter(index)) {
    const QRect menu = PostCardDelegate::menuButtonRect(visualRect(index));
    if (menu.contains(event->position().toPoint())) {
      openMenu(index.row());
      // The base class does not see this release, so it does not also count as a click on the
      // card.
      return;
    }
  }
  QListView::mouseReleaseEvent(event);
}

void PostListView::keyPressEvent(QKeyEvent *event) {
  // The current card shows its ring from the first key on, also after a click gave the focus.
  focus_ring::keyboardUsed(this);
  const QModelIndex index = currentIndex();
  if ((event->key() == Qt::Key_Menu || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      index.isValid() && !model_->isFooter(index)) {
    // A held key opens the menu once (press_burst.h).
    if (press_burst::keyActs(event)) openMenu(index.row());
    // Auto-repeats are swallowed too, rather than passed to the base class, which would handle
    // Enter in its own way.
    return;
  }
  QListView::keyPressEvent(event);
}

bool PostListView::viewportEvent(QEvent *event) {
  // The menu button's hover circle follows the pointer.
  if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverLeave) viewport()->update();
  return QListView::viewportEvent(event);
}

// ---- Empty panel.

PostsEmptyPanel::PostsEmptyPanel(QWidget *parent)
    : QWidget(parent),
      spinner_(new BusySpinner(28)),
      icon_(new ThemedIcon(QStringLiteral("inventory_2"), 42, icon_colour::muted)),
      text_(plainLabel()),
      refresh_(new QPushButton) {
  setObjectName(QStringLiteral("postsEmptyPanel"));
  setMaximumWidth(kMaxWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(28, 20, 28, 20);
  column->setSpacing(12);
  column->addStretch(1);
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_, 0, Qt::AlignHCenter);
  text_->setObjectName(QStringLiteral("emptyText"));
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  column->addWidget(text_);
  refresh_->setObjectName(QStringLiteral("emptyRefresh"));
  setButtonVariant(refresh_, ButtonVariant::Filled);
  refresh_->setIcon(themedIcon(QStringLiteral("refresh"), 18, icon_colour::onPrimary));
  column->addWidget(refresh_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  connect(refresh_, &QPushButton::clicked, this, &PostsEmptyPanel::refreshRequested);
  retranslate();
  // The panel starts as loading, since no answer has arrived when it is built.
  setState(true, std::nullopt);
}

QString PostsEmptyPanel::text() const { return text_->text(); }

void PostsEmptyPanel::setState(bool loading, const std::optional<QString> &error) {
  loading_ = loading;
  error_ = error;
  // An error counts once loading is over, so a retry hides the old message and the refresh button
  // while it runs.
  const bool failed = !loading && error;
  spinner_->setVisible(loading);
  icon_->setVisible(!loading);
  refresh_->setVisible(failed);
  // Both calls read loading_ and error_, so they must follow the assignments above. Keeping the
  // error also lets a language change rebuild the text without a new setState call.
  retranslate();
  restyle();
}

void PostsEmptyPanel::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  const bool failed = !loading_ && error_;
  text_->setText(failed ? *error_ : l10n.noPostsMatch());
  refresh_->setText(l10n.refresh());
  refresh_->setAccessibleName(l10n.refresh());
}

void PostsEmptyPanel::restyle() {
  const bool failed = !loading_ && error_;
  applyTextStyle(text_, failed ? &AppTypography::bodyMedium : &AppTypography::cardTitle);
  applyTextWeight(text_, failed ? 400 : 700);
  if (failed)
    icon_->setIcon(QStringLiteral("error_outline"), icon_colour::role(&ColorScheme::error));
  else
    icon_->setIcon(QStringLiteral("inventory_2"), icon_colour::muted);
}

void PostsEmptyPanel::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void PostsEmptyPanel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(VemtorTheme::current().border, 1));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// ---- Page.

PostsPage::PostsPage(std::function<QCoro::Task<>()> refresh, QWidget *parent)
    : QStackedWidget(parent),
      list_(new PostListView),
      emptyArea_(contentScrollArea()),
      empty_(new PostsEmptyPanel(this)) {
  addWidget(list_);
  auto *holder = new QWidget;
  auto *row = new QHBoxLayout(holder);
  row->setContentsMargins(16, 16, 16, 16);
  row->addStretch(0);
  row->addWidget(empty_, 1, Qt::AlignTop);
  row->addStretch(0);
  emptyArea_->setWidget(holder);
  emptyArea_->viewport()->setAutoFillBackground(false);
  holder->setAutoFillBackground(false);
  addWidget(emptyArea_);
  // The stack shows one of two scroll areas at a time, so each needs its own pull gesture; both
  // run the same refresh.
  listPull_ = new PullToRefresh(list_, refresh, QStringLiteral("refresh own posts"));
  emptyPull_ = new PullToRefresh(emptyArea_, refresh, QStringLiteral("refresh own posts"));
  connect(empty_, &PostsEmptyPanel::refreshRequested, this, &PostsPage::refreshRequested);
  connect(list_, &PostListView::menuRequested, this, &PostsPage::menuRequested);
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PostsPage::checkLoadMore);
  setCurrentWidget(emptyArea_);
}

void PostsPage::setPosts(const QList<PostCardRow> &rows, bool hasMore, bool loadingMore) {
  // Read before setRows, which may change it; the comparison below needs the old value.
  const bool footerBefore = list_->postModel()->hasFooter();
  const bool stateChanged = hasMore_ != hasMore || loadingMore_ != loadingMore;
  // Both flags are stored before the rows change, because a scroll bar movement caused by that
  // change runs checkLoadMore, which reads them.
  hasMore_ = hasMore;
  loadingMore_ = loadingMore;
  list_->postModel()->setRows(rows, !rows.isEmpty() && (hasMore || loadingMore));
  // The footer widget is rebuilt when its content or presence changes, and also when the row has
  // no widget, as after a model reset, which drops the index widgets. Otherwise it is kept, along
  // with any keyboard focus in it. Without a footer the last test is true as well, and
  // updateFooter returns at once.
  if (stateChanged || footerBefore != list_->postModel()->hasFooter() ||
      !list_->indexWidget(list_->model()->index(list_->postModel()->postCount(), 0)))
    updateFooter();
  setCurrentWidget(rows.isEmpty() ? static_cast<QWidget *>(emptyArea_) : list_);
}

void PostsPage::setEmptyState(bool loading, const std::optional<QString> &error) { empty_->setState(loading, error); }

QPushButton *PostsPage::loadMoreButton() const {
  if (!list_->postModel()->hasFooter()) return nullptr;
  QWidget *footer = list_->indexWidget(list_->model()->index(list_->postModel()->postCount(), 0));
  return footer ? footer->findChild<QPushButton *>(QStringLiteral("loadMore")) : nullptr;
}

void PostsPage::updateFooter() {
  PostListModel *model = list_->postModel();
  if (!model->hasFooter()) return;
  // The footer a user tabbed to goes (its page is loading): the keyboard stays in the list.
  const QWidget *before = list_->indexWidget(model->index(model->postCount(), 0));
  // This must happen before setIndexWidget replaces the old footer, as focus inside a widget that
  // is being removed would move elsewhere.
  if (before && before->isAncestorOf(QApplication::focusWidget())) list_->setFocus(Qt::OtherFocusReason);
  auto *footer = new QWidget;
  footer->setAutoFillBackground(false);
  auto *row = new QHBoxLayout(footer);
  // The bottom margin matches the gap that sizeHint adds, so the content is centred in the 48 px
  // above it.
  row->setContentsMargins(0, 0, 0, PostCardDelegate::kGap);
  if (loadingMore_) {
    row->addWidget(new BusySpinner(22), 0, Qt::AlignCenter);
  } else {
    auto *more = new QPushButton(QStringLiteral("Load more"));
    more->setObjectName(QStringLiteral("loadMore"));
    setButtonVariant(more, ButtonVariant::Text);
    more->setIcon(themedIcon(QStringLiteral("expand_more"), 18, icon_colour::primary));
    connect(more, &QPushButton::clicked, this, &PostsPage::loadMoreRequested);
    more->installEventFilter(this);
    row->addWidget(more, 0, Qt::AlignCenter);
  }
  // The view takes ownership of the new footer and disposes of the one it replaces.
  list_->setIndexWidget(model->index(model->postCount(), 0), footer);
}

bool PostsPage::eventFilter(QObject *watched, QEvent *event) {
  // Tab comes to "Load more" from the list, whose cards may go on far below the view: the list
  // scrolls to it, as it does to the card the arrows move to.
  if (event->type() == QEvent::FocusIn && list_->postModel()->hasFooter())
    list_->scrollTo(list_->model()->index(list_->postModel()->postCount(), 0));
  // The event is passed on, so the button still receives its focus.
  return QStackedWidget::eventFilter(watched, event);
}

void PostsPage::checkLoadMore() {
  const QScrollBar *bar = list_->verticalScrollBar();
  const int distance = std::max(0, bar->maximum() - bar->value());
  // At a maximum of 3000 and a value of 2400 the distance is 600, under 700, so the signal goes
  // out. It repeats on further scrolling until the owner calls setPosts with loadingMore true or
  // hasMore false.
  if (distance < kLoadMoreDistance && hasMore_ && !loadingMore_) Q_EMIT loadMoreRequested();
}

void PostsPage::resizeEvent(QResizeEvent *event) {
  QStackedWidget::resizeEvent(event);
  // The 32 px are the holder's top and bottom margins. A page 632 px high gives a panel of at
  // least 600; below 212 px the panel keeps its 180 and the area scrolls.
  empty_->setMinimumHeight(std::max(PostsEmptyPanel::kMinHeight, height() - 32));
}
