#include "features/admin/admin_screen.h"
#include "shared/plain_text.h"
#include "shared/step_controls.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_load.h"
#include "l10n/app_localizations.h"
#include "shared/round_icon_button.h"
#include "shared/screen_loader.h"
#include "theme/theme.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace {

constexpr int kBodyMaxWidth = 1180;
constexpr int kBodyMargin = 16;

const QString kBadgesPath = QStringLiteral("/admin/navigation-badges");

}  // namespace

AdminScreen::Timings &AdminScreen::timings() {
  static Timings timings;
  return timings;
}

AdminScreen::AdminScreen(QWidget *parent)
    : QWidget(parent),
      state_(AppState::of(parent ? static_cast<QObject *>(parent) : this)),
      tabs_(new AdminTabController(this)),
      title_(plainLabel()),
      refresh_(roundIconButton(QStringLiteral("refresh"))),
      navigation_(new AdminGroupedNavigation(tabs_)),
      pages_(new QStackedWidget) {
  setObjectName(QStringLiteral("adminScreen"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *bar = new QHBoxLayout;
  bar->setContentsMargins(16, 8, 8, 0);
  title_->setObjectName(QStringLiteral("adminTitle"));
  applyTextStyle(title_, &AppTypography::screenTitle);
  bar->addWidget(title_, 1);
  refresh_->setObjectName(QStringLiteral("adminRefresh"));
  bar->addWidget(refresh_);
  column->addLayout(bar);
  column->addWidget(navigation_);

  // The body: centred, at most 1180 pixels wide. Its pages are made once, each when its tab is
  // first opened (or asked for), so that opening the console builds one page rather than all 18,
  // and each loads when it is first shown, so a tab nobody opens sends nothing.
  pages_->setMaximumWidth(kBodyMaxWidth);
  auto *centre = new QHBoxLayout;
  centre->setContentsMargins(kBodyMargin, kBodyMargin, kBodyMargin, kBodyMargin);
  centre->addWidget(pages_, 1);
  column->addLayout(centre, 1);
  stale_ = new AdminStalePages(this);
  // Until its page is made, a tab's place in the body holds a bare widget.
  for (int tab = 0; tab < kAdminPageCount; ++tab) pages_->addWidget(new QWidget);
  pages_->setCurrentWidget(page(tabs_->index()));

  connect(refresh_, &QToolButton::clicked, this, &AdminScreen::refresh);
  connect(tabs_, &AdminTabController::indexChanged, pages_, [this](int index) {
    if (QWidget *shown = page(index)) pages_->setCurrentWidget(shown);
    updateRefresh();
  });
  connect(navigation_, &AdminGroupedNavigation::navigated, this,
          [this] { runDetached(loadBadges(), QStringLiteral("refresh the administration badges")); });

  poll_ = new QTimer(this);
  poll_->setInterval(timings().badgePoll);
  connect(poll_, &QTimer::timeout, this,
          [this] { runDetached(loadBadges(), QStringLiteral("refresh the administration badges")); });
  poll_->start();

  retranslate();
  updateRefresh();
  runDetached(loadBadges(), QStringLiteral("load the administration badges"));
}

AdminScreen::~AdminScreen() = default;

QWidget *AdminScreen::page(int tabIndex) {
  if (tabIndex < 0 || tabIndex >= kAdminPageCount) return nullptr;
  QWidget *&made = made_[std::size_t(tabIndex)];
  if (made) return made;
  QWidget *standIn = pages_->widget(tabIndex);
  made = addAdminPage(pages_, tabIndex);
  pages_->removeWidget(standIn);
  delete standIn;
  stale_->watch(made);
  if (auto *reloadable = dynamic_cast<AdminReloadable *>(made))
    if (const ScreenLoader *loader = reloadable->pageLoader())
      connect(loader, &ScreenLoader::stateChanged, this, &AdminScreen::updateRefresh);
  return made;
}

void AdminScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.admin());
  refresh_->setToolTip(l10n.refresh());
  refresh_->setAccessibleName(l10n.refresh());
}

void AdminScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

QCoro::Task<> AdminScreen::loadBadges() {
  QPointer<AdminScreen> self(this);
  QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
  if (!api) co_return;
  ++badgeLoads_;
  std::optional<JsonObject> answer;
  bool ended = false;
  try {
    QCoro::Task<JsonObject> request = api->get(kBadgesPath);
    answer = co_await std::move(request);
  } catch (const SessionEnded &) {
    ended = true;
  } catch (const std::exception &error) {
    qDebug().noquote() << QStringLiteral("Unable to refresh the administration badges: ") + errorText(error);
  }
  if (!self) co_return;
  --badgeLoads_;
  if (ended || !answer) co_return;
  counts_ = admin_format::taskBadgeCounts(answer);
  navigation_->setCounts(counts_);
}

void AdminScreen::refresh() {
  // The page on screen loads again, with the badge counts; pages in other tabs send nothing now
  // and load again when they are next shown. While the page loads, the busy button loads nothing.
  QWidget *current = pages_->currentWidget();
  if (const auto *page = dynamic_cast<const AdminReloadable *>(current))
    if (page->pageLoader() && page->pageLoader()->isLoading()) return;
  stale_->markAllBut(current);
  if (auto *page = dynamic_cast<AdminReloadable *>(current)) page->reload();
  runDetached(loadBadges(), QStringLiteral("refresh the administration badges"));
}

void AdminScreen::updateRefresh() {
  const auto *page = dynamic_cast<const AdminReloadable *>(pages_->currentWidget());
  const ScreenLoader *loader = page ? page->pageLoader() : nullptr;
  // Pressed by the keys, it keeps the keyboard while the page loads (step_controls.h).
  showBusy(refresh_, loader && loader->isLoading());
}
