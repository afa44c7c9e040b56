#include "shell/app_shell.h"

#include "core/notifications/notification_service.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/admin_screen.h"
#include "features/advertisements/advertisements_screen.h"
#include "features/chat/screen/chat_screen.h"
#include "features/exchange/exchange_screen.h"
#include "features/feedback/feedback_screen.h"
#include "features/notifications/notification_inbox_screen.h"
#include "features/posts/my_posts_screen.h"
#include "features/profile/profile_screen.h"
#include "features/settings/settings_screen.h"
#include "l10n/app_localizations.h"
#include "shared/message_bar.h"
#include "shared/modal_sheet.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"
#include "shared/window_overlay.h"
#include "shell/desktop_rail.h"
#include "shell/desktop_window_shell.h"
#include "shell/hosted_screens.h"
#include "shell/impersonation_strip.h"
#include "shell/in_app_notification_banner.h"
#include "shell/session_switch_cover.h"
#include "shell/shell_hooks.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

AppShell::BannerTimings &AppShell::bannerTimings() {
  static BannerTimings timings;
  return timings;
}

AppShell::AppShell(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appShell"));
  DesktopRail::Actions actions;
  actions.selectSection = [this](ShellSection section) { setSection(section); };
  actions.openChats = [this] { openChats(); };
  // The rail does not wait for the dialogs; what they save reaches the screens through the state.
  actions.postLoad = [this] { ShellHooks::instance()->showPostLoadDialog(this); };
  actions.postVehicle = [this] { ShellHooks::instance()->showPostVehicleDialog(this); };
  // Every part is made below the shell, so that it finds its texts and state at once.
  rail_ = new DesktopRail(std::move(actions), this);
  auto *column = new QWidget(this);
  column_parent_ = column;
  strip_ = new ImpersonationStrip(column);
  column->setObjectName(QStringLiteral("contentColumn"));
  column_ = new QVBoxLayout(column);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  column_->addWidget(strip_);
  strip_->hide();
  frame_ = new DesktopWindowShell(rail_, column, this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  cover_ = new SessionSwitchCover(this);
  // Through the kit's step: one return per press.
  auto *returns = new RecordActions(QStringLiteral("impersonation"), {}, this);
  connect(strip_, &ImpersonationStrip::returnToAdmin, this, [this, returns] {
    if (state_)
      returns->start(
          QStringLiteral("return"), [this] { return returnToAdmin(); }, QStringLiteral("end impersonation"));
  });
  busyWhileRunning(strip_->returnButton(), returns, QStringLiteral("return"));
  bannerTimer_.setSingleShot(true);
  state_ = AppState::of(this);
  // The rail shows the user and the inbox's unread count, the strip the impersonation.
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Session | StateArea::Switching | StateArea::Inbox)) rebuild();
    });
  rebuild();
}

AppShell::~AppShell() {
  for (const QMetaObject::Connection &c : subscriptions_) disconnect(c);
}

void AppShell::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Wire up once, when first shown, and only while the shell is still there.
  if (shown_) return;
  shown_ = true;
  QTimer::singleShot(0, this, &AppShell::wireUp);
}

void AppShell::wireUp() {
  if (wired_) return;
  wired_ = true;
  ShellHooks *hooks = ShellHooks::instance();
  if (state_)
    subscriptions_.append(connect(state_, &AppState::inAppNotifications, this, &AppShell::showInAppNotification));
  subscriptions_.append(connect(hooks, &ShellHooks::pushDeepLink, this, &AppShell::handleDeepLink));
  // Opened pushes go straight to the routing from now on; one opened before is taken below.
  if (NotificationService *push = NotificationService::of(state_))
    subscriptions_.append(connect(push, &NotificationService::deepLinks, this, &AppShell::handleDeepLink));
  hooks->startDeepLinkHandling();
  subscriptions_.append(connect(hooks, &ShellHooks::desktopDeepLink, this, &AppShell::handleDeepLink));
  subscriptions_.append(connect(hooks, &ShellHooks::desktopNotificationAction, this, [this](const QVariantMap &action) {
    if (!state_) return;
    // A failed action is ignored; runDetached only logs it.
    runDetached(ShellHooks::instance()->handleNotificationAction(state_, action),
                QStringLiteral("handle a notification action"));
  }));
  subscriptions_.append(connect(hooks, &ShellHooks::appLink, this, &AppShell::handleDeepLink));
  for (const QString &link : hooks->consumePendingAppLinks()) handleDeepLink(link);
  if (const std::optional<QString> push = hooks->consumePendingPushLink(state_)) handleDeepLink(*push);
}

QCoro::Task<> AppShell::returnToAdmin() {
  QPointer<AppShell> self(this);
  // One way back at a time (the step's); a failed one leaves the session as it was and says why.
  std::exception_ptr failure;
  try {
    QCoro::Task<> returning = ShellHooks::instance()->endImpersonation(state_);
    co_await std::move(returning);
  } catch (const SessionEnded &) {
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    MessageBar::show(this, errorText(failure));
    std::rethrow_exception(failure);
  }
}

void AppShell::setSection(ShellSection section) {
  if (section == section_) return;
  section_ = section;
  rebuild();
}

void AppShell::openChats() { setSection(ShellSection::Chats); }

void AppShell::handleDeepLink(const QString &link) {
  const QString path = ShellHooks::instance()->normalizeToPath(link);
  const std::optional<ShellSection> section = deep_links::sectionForPath(path);
  if (!section) return;
  if (*section == ShellSection::Exchange) setExchangeTargetFromLink(path);
  setSection(*section);
  if (*section == ShellSection::Chats) {
    // Not waited for: a chat that cannot be opened leaves the one open before.
    if (const std::optional<qint64> chatId = deep_links::chatIdFromLink(path); chatId && state_)
      runDetached(state_->chats().openChatById(*chatId), QStringLiteral("open chat from link"));
  }
}

void AppShell::setExchangeTargetFromLink(const QString &path) {
  const std::optional<ExchangeDeepLinkTarget> target = deep_links::exchangeTargetFromLink(path);
  if (!target) return;
  ++targetNonce_;
  targetLoadId_ = target->loadId;
  targetVehicleId_ = target->vehicleId;
  rebuild();
}

void AppShell::clearExchangeTarget() {
  if (!targetLoadId_ && !targetVehicleId_) return;
  targetLoadId_.reset();
  targetVehicleId_.reset();
  rebuild();
}

void AppShell::showCreateSheet() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  auto *sheet = new ModalSheet(this, l10n.createPost());
  QPointer<AppShell> self(this);
  sheet->addEntry(QStringLiteral("add_box_outlined"), l10n.postLoad(), [self] {
    if (self) ShellHooks::instance()->showPostLoadDialog(self);
  });
  sheet->addEntry(QStringLiteral("local_shipping_outlined"), l10n.postVehicle(), [self] {
    if (self) ShellHooks::instance()->showPostVehicleDialog(self);
  });
}

QWidget *AppShell::makeContent(ShellSection section) {
  auto select = [this](ShellSection s) { return [this, s] { setSection(s); }; };
  switch (section) {
    case ShellSection::Exchange:
      return new ExchangeScreen(
          ExchangeScreen::Options{targetNonce_, targetLoadId_, targetVehicleId_, [this] { clearExchangeTarget(); },
                                  select(ShellSection::Chats), [this] { showCreateSheet(); }, makeBoardChatPane},
          column_parent_);
    case ShellSection::Chats:
      return new ChatScreen({}, false, column_parent_);
    case ShellSection::MyPosts:
      return new MyPostsScreen([this] { showCreateSheet(); }, column_parent_);
    case ShellSection::Notifications:
      return new NotificationInboxScreen([this](const QString &link) { handleDeepLink(link); }, column_parent_);
    case ShellSection::Profile:
      return new ProfileScreen({}, false, column_parent_);
    case ShellSection::Advertisements:
      return new AdvertisementsScreen({}, false, column_parent_);
    case ShellSection::Feedback:
      return new FeedbackScreen({}, false, column_parent_);
    case ShellSection::Admin:
      return new AdminScreen(column_parent_);
    case ShellSection::Settings:
      return new SettingsScreen(select(ShellSection::Profile), select(ShellSection::Admin), makeSettingsSubPage,
                                column_parent_);
  }
  return nullptr;
}

void AppShell::rebuild() {
  ++rebuilds_;
  const std::optional<UserProfile> user = state_ ? state_->session().user() : std::nullopt;
  // A session that is no administrator's (logging in as a user) never keeps the console.
  if (section_ == ShellSection::Admin && !offersAdminSection(user)) section_ = ShellSection::Exchange;
  rail_->update(section_, state_ ? state_->inbox().unreadNotificationCount() : 0, user);
  // While the session switches, nothing of the one ending takes input: the keyboard waits on the
  // cover. Once the switch is over (or the strip that ends it goes), it goes on to the first
  // control of the screen shown: the screens are the new session's, and the rail or nowhere is no
  // place for it. So too when a control of the screen shown opens another section (a settings
  // entry, a banner's chat, a notification): the screen that held the keyboard goes, and Qt
  // would hand the keyboard to the rail, where a second Space opens a section nobody chose.
  const bool switching = state_ && state_->session().switching();
  const bool impersonating = state_ && state_->session().impersonation().has_value();
  const QWidget *focus = window()->focusWidget();
  const bool screenGoes = content_ && contentSection_ != section_;
  const bool keyboardMoves = cover_->holdsKeyboard() || (!impersonating && strip_->isAncestorOf(focus)) ||
                             (screenGoes && content_->isAncestorOf(focus));
  if (keyboardMoves && !switching && content_ && content_->isVisible()) keyboardToContent();
  cover_->setCovering(switching);
  frame_->setEnabled(!switching);
  if (impersonating) strip_->update(user, *state_->session().impersonation());
  strip_->setVisible(impersonating);
  // A section change discards the old screen with its view state; staying keeps it.
  if (contentSection_ != section_ || !content_) {
    // Hidden at once: a screen the new session may not see (the console after "Log in as user")
    // then loads nothing with its token before it goes.
    if (content_) {
      content_->hide();
      content_->deleteLater();
    }
    content_ = makeContent(section_);
    contentSection_ = section_;
    column_->addWidget(content_, 1);
  } else if (auto *board = qobject_cast<ExchangeScreen *>(content_.data())) {
    board->setOptions(ExchangeScreen::Options{
        targetNonce_, targetLoadId_, targetVehicleId_, [this] { clearExchangeTarget(); },
        [this] { setSection(ShellSection::Chats); }, [this] { showCreateSheet(); }, makeBoardChatPane});
  }
  if (banner_) placeBanner(banner_, 1.0);
  // A screen made just now shows on the next turn.
  if (keyboardMoves && !switching) QTimer::singleShot(0, this, &AppShell::keyboardToContent);
}

void AppShell::keyboardToContent() {
  QWidget *focus = window()->focusWidget();
  if (!content_ || !content_->isVisible() || content_->isAncestorOf(focus)) return;
  WindowOverlay::moveFocusWithin(content_, true);
}

// ---- Banner.

void AppShell::showInAppNotification(const AppNotification &notification) {
  if (section_ == ShellSection::Notifications) return;
  const std::optional<bool> active = ShellHooks::instance()->applicationActive();
  if (active && !*active) return;
  bannerTimer_.stop();
  bannerTimer_.disconnect();
  if (banner_) animateBannerOut(banner_);
  const QString id = notification.id;
  auto *banner = new InAppNotificationBanner(
      notification, [this, notification] { openInAppNotification(notification); },
      [this, id] { dismissInAppNotification(id); }, this);
  banner_ = banner;
  animateBannerIn(banner);
  const BannerTimings &timings = bannerTimings();
  // The category test here is exact: only "message" stays the longer time.
  bannerTimer_.setInterval(notification.category == QLatin1String("message") ? timings.message : timings.other);
  connect(&bannerTimer_, &QTimer::timeout, this, [this, id] { dismissInAppNotification(id); });
  bannerTimer_.start();
}

void AppShell::dismissInAppNotification(const QString &id) {
  if (!banner_ || banner_->notification().id != id) return;
  bannerTimer_.stop();
  animateBannerOut(banner_);
  banner_ = nullptr;
}

void AppShell::openInAppNotification(const AppNotification &notification) {
  dismissInAppNotification(notification.id);
  if (state_)
    runDetached(state_->inbox().markNotificationRead(notification.id), QStringLiteral("mark notification read"));
  const QString link = notification.deepLink.value_or(QString()).trimmed();
  if (!link.isEmpty())
    handleDeepLink(link);
  else
    setSection(ShellSection::Notifications);
}

void AppShell::placeBanner(InAppNotificationBanner *banner, double) const {
  const int width = qMin(InAppNotificationBanner::kMaxWidth + 24, this->width());
  const int top = (strip_->isVisibleTo(this) ? kBannerTopWithStrip : kBannerTop) - 12;
  const int height = banner->layout()->totalHeightForWidth(width);
  banner->setGeometry((this->width() - width) / 2, top, width, height);
}

void AppShell::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (banner_) placeBanner(banner_, 1.0);
}

void AppShell::animateBannerIn(InAppNotificationBanner *banner) {
  placeBanner(banner, 1.0);
  banner->show();
  banner->raise();
  const QPoint target = banner->pos();
  const QPoint from(target.x(), target.y() - qRound(banner->height() * 0.16));
  auto *opacity = new QGraphicsOpacityEffect(banner);
  opacity->setOpacity(0);
  banner->setGraphicsEffect(opacity);
  auto *group = new QParallelAnimationGroup(banner);
  auto *fade = new QPropertyAnimation(opacity, "opacity", group);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setDuration(int(bannerTimings().enter.count()));
  auto *slide = new QPropertyAnimation(banner, "pos", group);
  slide->setStartValue(from);
  slide->setEndValue(target);
  slide->setDuration(int(bannerTimings().enter.count()));
  slide->setEasingCurve(QEasingCurve::OutCubic);
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

void AppShell::animateBannerOut(InAppNotificationBanner *banner) {
  // The leaving banner no longer takes input; it goes away once it has left.
  banner->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (auto *running : banner->findChildren<QParallelAnimationGroup *>()) running->stop();
  banner->setObjectName(QStringLiteral("leavingBanner"));
  auto *opacity = qobject_cast<QGraphicsOpacityEffect *>(banner->graphicsEffect());
  if (!opacity) {
    opacity = new QGraphicsOpacityEffect(banner);
    banner->setGraphicsEffect(opacity);
  }
  auto *group = new QParallelAnimationGroup(banner);
  auto *fade = new QPropertyAnimation(opacity, "opacity", group);
  fade->setEndValue(0.0);
  fade->setDuration(int(bannerTimings().leave.count()));
  auto *slide = new QPropertyAnimation(banner, "pos", group);
  slide->setEndValue(QPoint(banner->x(), banner->y() - qRound(banner->height() * 0.16)));
  slide->setDuration(int(bannerTimings().leave.count()));
  connect(group, &QAbstractAnimation::finished, banner, &QObject::deleteLater);
  group->start(QAbstractAnimation::DeleteWhenStopped);
}
