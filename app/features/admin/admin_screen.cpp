#include "features/admin/admin_screen.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/settled_answer.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/console/admin_actions.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/format/admin_format.h"
#include "l10n/app_localizations.h"
#include "shared/load_state_pages.h"
#include "shared/round_icon_button.h"
#include "shared/screen_loader.h"
#include "theme/theme.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kBodyMaxWidth = 1180;
constexpr int kBodyMargin = 16;

const QString kReportsPath = QStringLiteral("/admin/reports");
const QString kUsersPath = QStringLiteral("/admin/users");
const QString kAuditPath = QStringLiteral("/admin/audit-logs");
const QString kBadgesPath = QStringLiteral("/admin/navigation-badges");

// The answer's "data" list read into records; a failed request leaves the list empty and says
// why. An answer that cannot be read throws, which puts the console into its error view.
template <typename T>
QList<T> readList(const SettledAnswer &settled, T (*fromJson)(const JsonObject &), const QString &what,
                  std::optional<QString> &failure) {
  if (settled.error) {
    failure = QStringLiteral("Unable to load %1: %2").arg(what, errorText(settled.error));
    return {};
  }
  return json_read::Reader(settled.answer).strictList<T>(QLatin1StringView("data"), fromJson);
}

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

  // The body: centred, at most 1180 pixels wide.
  body_ = new LoadStatePages(pages_, QStringLiteral("adminError"));
  body_->setMaximumWidth(kBodyMaxWidth);
  auto *centre = new QHBoxLayout;
  centre->setContentsMargins(kBodyMargin, kBodyMargin, kBodyMargin, kBodyMargin);
  centre->addWidget(body_, 1);
  column->addLayout(centre, 1);

  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("load the administration console"));
  connect(loader_, &ScreenLoader::stateChanged, this, [this] { refresh_->setEnabled(!loader_->isLoading()); });
  connect(refresh_, &QToolButton::clicked, this, &AdminScreen::refresh);
  connect(tabs_, &AdminTabController::indexChanged, pages_, [this](int index) {
    if (index < pages_->count()) pages_->setCurrentIndex(index);
  });
  connect(navigation_, &AdminGroupedNavigation::navigated, this,
          [this] { runDetached(loadBadges(), QStringLiteral("refresh the administration badges")); });

  actions_ = std::make_unique<AdminActions>(this, state_, [this] { return load(); });

  poll_ = new QTimer(this);
  poll_->setInterval(timings().badgePoll);
  connect(poll_, &QTimer::timeout, this,
          [this] { runDetached(loadBadges(), QStringLiteral("refresh the administration badges")); });
  poll_->start();

  retranslate();
  refresh_->setEnabled(false);
  loader_->start();
}

AdminScreen::~AdminScreen() = default;

bool AdminScreen::isLoading() const { return loader_->isLoading(); }
const std::optional<QString> &AdminScreen::error() const { return loader_->error(); }

QWidget *AdminScreen::page(int tabIndex) const {
  return body_->page() == LoadStatePages::Page::Content ? pages_->widget(tabIndex) : nullptr;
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

QCoro::Task<AdminScreen::Loaded> AdminScreen::fetch(QPointer<ApiClient> api) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  // All four at once; the load ends when every one has answered.
  QCoro::Task<SettledAnswer> reportsRequest = settleAnswer(api->get(kReportsPath));
  QCoro::Task<SettledAnswer> usersRequest = settleAnswer(api->get(kUsersPath));
  QCoro::Task<SettledAnswer> auditRequest = settleAnswer(api->get(kAuditPath));
  QCoro::Task<SettledAnswer> badgesRequest = settleAnswer(api->get(kBadgesPath));
  const SettledAnswer reports = co_await std::move(reportsRequest);
  const SettledAnswer users = co_await std::move(usersRequest);
  const SettledAnswer audit = co_await std::move(auditRequest);
  const SettledAnswer badges = co_await std::move(badgesRequest);
  Loaded loaded;
  loaded.data.reports =
      readList<AdminReport>(reports, &AdminReport::fromJson, QStringLiteral("reports"), loaded.failures[1]);
  loaded.data.users = readList<UserProfile>(users, &UserProfile::fromJson, QStringLiteral("users"), loaded.failures[0]);
  loaded.data.audit =
      readList<AuditEntry>(audit, &AuditEntry::fromJson, QStringLiteral("audit logs"), loaded.failures[2]);
  // A failed badge request shows no counts.
  loaded.counts = admin_format::taskBadgeCounts(badges.error ? std::nullopt : std::optional(badges.answer));
  co_return loaded;
}

QCoro::Task<> AdminScreen::load() {
  QCoro::Task<Loaded> request = fetch(state_ ? state_->api() : nullptr);
  std::function<void(Loaded)> show = [this](Loaded loaded) { showLoaded(std::move(loaded)); };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(show));
  co_await std::move(loading);
}

QCoro::Task<> AdminScreen::loadBadges() {
  QPointer<AdminScreen> self(this);
  QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
  if (!api) co_return;
  std::optional<JsonObject> answer;
  try {
    QCoro::Task<JsonObject> request = api->get(kBadgesPath);
    answer = co_await std::move(request);
  } catch (const SessionEnded &) {
    co_return;
  } catch (const std::exception &error) {
    qDebug().noquote() << QStringLiteral("Unable to refresh the administration badges: ") + errorText(error);
  }
  if (!self || !answer) co_return;
  counts_ = admin_format::taskBadgeCounts(answer);
  navigation_->setCounts(counts_);
}

void AdminScreen::showLoaded(Loaded loaded) {
  data_ = std::move(loaded.data);
  data_.admin = state_ ? state_->session().user() : std::nullopt;
  data_.onUserAction = [actions = actions_.get()](const UserProfile &user, const QString &entry) {
    actions->start(user, entry);
  };
  data_.onReportStatus = [actions = actions_.get()](const AdminReport &report, const QString &status) {
    runDetached(actions->setReportStatus(report, status), QStringLiteral("change a report's status"));
  };
  counts_ = std::move(loaded.counts);
  navigation_->setCounts(counts_);
  // The pages are made anew; the tab controller keeps the tab.
  while (pages_->count() > 0) {
    QWidget *old = pages_->widget(0);
    pages_->removeWidget(old);
    old->deleteLater();
  }
  const std::array<int, 3> listTabs{kAdminUsersTab, kAdminReportsTab, kAdminAuditTab};
  for (int tab = 0; tab < kAdminPageCount; ++tab) {
    const auto failed = std::find(listTabs.begin(), listTabs.end(), tab);
    const std::optional<QString> &failure =
        failed == listTabs.end() ? std::nullopt : loaded.failures[std::size_t(failed - listTabs.begin())];
    QWidget *page = failure ? failedListPage(*failure) : makeAdminPage(tab, data_);
    // The page's lists read its name, the destination's label.
    for (const AdminNavGroup &group : adminNavigation())
      for (const AdminNavDestination &destination : group.destinations)
        if (destination.tabIndex == tab) page->setAccessibleName(destination.label);
    pages_->addWidget(page);
  }
  pages_->setCurrentIndex(tabs_->index());
}

QWidget *AdminScreen::failedListPage(const QString &text) {
  auto *page = new LoadStatePages(new QWidget, QStringLiteral("adminListError"));
  page->showError(text);
  connect(page, &LoadStatePages::retryRequested, loader_, &ScreenLoader::start);
  return page;
}

void AdminScreen::refresh() {
  // A page that loads its own data loads it again, with the badge counts; the pages of the lists
  // the console holds come with a load of those lists. Pages in other tabs send nothing.
  auto *page = dynamic_cast<AdminReloadable *>(body_->page() == LoadStatePages::Page::Content ? pages_->currentWidget()
                                                                                              : nullptr);
  if (!page) return loader_->start();
  page->reload();
  runDetached(loadBadges(), QStringLiteral("refresh the administration badges"));
}
