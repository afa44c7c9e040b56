/*
 * Shows the inbox held in the application state as a header above a column of cards, and sends the
 * user's changes back to that state. The screen keeps no list of its own: loading, marking and
 * deleting go to the state, and its change signal for the inbox area runs rebuild(), which matches
 * cards to notifications by id. Loads run through loader_ and changes through changes_, keyed by a
 * notification's id or as one change of the whole list. That work is asynchronous, so open() and
 * confirmDeleteAll() check guarded pointers before they touch the screen again.
 */
#include "features/notifications/notification_inbox_screen.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/button_variant.h"
#include "shared/cached_profile_picture.h"
#include "shared/confirm_dialog.h"
#include "shared/content_scroll_area.h"
#include "shared/elided_text.h"
#include "shared/load_state_pages.h"
#include "shared/long_text.h"
#include "shared/notification_avatar.h"
#include "shared/plain_text.h"
#include "shared/pull_to_refresh.h"
#include "shared/record_actions.h"
#include "shared/rounded_panel.h"
#include "shared/screen_loader.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int kMaxWidth = 920;
constexpr int kWideHeader = 520;

// Takes primaryContainer, or primary when the scheme leaves that colour invalid, at 35% opacity,
// so the surface behind the card shows through.
QColor unreadTint() {
  const ColorScheme &s = VemtorTheme::current().scheme;
  return withOpacity(s.primaryContainer.isValid() ? s.primaryContainer : s.primary, 0.35);
}

// The list's column: centred and at most 920 wide.
class CentredColumn : public QWidget {
 public:
  // Only the inner widget has a stretch factor, so it takes all the width until it reaches its
  // maximum; the two stretches then share the rest. At 1200 pixels the margins leave 1168, the
  // inner widget gets 920 and each side 124.
  explicit CentredColumn(QWidget *inner) : inner_(inner) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 24);
    row->addStretch(0);
    row->addWidget(inner_, 1);
    row->addStretch(0);
    inner_->setMaximumWidth(kMaxWidth);
  }

 private:
  QWidget *inner_;
};
}  // namespace

// ---- Tile.

NotificationTile::NotificationTile(const AppNotification &notification, QWidget *parent)
    : PressableCard(parent),
      notification_(notification),
      title_(new ElidedText(1)),
      body_(new ElidedText(3)),
      fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("notificationTile"));
  avatar_ = makeNotificationAvatar(notification, notificationCategoryIcon(notification.category),
                                   CategoryIconCircle::Tone::Primary, 40);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(16);
  row->addWidget(avatar_, 0, Qt::AlignVCenter);
  auto *column = new QVBoxLayout;
  column->setSpacing(2);
  applyTextStyle(title_, &AppTypography::bodyLarge);
  column->addWidget(title_);
  applyTextStyle(body_, &AppTypography::bodyMedium);
  body_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(body_);
  // Only here do the two texts become children of the tile. setNotification() below calls
  // setVisible() on the body, and a widget shown without a parent would open as a window of its
  // own.
  row->addLayout(column, 1);
  // Keeps the texts clear of the time, which is no widget: paintEvent() draws it at the right
  // edge.
  row->addSpacing(64);
  fade_->setDuration(200);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    background_ = value.value<QColor>();
    update();
  });
  // notification_ already holds this notification, so the call below finds no change of the unread
  // state and starts no animation.
  background_ = targetBackground();
  setNotification(notification);
}

// A time with a zone, such as a trailing Z, is converted to local time; one without is read as
// local already. The C locale keeps the month names English in every language, as in "5 Mar" above
// "09:07".
QString NotificationTile::formatTime(const QString &createdAt) {
  const QDateTime time = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
  if (!time.isValid()) return {};
  return QLocale::c().toString(time.toLocalTime(), QStringLiteral("d MMM\nHH:mm"));
}

void NotificationTile::setNotification(const AppNotification &notification) {
  // Read before notification_ is replaced, since the comparison at the end needs the old state.
  const bool wasUnread = notification_.isUnread();
  notification_ = notification;
  time_ = formatTime(notification.createdAt);
  title_->setText(notification.title);
  body_->setText(notification.body);
  // A hidden label takes no room in the layout, so a notification without a body shows its title
  // alone, centred beside the picture.
  body_->setVisible(!notification.body.isEmpty());
  setAccessibleName(long_text::lineOf(notification.title));
  describe();
  restyle();
  if (wasUnread != notification.isUnread()) {
    fade_->stop();
    fade_->setStartValue(background_);
    fade_->setEndValue(targetBackground());
    fade_->start();
  }
}

// Worked out from the current theme at each call, so restyle() picks up new colours after a theme
// change.
QColor NotificationTile::targetBackground() const {
  return notification_.isUnread() ? unreadTint() : VemtorTheme::current().scheme.surface;
}

void NotificationTile::describe() {
  // Its texts come from the table above it, which a tile only has once it is in the list.
  if (!parent()) return;
  // What a sighted reader sees beside the title: the text, the time and whether it is new.
  QStringList description;
  if (!notification_.body.isEmpty()) description.append(long_text::lineOf(notification_.body));
  // The parts are joined by line breaks, so the one inside the time becomes a space and "5 Mar"
  // and "09:07" stay on one line.
  if (!time_.isEmpty()) description.append(QString(time_).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  if (notification_.isUnread()) description.append(AppLocalizations::of(this).unread());
  setAccessibleDescription(description.join(QLatin1Char('\n')));
}

QFont NotificationTile::titleFont() const { return title_->font(); }

void NotificationTile::restyle() {
  applyTextWeight(title_, notification_.isUnread() ? 800 : 400);
  // While the animation runs, its steps set background_; at other times the colour comes straight
  // from the state and the theme.
  if (fade_->state() != QAbstractAnimation::Running) background_ = targetBackground();
  update();
}

void NotificationTile::changeEvent(QEvent *event) {
  // A new parent counts as well, because a widget inherits palette and font from it. It also
  // triggers describe(), which returned early while the tile had no parent.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
      event->type() == QEvent::FontChange)
    restyle();
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange) describe();
  PressableCard::changeEvent(event);
}

// Draws the whole card without calling the base class, so the focus ring has to be drawn here too.
void NotificationTile::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The half-pixel inset puts the centre of the 1-pixel border on pixel centres, which keeps the
  // line sharp and inside the widget.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.fillPath(path, background_);
  painter.setPen(QPen(theme.border, 1));
  painter.drawPath(path);
  QFont small = AppTypography::of(this).bodySmall.font(MediaData::of(this).textScaler, font());
  painter.setFont(small);
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(rect().adjusted(0, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, time_);
  if (hasFocus()) paintFocusRing(painter, rect(), 8);
}

// ---- Screen.

NotificationInboxScreen::NotificationInboxScreen(std::function<void(const QString &)> onOpenLink, QWidget *parent)
    : QWidget(parent),
      onOpenLink_(std::move(onOpenLink)),
      title_(plainLabel()),
      unread_(plainLabel()),
      markAll_(new QPushButton),
      deleteAll_(new QPushButton),
      refresh_(new QToolButton),
      empty_(new QWidget),
      emptyText_(plainLabel()) {
  setObjectName(QStringLiteral("notificationInboxScreen"));
  auto *scroll = new QScrollArea(this);
  scrollOnlyToControls(scroll);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  auto *inner = new QWidget;
  auto *content = new QVBoxLayout(inner);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);

  header_ = new QWidget;
  auto *headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_->setObjectName(QStringLiteral("inboxTitle"));
  applyTextSize(title_, 24, 900);
  unread_->setObjectName(QStringLiteral("inboxUnread"));
  unread_->setForegroundRole(QPalette::Link);
  titles->addWidget(title_);
  titles->addWidget(unread_);
  headerRow->addLayout(titles, 1);
  markAll_->setObjectName(QStringLiteral("markAllRead"));
  deleteAll_->setObjectName(QStringLiteral("deleteAll"));
  refresh_->setObjectName(QStringLiteral("refresh"));
  for (QPushButton *b : {markAll_, deleteAll_}) {
    setButtonVariant(b, ButtonVariant::Text);
    headerRow->addWidget(b);
  }
  refresh_->setAutoRaise(true);
  refresh_->setIconSize(QSize(22, 22));
  refresh_->setIcon(themedIcon(QStringLiteral("refresh"), 22, icon_colour::primary));
  markAll_->setIcon(themedIcon(QStringLiteral("done_all"), 20, icon_colour::primary));
  deleteAll_->setIcon(themedIcon(QStringLiteral("cleaning_services"), 20, icon_colour::primary));
  refresh_->setFixedSize(44, 44);
  headerRow->addWidget(refresh_);
  content->addWidget(header_);

  // Loaded: the entries, or the empty state.
  auto *loaded = new QWidget;
  auto *loadedColumn = new QVBoxLayout(loaded);
  loadedColumn->setContentsMargins(0, 0, 0, 0);
  loadedColumn->setSpacing(0);
  auto *listHolder = new QWidget;
  list_ = new QVBoxLayout(listHolder);
  list_->setContentsMargins(0, 14, 0, 0);
  list_->setSpacing(8);
  loadedColumn->addWidget(listHolder);

  auto *emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setSpacing(12);
  emptyColumn->addStretch(1);
  auto *bell = new ThemedIcon(QStringLiteral("notifications_none"), 52, icon_colour::muted);
  bell->setObjectName(QStringLiteral("emptyBell"));
  emptyColumn->addWidget(bell, 0, Qt::AlignHCenter);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setObjectName(QStringLiteral("emptyText"));
  emptyColumn->addWidget(emptyText_);
  emptyColumn->addStretch(1);
  loadedColumn->addWidget(empty_);
  // Takes up the spare height, so a short list stays at the top. Of the list and the empty state
  // above it, rebuild() shows one at a time.
  loadedColumn->addStretch(1);
  body_ = new LoadStatePages(loaded, QStringLiteral("inboxError"));
  content->addWidget(body_, 1);
  content->addStretch(1);

  scroll->setWidget(new CentredColumn(inner));
  // QScrollArea::setWidget() turns this fill on, so it has to be turned off after that call, not
  // before.
  scroll->widget()->setAutoFillBackground(false);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);

  // Can be null. The screen then shows the empty state, and load() and the two list actions do
  // nothing.
  state_ = AppState::of(this);
  // The entries live in the state and stay in view while it loads them again.
  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("refresh inbox"), ScreenLoader::WhileLoading::KeepContent);
  // The inbox's changes go through the kit's step: marking or deleting all is a change of the
  // whole list, opening one marks that notification read; a double-click acts once.
  changes_ = new RecordActions(QStringLiteral("notification"), {}, this);
  // The two list actions are off while a change of the inbox is out: a press would send nothing.
  connect(changes_, &RecordActions::busyChanged, this, &NotificationInboxScreen::rebuild);
  connect(markAll_, &QPushButton::clicked, this, [this] {
    // The step gets its own guarded pointer to the state, so it does not depend on the screen
    // still being there when it runs.
    QPointer<AppState> state = state_;
    changes_->start(
        RecordActions::kWholeList,
        [state] { return state ? state->inbox().markAllNotificationsRead() : nothingToDo(); },
        QStringLiteral("mark all notifications read"));
  });
  connect(deleteAll_, &QPushButton::clicked, this, [this] {
    changes_->start(
        RecordActions::kWholeList, [this] { return confirmDeleteAll(); }, QStringLiteral("delete all notifications"));
  });
  connect(refresh_, &QToolButton::clicked, loader_, &ScreenLoader::start);
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Inbox)) rebuild();
    });
  // Pulling the list down past its top reloads it, as the refresh button does.
  new PullToRefresh(
      scroll, [this] { return load(); }, QStringLiteral("refresh inbox"));
  // The texts come first, then the entries the state already holds, so those are in view before
  // the first load starts.
  retranslate();
  rebuild();
}

// Follows order_, because the hash has no order of its own.
QList<NotificationTile *> NotificationInboxScreen::tiles() const {
  QList<NotificationTile *> result;
  for (const QString &id : order_) result.append(tiles_.value(id));
  return result;
}

void NotificationInboxScreen::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The flag is set before the load is queued, so hiding and showing the screen again does not
  // load a second time. With loader_ as the timer's context, the call is dropped if the loader is
  // gone by then.
  if (refreshed_) return;
  refreshed_ = true;
  // Once per creation, after the first frame.
  QTimer::singleShot(0, loader_, &ScreenLoader::start);
}

// The task carries no entries: the state stores them and rebuild() reads them from there. The
// loader only follows the request's progress and failure.
QCoro::Task<> NotificationInboxScreen::load() {
  if (!state_) co_return;
  QCoro::Task<> request = state_->inbox().refreshInbox();
  QCoro::Task<> loading = loader_->run(std::move(request));
  co_await std::move(loading);
}

// Brings header and cards in line with the state. Cards are reused by id, so one that stays keeps
// its widget and with it the keyboard focus.
void NotificationInboxScreen::rebuild() {
  const QList<AppNotification> notifications = state_ ? state_->inbox().notifications() : QList<AppNotification>();
  const int unread = state_ ? state_->inbox().unreadNotificationCount() : 0;
  unread_->setText(QString::number(unread) + QStringLiteral(" unread"));
  unread_->setVisible(unread > 0);
  // Busy, a list action keeps the keyboard it holds; with nothing left for it, it goes off and the
  // keyboard goes to the inbox's entries (or its empty state).
  const bool listBusy = changes_ && changes_->isBusy(RecordActions::kWholeList);
  showBusy(markAll_, listBusy);
  // The two actions are judged separately: with 4 entries and none unread, marking goes off while
  // deleting stays on.
  if (unread == 0) turnOffForNothingLeft(markAll_, body_);
  showBusy(deleteAll_, listBusy);
  if (notifications.isEmpty()) turnOffForNothingLeft(deleteAll_, body_);

  // Tiles still needed move from tiles_ to kept, so what remains in tiles_ has left the inbox.
  // With tiles a, b, c and the new list d, a, b, the tiles a and b move over, d is created and c
  // remains to be deleted.
  QHash<QString, NotificationTile *> kept;
  QList<QString> order;
  for (const AppNotification &n : notifications) {
    // The first of two entries with the same id wins. A second one would find its tile already
    // taken, create another and push the first out of the hash while it still exists.
    if (kept.contains(n.id)) continue;
    NotificationTile *tile = tiles_.take(n.id);
    if (tile) {
      if (!(tile->notification() == n)) tile->setNotification(n);
    } else {
      tile = new NotificationTile(n);
      connect(tile, &NotificationTile::pressed, this, [this, tile] {
        // Read at the click, not when the tile was created, since the tile may show a newer
        // version by then. The copy also outlasts the tile if a rebuild removes it meanwhile.
        const AppNotification notification = tile->notification();
        changes_->start(
            notification.id, [this, notification] { return open(notification); }, QStringLiteral("open notification"));
      });
    }
    kept.insert(n.id, tile);
    order.append(n.id);
  }
  // Deleted later, because a rebuild may run while the tile's own click is still being handled.
  for (NotificationTile *gone : std::as_const(tiles_)) gone->deleteLater();
  tiles_ = kept;
  // With the order unchanged the layout is left alone. Otherwise all tiles are taken out and
  // appended in the new order; removing a new tile, which is not in the layout yet, does nothing.
  // Adding it gives it a parent, and that event makes it build its accessible description.
  if (order != order_) {
    for (const QString &id : order) list_->removeWidget(tiles_.value(id));
    for (const QString &id : order) list_->addWidget(tiles_.value(id));
    order_ = order;
  }
  list_->parentWidget()->setVisible(!order_.isEmpty());
  empty_->setVisible(order_.isEmpty());
  // The empty state takes 32% of the window's height, such as 288 of 900 pixels.
  empty_->setFixedHeight(qRound(window()->height() * 0.32));
}

// Takes the notification by value, because the coroutine runs on after its caller has returned.
// The link opens only once marking has succeeded; an entry already read goes through the same
// call.
QCoro::Task<> NotificationInboxScreen::open(AppNotification notification) {
  QPointer<NotificationInboxScreen> self(this);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  try {
    co_await state->inbox().markNotificationRead(notification.id);
  } catch (...) {
    // Not shown; the state has reloaded the inbox, and the link stays closed.
    co_return;
  }
  // The screen may have been destroyed during the wait, and onOpenLink_ is one of its members.
  if (!self) co_return;
  if (notification.deepLink && !notification.deepLink->isEmpty() && onOpenLink_) onOpenLink_(*notification.deepLink);
}

QCoro::Task<> NotificationInboxScreen::confirmDeleteAll() {
  QPointer<NotificationInboxScreen> self(this);
  const bool yes =
      co_await confirmAction(this, QStringLiteral("Delete all notifications?"),
                             QStringLiteral("This removes every notification from your inbox. This cannot be undone."),
                             QStringLiteral("Delete all"), QCoreApplication::translate("QPlatformTheme", "Cancel"));
  // self is tested before state_, which is a member and must not be read once the screen is gone.
  if (!yes || !self || !state_) co_return;
  co_await state_->inbox().deleteAllNotifications();
}

void NotificationInboxScreen::updateButtonForms() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  // From 520 pixels the two actions carry their texts, as long as those fit beside the title: a
  // longer language at a larger text size would otherwise cut them.
  markAll_->setText(l10n.markAllRead());
  deleteAll_->setText(QStringLiteral("Delete all"));
  const int spacing = header_->layout()->spacing();
  const int labelled = std::max(title_->minimumSizeHint().width(), unread_->minimumSizeHint().width()) +
                       markAll_->sizeHint().width() + deleteAll_->sizeHint().width() + refresh_->width() + 3 * spacing;
  // The header's width is read off the screen's, not the header's own: that is still the last
  // layout's when the screen is resized, and the labelled form would hold it wide.
  const int header = std::min(kMaxWidth, width() - 32 - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  const bool wide = header >= std::max(kWideHeader, labelled);
  markAll_->setText(wide ? l10n.markAllRead() : QString());
  deleteAll_->setText(wide ? QStringLiteral("Delete all") : QString());
  markAll_->setToolTip(wide ? QString() : l10n.markAllRead());
  deleteAll_->setToolTip(wide ? QString() : QStringLiteral("Delete all notifications"));
  // The accessible names are set in both forms, since an icon-only button has no text to be read
  // out.
  markAll_->setAccessibleName(l10n.markAllRead());
  deleteAll_->setAccessibleName(wide ? QStringLiteral("Delete all") : QStringLiteral("Delete all notifications"));
}

void NotificationInboxScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.notifications());
  refresh_->setToolTip(l10n.refresh());
  refresh_->setAccessibleName(l10n.refresh());
  emptyText_->setText(l10n.noNotifications());
  // Comes last because another language changes the widths that decide between texts and icons.
  updateButtonForms();
}

void NotificationInboxScreen::changeEvent(QEvent *event) {
  // A new parent can bring another table of texts, so it counts like a change of language.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
  QWidget::changeEvent(event);
}

void NotificationInboxScreen::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  updateButtonForms();
  // The height follows the window, so it has to be set again when the size changes, not only when
  // the entries do.
  empty_->setFixedHeight(qRound(window()->height() * 0.32));
}
