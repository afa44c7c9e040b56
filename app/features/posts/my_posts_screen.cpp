/*
 * Shows the user's posts in two tabs and keeps them in step with AppState, which holds the
 * records. The tab, filter and search choices live here; refresh() sends them to the state, and
 * rebuild() copies what the state holds into the pages, also whenever the state reports a change.
 * A menu choice passes through RecordActions into changeLoad or changeVehicle, which normally ends
 * in another refresh. Since the screen may be gone when a wait ends, refresh() and the changes
 * check a QPointer before going on, and a serial number lets only the newest refresh report its
 * outcome.
 */
#include "features/posts/my_posts_screen.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/posts/post_actions.h"
#include "features/posts/post_list.h"
#include "features/posts/sliding_pages.h"
#include "l10n/app_localizations.h"
#include "shared/confirm_dialog.h"
#include "shared/date_time_picker.h"
#include "shared/find_shortcut.h"
#include "shared/plain_text.h"
#include "shared/posting/post_dialogs.h"
#include "shared/pull_to_refresh.h"
#include "shared/record_actions.h"
#include "shared/session_follower.h"
#include "shared/themed_icon.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Marks the status field's values that choose a scope and not a status. setFilter cuts it off
// again, so "scope:company" sets the scope "company".
const QString kScopePrefix = QStringLiteral("scope:");
// The permission that decides whether the status field offers the two scopes or a single entry for
// all posts.
const QString kManageAll = QStringLiteral("company.posts.manage_all");

// The toolbar's strip on the surface colour, painted so that the theme's change reaches it.
class Toolbar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), VemtorTheme::current().scheme.surface); }
};

// The button has no parent yet; it gets one when the constructor places it in the header's layout.
QToolButton *headerButton(const QString &objectName) {
  auto *button = new QToolButton;
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setIconSize(QSize(22, 22));
  button->setFixedSize(44, 44);
  return button;
}

// The last value is true for the status "open" alone. The vehicle overload below tests
// "available", the status a vehicle returns to when it is unreserved or reopened.
PostCardRow cardRow(const FreightLoad &load) {
  return {load.id, post_texts::loadTitle(load), post_texts::loadSubtitle(load), load.status == QLatin1String("open")};
}

PostCardRow cardRow(const VehiclePost &vehicle) {
  return {vehicle.id, post_texts::vehicleTitle(vehicle), post_texts::vehicleSubtitle(vehicle),
          vehicle.status == QLatin1String("available")};
}

// A post's key in the step of its changes: its kind and id.
QString postKey(const FreightLoad &load) { return QStringLiteral("load") + QString::number(load.id); }
// The kind is part of the key because ids of the two kinds may coincide: load 7 and vehicle 7 give
// "load7" and "vehicle7", so a running change of one does not mark the other as busy.
QString postKey(const VehiclePost &vehicle) { return QStringLiteral("vehicle") + QString::number(vehicle.id); }

// Returns a copy, so the caller can keep the post across a wait while the list is replaced. An id
// that is no longer listed gives none.
template <typename Post>
std::optional<Post> findPost(const QList<Post> &posts, qint64 id) {
  for (const Post &post : posts)
    if (post.id == id) return post;
  return std::nullopt;
}

}  // namespace

namespace {
// Builds a fresh set on each call, which is how resetDialogs() undoes replacements made through
// dialogs().
MyPostsScreen::Dialogs defaultDialogs() {
  MyPostsScreen::Dialogs d;
  d.editLoad = [](QWidget *context, FreightLoad load) { return showPostLoadDialog(context, std::move(load)); };
  d.editVehicle = [](QWidget *context, VehiclePost vehicle) {
    return showPostVehicleDialog(context, std::move(vehicle));
  };
  d.pickDate = [](QWidget *context, QDate first, QDate initial, QDate last) {
    // Titled, which also names the calendar for screen readers.
    const QString title = AppLocalizations::of(context).postExpires();
    return DateTimePicker::current().pickDate(context, title, initial, first, last);
  };
  return d;
}
}  // namespace

// One set shared by all screens, built at the first call. A replaced entry stays in force for
// every screen until resetDialogs().
MyPostsScreen::Dialogs &MyPostsScreen::dialogs() {
  static Dialogs instance = defaultDialogs();
  return instance;
}

void MyPostsScreen::resetDialogs() { dialogs() = defaultDialogs(); }

// Creates the widgets, connects them, then fills and loads them. The order matters: clear_, both
// pages and follower_ are set in the body and not in the initialiser list, and retranslate(),
// rebuild() and refresh() use them without a null check.
MyPostsScreen::MyPostsScreen(std::function<void()> onCreatePost, QWidget *parent)
    : QWidget(parent),
      onCreatePost(std::move(onCreatePost)),
      title_(plainLabel()),
      create_(headerButton(QStringLiteral("createPost"))),
      refreshButton_(headerButton(QStringLiteral("refresh"))),
      tabs_(new QTabBar),
      toolbar_(new Toolbar),
      search_(plainField()),
      statusLabel_(plainLabel()),
      status_(new QComboBox),
      progress_(new QProgressBar),
      pages_(new SlidingPages(this)) {
  setObjectName(QStringLiteral("myPostsScreen"));
  state_ = AppState::of(this);
  QPointer<MyPostsScreen> self(this);
  // A failed change loads the lists again: the server may have carried it out after all. It is
  // not told, only logged.
  changes_ = new RecordActions(
      record_kind::kOwnPost, {[self]() -> QCoro::Task<> { return self ? self->refresh() : nothingToDo(); }, {}}, this);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto *header = new QWidget;
  auto *headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(24, 20, 16, 0);
  headerColumn->setSpacing(8);
  auto *titleRow = new QHBoxLayout;
  title_->setObjectName(QStringLiteral("myPostsTitle"));
  applyTextStyle(title_, &AppTypography::largeTitle);
  titleRow->addWidget(title_, 1);
  titleRow->addWidget(create_);
  titleRow->addWidget(refreshButton_);
  headerColumn->addLayout(titleRow);
  tabs_->setObjectName(QStringLiteral("myPostsTabs"));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  tabs_->setUsesScrollButtons(false);
  tabs_->setElideMode(Qt::ElideNone);
  // Both tabs start without text; rebuild() writes each one's name and total.
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  headerColumn->addWidget(tabs_, 0, Qt::AlignLeft);
  layout->addWidget(header);

  auto *tools = new QHBoxLayout(toolbar_);
  tools->setContentsMargins(12, 12, 12, 12);
  tools->setSpacing(10);
  search_->setObjectName(QStringLiteral("searchYourPosts"));
  focusOnFind(search_);
  search_->setFixedWidth(320);
  // The built-in clear button stays off because clear_ takes its place: it empties the field and
  // also starts a refresh, which emptying the text alone does not do.
  search_->setClearButtonEnabled(false);
  search_->addAction(themedIcon(QStringLiteral("search"), 18, icon_colour::muted), QLineEdit::LeadingPosition);
  clear_ = search_->addAction(themedIcon(QStringLiteral("close"), 18, icon_colour::muted), QLineEdit::TrailingPosition);
  clear_->setObjectName(QStringLiteral("clearSearch"));
  clear_->setVisible(false);
  tools->addWidget(search_);
  statusLabel_->setObjectName(QStringLiteral("statusLabel"));
  applyTextStyle(statusLabel_, &AppTypography::fieldLabel, TextTone::muted);
  tools->addWidget(statusLabel_);
  status_->setObjectName(QStringLiteral("statusField"));
  // 210 px at least, wider where the entries' text needs it (large text, long languages).
  status_->setMinimumWidth(210);
  status_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  tools->addWidget(status_);
  tools->addStretch(1);
  layout->addWidget(toolbar_);

  progress_->setObjectName(QStringLiteral("myPostsProgress"));
  // An equal minimum and maximum make the bar show activity without a percentage, as the length of
  // a refresh is unknown.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  layout->addWidget(progress_);

  const auto pull = [this]() -> QCoro::Task<> { return refresh(); };
  loadsPage_ = new PostsPage(pull, pages_);
  loadsPage_->setObjectName(QStringLiteral("loadsPage"));
  vehiclesPage_ = new PostsPage(pull, pages_);
  vehiclesPage_->setObjectName(QStringLiteral("vehiclesPage"));
  pages_->addPage(loadsPage_);
  pages_->addPage(vehiclesPage_);
  layout->addWidget(pages_, 1);

  connect(create_, &QToolButton::clicked, this, [this] {
    // `this->` is needed: the plain name means the constructor's parameter, which has already been
    // moved from.
    if (this->onCreatePost) this->onCreatePost();
  });
  connect(refreshButton_, &QToolButton::clicked, this, &MyPostsScreen::startRefresh);
  // Connected only after the tabs were added, since adding the first tab to an empty bar already
  // emits currentChanged.
  connect(tabs_, &QTabBar::currentChanged, this, &MyPostsScreen::selectTab);
  connect(pages_, &SlidingPages::pageSettled, this, &MyPostsScreen::handlePageChanged);
  // Typing only shows or hides the clear action. The text filters the lists at the next refresh,
  // for instance on Return.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) { clear_->setVisible(!text.isEmpty()); });
  connect(search_, &QLineEdit::returnPressed, this, &MyPostsScreen::startRefresh);
  connect(clear_, &QAction::triggered, this, [this] {
    search_->clear();
    startRefresh();
  });
  // `activated` reports the user's choices only, so the setCurrentIndex call in rebuildStatusField
  // does not come back as a new filter.
  connect(status_, &QComboBox::activated, this, [this](int index) {
    if (!fillingStatusField_) setFilter(status_->itemData(index).toString());
  });
  for (PostsPage *page : {loadsPage_, vehiclesPage_}) {
    const int tab = page == loadsPage_ ? 0 : 1;
    connect(page, &PostsPage::refreshRequested, this, &MyPostsScreen::startRefresh);
    connect(page, &PostsPage::menuRequested, this, [this, tab](int row, QPoint anchor) { openMenu(tab, row, anchor); });
    connect(page, &PostsPage::loadMoreRequested, this, [this, tab] {
      if (!state_) return;
      if (tab == 0)
        runDetached(state_->ownPosts().loadMoreMyLoads(), QStringLiteral("load more own loads"));
      else
        runDetached(state_->ownPosts().loadMoreMyVehicles(), QStringLiteral("load more own vehicles"));
    });
  }
  // The user counts too: whether the company's posts may be managed.
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::OwnPosts | StateArea::Session)) rebuild();
    });
  // Another account signed in: the switch has emptied the own posts, a refresh of the old
  // account's still under way never shows, and the new account's own are loaded.
  follower_ = new SessionFollower(this, [this] { startRefresh(); });
  connect(follower_, &SessionFollower::changed, this, [this] {
    // Raising the number without starting a refresh makes the one under way fail its comparison
    // with refreshSerial_, so it can neither end the loading state set here nor show its error.
    ++refreshSerial_;
    loading_ = true;
    error_.reset();
    rebuild();
  });

  // retranslate() must come before the screen is shown, as the labels, placeholder and tooltips
  // have no text until then.
  retranslate();
  setIcons();
  rebuild();
  startRefresh();
}

// ---- Filters.

bool MyPostsScreen::mayManageCompanyPosts() const {
  // False as well when there is no state or nobody is signed in, so the field then falls back to
  // the plain entry for all posts.
  return state_ && state_->session().user() && state_->session().user()->canCompany(kManageAll);
}

// The first entries depend on the permission, the rest on the active tab. A user who may manage
// company posts gets 2 + 6 = 8 entries for loads and 2 + 5 = 7 for vehicles; others get 7 and 6.
QList<MyPostsScreen::FilterOption> MyPostsScreen::filterOptions() const {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  QList<FilterOption> options;
  if (mayManageCompanyPosts()) {
    options.append({kScopePrefix + QStringLiteral("mine"), QStringLiteral("All posts - Mine")});
    options.append({kScopePrefix + QStringLiteral("company"), QStringLiteral("All posts - Company")});
  } else {
    options.append({QString(), l10n.allPosts()});
  }
  // The two kinds have different statuses: only loads can be completed or cancelled, only vehicles
  // unavailable. This is why each tab keeps its own chosen status.
  if (tabIndex_ == 0) {
    options.append({{QStringLiteral("open"), l10n.open()},
                    {QStringLiteral("reserved"), l10n.reserved()},
                    {QStringLiteral("completed"), l10n.completed()},
                    {QStringLiteral("expired"), l10n.expired()},
                    {QStringLiteral("cancelled"), l10n.cancelled()},
                    {QStringLiteral("deleted"), l10n.deleted()}});
  } else {
    options.append({{QStringLiteral("available"), l10n.available()},
                    {QStringLiteral("reserved"), l10n.reserved()},
                    {QStringLiteral("unavailable"), l10n.unavailable()},
                    {QStringLiteral("expired"), l10n.expired()},
                    {QStringLiteral("deleted"), l10n.deleted()}});
  }
  return options;
}

// A status of the active tab wins over the scope. Without one, the result is the scope's entry for
// those who may manage company posts, such as "scope:mine", and otherwise the empty value of the
// entry for all posts.
QString MyPostsScreen::selectedFilter() const {
  const QString &tabStatus = tabIndex_ == 0 ? loadStatus_ : vehicleStatus_;
  if (!tabStatus.isEmpty()) return tabStatus;
  if (mayManageCompanyPosts()) return kScopePrefix + scope_;
  return {};
}

void MyPostsScreen::rebuildStatusField() {
  const QList<FilterOption> options = filterOptions();
  const QString selected = selectedFilter();
  // Refill only when something shown changed, so an open popup is not disturbed needlessly.
  bool same = status_->count() == options.size();
  for (int i = 0; same && i < options.size(); ++i)
    same = status_->itemData(i).toString() == options[i].value && status_->itemText(i) == options[i].label;
  fillingStatusField_ = true;
  if (!same) {
    status_->clear();
    for (const FilterOption &option : options) status_->addItem(option.label, option.value);
  }
  // Set even when the entries stayed the same, as the choice may have changed. A value that is not
  // among the entries gives -1 from findData, which becomes the first entry.
  status_->setCurrentIndex(std::max(0, status_->findData(selected)));
  fillingStatusField_ = false;
}

void MyPostsScreen::setFilter(const QString &value) {
  // A scope applies to both tabs and means all posts within it, so it clears both statuses.
  // Choosing the current scope again does nothing only if neither tab has a status: with "open"
  // set for loads, "scope:mine" still clears it and reloads.
  if (value.startsWith(kScopePrefix)) {
    const QString scope = value.mid(kScopePrefix.size());
    if (scope == scope_ && loadStatus_.isEmpty() && vehicleStatus_.isEmpty()) return;
    scope_ = scope;
    loadStatus_.clear();
    vehicleStatus_.clear();
  } else {
    // A status belongs to the active tab; the other tab keeps its own, and refresh() sends both.
    // The empty value of the entry for all posts also arrives here and clears the status. The
    // scope stays as it is.
    QString &tabStatus = tabIndex_ == 0 ? loadStatus_ : vehicleStatus_;
    if (value == tabStatus) return;
    tabStatus = value;
  }
  rebuildStatusField();
  startRefresh();
}

// ---- Tabs and pages.

void MyPostsScreen::selectTab(int index) {
  if (index < 0 || index > 1) return;
  // tabIndex_ is set before the tab bar and the pages are moved. Moving the bar emits
  // currentChanged and calls this method again; the comparisons then find nothing left to change,
  // which ends the loop and avoids a second refill of the status field.
  if (index != tabIndex_) {
    tabIndex_ = index;
    rebuildStatusField();
  }
  if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
  if (pages_->currentIndex() != index) pages_->slideTo(index);
}

void MyPostsScreen::handlePageChanged(int index) {
  // The opposite direction to selectTab: the pages moved first and the tab bar follows. Updating
  // tabIndex_ first keeps the selectTab call that the bar's signal triggers from refilling the
  // status field again.
  if (index != tabIndex_) {
    tabIndex_ = index;
    rebuildStatusField();
  }
  if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
}

// ---- Refresh.

void MyPostsScreen::startRefresh() { runDetached(refresh(), QStringLiteral("refresh own posts")); }

QCoro::Task<> MyPostsScreen::refresh() {
  // Checked after the request, because the screen may be destroyed while the server answers and no
  // member may be touched then.
  QPointer<MyPostsScreen> self(this);
  // Example: refresh 4 is waiting when refresh 5 starts. When 4 returns, its `mine` is 4 but
  // refreshSerial_ is 5, so it leaves quietly and the bar stays until 5 is done.
  const quint64 mine = ++refreshSerial_;
  follower_->markCurrent();
  loading_ = true;
  error_.reset();
  rebuild();
  // Held in a local and not in error_, since at the time of the catch it is not yet known whether
  // the screen still exists or this refresh is still the newest.
  std::optional<QString> failure;
  if (state_) {
    try {
      // Search text, scope and both statuses are read once, when the refresh starts; later edits
      // need a refresh of their own.
      QCoro::Task<> request =
          state_->ownPosts().refreshMyPosts(search_->text().trimmed(), scope_, loadStatus_, vehicleStatus_);
      co_await std::move(request);
    } catch (...) {
      failure = errorText(std::current_exception());
    }
  }
  // A newer refresh owns the progress bar and the error from the moment it started.
  if (!self || mine != refreshSerial_) co_return;
  // Also clears an earlier error after a success, as `failure` is then empty. Without a state this
  // point is reached at once and the loading state ends.
  error_ = failure;
  loading_ = false;
  rebuild();
}

// ---- Rebuild.

void MyPostsScreen::rebuild() {
  // Runs on each change of the own posts or the session and several times per refresh, so it only
  // reads from the state and never starts a request; that would loop.
  ++rebuilds_;
  const AppLocalizations &l10n = AppLocalizations::of(this);
  progress_->setVisible(loading_);
  QList<PostCardRow> loads, vehicles;
  if (state_) {
    for (const FreightLoad &load : state_->ownPosts().loads()) loads.append(cardRow(load));
    for (const VehiclePost &vehicle : state_->ownPosts().vehicles()) vehicles.append(cardRow(vehicle));
    // The number is the total and not the count of rows loaded so far, so a tab can read 42 while
    // its list holds only the first page.
    tabs_->setTabText(0, l10n.loads() + QLatin1Char(' ') + QString::number(state_->ownPosts().loadsTotal()));
    tabs_->setTabText(1, l10n.vehicles() + QLatin1Char(' ') + QString::number(state_->ownPosts().vehiclesTotal()));
    // The comparison tells the page whether more can be loaded: true on page 1 of 3, false on page
    // 3 of 3.
    loadsPage_->setPosts(loads, state_->ownPosts().loadsPage() < state_->ownPosts().loadsLastPage(),
                         state_->ownPosts().loadingMoreLoads());
    vehiclesPage_->setPosts(vehicles, state_->ownPosts().vehiclesPage() < state_->ownPosts().vehiclesLastPage(),
                            state_->ownPosts().loadingMoreVehicles());
  }
  // Both pages get the same loading flag and error because one request loads both lists.
  loadsPage_->setEmptyState(loading_, error_);
  vehiclesPage_->setEmptyState(loading_, error_);
  // Done here too because a session change can grant or remove the permission that decides the
  // first entries.
  rebuildStatusField();
}

void MyPostsScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.myPosts());
  create_->setToolTip(l10n.createPost());
  create_->setAccessibleName(l10n.createPost());
  refreshButton_->setToolTip(l10n.refresh());
  refreshButton_->setAccessibleName(l10n.refresh());
  search_->setPlaceholderText(l10n.searchYourPosts());
  search_->setAccessibleName(l10n.searchYourPosts());
  clear_->setToolTip(l10n.clearSearch());
  clear_->setText(l10n.clearSearch());
  statusLabel_->setText(l10n.status());
  status_->setAccessibleName(l10n.status());
  progress_->setAccessibleName(l10n.refresh());
  // Each page's list is read out by its tab.
  loadsPage_->list()->setAccessibleName(l10n.loads());
  vehiclesPage_->list()->setAccessibleName(l10n.vehicles());
  // The tab texts, the card texts and the status entries are translated while rebuilding, so they
  // need this call after a change of language.
  rebuild();
}

void MyPostsScreen::setIcons() {
  setThemedIcon(create_, QStringLiteral("add"), icon_colour::ink, 22);
  setThemedIcon(refreshButton_, QStringLiteral("refresh"), icon_colour::ink, 22);
  // The search icon's action is not kept in a field. It is the first one because the constructor
  // adds it before clear_.
  const QList<QAction *> actions = search_->actions();
  if (!actions.isEmpty()) actions.first()->setIcon(themedIcon(QStringLiteral("search"), 18, icon_colour::muted));
  clear_->setIcon(themedIcon(QStringLiteral("close"), 18, icon_colour::muted));
}

void MyPostsScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// ---- Menus and actions.

QMenu *MyPostsScreen::makeMenu(int tab, int row) {
  // Returns null when there is no state, the row is outside the tab's list or the post has no
  // actions. The caller gets a menu that has not been shown yet; it belongs to the screen and
  // deletes itself on closing.
  if (!state_) return nullptr;
  QList<PostAction> actions;
  if (tab == 0 && row >= 0 && row < state_->ownPosts().loads().size())
    actions = loadActions(state_->ownPosts().loads()[row]);
  if (tab == 1 && row >= 0 && row < state_->ownPosts().vehicles().size())
    actions = vehicleActions(state_->ownPosts().vehicles()[row]);
  // This also guards the indexing below: actions are found only for tab 0 or 1 with a valid row,
  // so past this line loads()[row] or vehicles()[row] exists.
  if (actions.isEmpty()) return nullptr;
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("postActionsMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setToolTip(AppLocalizations::of(this).postActions());
  menu->setAccessibleName(AppLocalizations::of(this).postActions());
  // Entries 48 px high, as touch targets.
  menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 30px; padding: 9px 20px 9px 12px; }"));
  const VemtorTheme &theme = VemtorTheme::current();
  // The post as it was when the menu opened: a later reload does not change what it acts on.
  const FreightLoad load = tab == 0 ? state_->ownPosts().loads()[row] : FreightLoad{};
  const VehiclePost vehicle = tab == 1 ? state_->ownPosts().vehicles()[row] : VehiclePost{};
  QPointer<MyPostsScreen> self(this);
  // Read once, when the menu is built: a change that starts or ends while the menu is open does
  // not alter its entries.
  const bool busy = changes_->isBusy(tab == 0 ? postKey(load) : postKey(vehicle));
  for (const PostAction &action : actions) {
    QAction *item = menu->addAction(tintedIconSet(action.icon, 20, theme.ink, devicePixelRatioF()), action.label);
    item->setData(action.value);
    // While a change of the post runs, its menu offers nothing.
    item->setEnabled(!busy);
    const QString value = action.value;
    // Only the id and the chosen value reach the change, which finds the post again by that id. If
    // a reload moves post 57 from row 2 to row 5 while the menu is open, the choice still applies
    // to 57.
    connect(item, &QAction::triggered, this, [self, tab, load, vehicle, value] {
      if (!self) return;
      if (tab == 0)
        self->changes_->start(
            postKey(load), [self, id = load.id, value] { return self->changeLoad(id, value); },
            value + QStringLiteral(" load ") + QString::number(load.id));
      else
        self->changes_->start(
            postKey(vehicle), [self, id = vehicle.id, value] { return self->changeVehicle(id, value); },
            value + QStringLiteral(" vehicle ") + QString::number(vehicle.id));
    });
  }
  return menu;
}

void MyPostsScreen::openMenu(int tab, int row, QPoint anchor) {
  // The menu opens under its button, towards the card's inside.
  if (QMenu *menu = makeMenu(tab, row)) menu->popup(anchor - QPoint(menu->sizeHint().width(), 0));
}

QCoro::Task<> MyPostsScreen::loadAction(FreightLoad load, QString value) {
  // Takes the same path as the menu, but awaits run() where the menu calls start() and goes on.
  // The lambda holds a plain `this`, so the screen must still exist when the change begins.
  std::function<QCoro::Task<>()> change = [this, id = load.id, value] { return changeLoad(id, value); };
  QCoro::Task<bool> running = changes_->run(postKey(load), std::move(change));
  co_await std::move(running);
}

QCoro::Task<> MyPostsScreen::vehicleAction(VehiclePost vehicle, QString value) {
  std::function<QCoro::Task<>()> change = [this, id = vehicle.id, value] { return changeVehicle(id, value); };
  QCoro::Task<bool> running = changes_->run(postKey(vehicle), std::move(change));
  co_await std::move(running);
}

QCoro::Task<> MyPostsScreen::changeLoad(qint64 id, QString value) {
  // The parameters are taken by value, so they stay valid in the coroutine's frame over each wait.
  // The screen and the state are both held weakly, since either may go away during a dialog or a
  // request.
  QPointer<MyPostsScreen> self(this);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  // The post as the list holds it now that the action begins.
  const std::optional<FreightLoad> listed = findPost(state->ownPosts().loads(), id);
  // The post may have left the list since the menu opened, for instance through a reload with
  // another filter. Nothing is sent or reloaded then.
  if (!listed) co_return;
  const FreightLoad load = *listed;
  // For changes that need only a new status. Reopening calls transitionLoad itself because it also
  // passes an expiry, although it leads to "open" just as "unreserve" does.
  const auto to = [&](const QString &status) { return state->ownPosts().transitionLoad(id, status); };
  if (value == QLatin1String("edit")) {
    co_await dialogs().editLoad(this, load);
  } else if (value == QLatin1String("duplicate")) {
    co_await state->ownPosts().duplicateLoad(id);
  } else if (value == QLatin1String("reserve")) {
    co_await to(QStringLiteral("reserved"));
  } else if (value == QLatin1String("unreserve")) {
    co_await to(QStringLiteral("open"));
  } else if (value == QLatin1String("complete")) {
    co_await to(QStringLiteral("completed"));
  } else if (value == QLatin1String("expire")) {
    co_await to(QStringLiteral("expired"));
  } else if (value == QLatin1String("cancel")) {
    co_await to(QStringLiteral("cancelled"));
  } else if (value == QLatin1String("reopen")) {
    const std::optional<QString> expiresAt = co_await pickExpiry();
    // Nothing is sent if the picker was dismissed, or if the screen or the state went away while
    // it was open. Deleting repeats the same checks after its question.
    if (expiresAt && self && state) co_await state->ownPosts().transitionLoad(id, QStringLiteral("open"), expiresAt);
  } else if (value == QLatin1String("delete")) {
    const bool yes = co_await confirmDelete(QStringLiteral("load"));
    if (yes && self && state) co_await state->ownPosts().deleteLoad(id);
  } else if (value == QLatin1String("restore")) {
    co_await state->ownPosts().restoreLoad(id);
  }
  if (!self) co_return;
  // Reached after a dismissed dialog or an unknown value too. A request that throws skips it; the
  // handler given to RecordActions in the constructor reloads the lists in that case.
  co_await refresh();
}

QCoro::Task<> MyPostsScreen::changeVehicle(qint64 id, QString value) {
  QPointer<MyPostsScreen> self(this);
  // Follows the same steps as changeLoad, with the vehicles' own statuses: unreserving and
  // reopening lead to "available", and there is no completing or cancelling.
  QPointer<AppState> state = state_;
  if (!state) co_return;
  // The post as the list holds it now that the action begins.
  const std::optional<VehiclePost> listed = findPost(state->ownPosts().vehicles(), id);
  if (!listed) co_return;
  const VehiclePost vehicle = *listed;
  const auto to = [&](const QString &status) { return state->ownPosts().transitionVehicle(id, status); };
  if (value == QLatin1String("edit")) {
    co_await dialogs().editVehicle(this, vehicle);
  } else if (value == QLatin1String("duplicate")) {
    co_await state->ownPosts().duplicateVehicle(id);
  } else if (value == QLatin1String("reserve")) {
    co_await to(QStringLiteral("reserved"));
  } else if (value == QLatin1String("unreserve")) {
    co_await to(QStringLiteral("available"));
  } else if (value == QLatin1String("unavailable")) {
    co_await to(QStringLiteral("unavailable"));
  } else if (value == QLatin1String("expire")) {
    co_await to(QStringLiteral("expired"));
  } else if (value == QLatin1String("reopen")) {
    const std::optional<QString> expiresAt = co_await pickExpiry();
    // The screen and the state are checked again because both may have gone while the picker was
    // open.
    if (expiresAt && self && state)
      co_await state->ownPosts().transitionVehicle(id, QStringLiteral("available"), expiresAt);
  } else if (value == QLatin1String("delete")) {
    const bool yes = co_await confirmDelete(QStringLiteral("vehicle"));
    if (yes && self && state) co_await state->ownPosts().deleteVehicle(id);
  } else if (value == QLatin1String("restore")) {
    co_await state->ownPosts().restoreVehicle(id);
  }
  if (!self) co_return;
  co_await refresh();
}

// `kind` goes straight into the question, so "load" gives "Delete load?". Only the answer is
// returned; the caller does the deleting.
QCoro::Task<bool> MyPostsScreen::confirmDelete(QString kind) {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  QCoro::Task<bool> asking =
      confirmAction(this, QStringLiteral("Delete ") + kind + QLatin1Char('?'),
                    QStringLiteral("It will leave the public exchange and remain restorable from Deleted."),
                    l10n.delete_(), l10n.cancel());
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> MyPostsScreen::pickExpiry() {
  // Based on the local date. On 10 March 2025 the range runs from 11 March 2025 to 1 January 2030,
  // with 17 March 2025 preselected, so today itself cannot be chosen.
  const QDate today = QDateTime::currentDateTime().date();
  QCoro::Task<std::optional<QDate>> picking =
      dialogs().pickDate(this, today.addDays(1), today.addDays(7), QDate(today.year() + 5, 1, 1));
  const std::optional<QDate> chosen = co_await std::move(picking);
  if (!chosen) co_return std::nullopt;
  // The post stays valid until the end of the chosen day: 17 March 2025 gives "2025-03-17
  // 23:59:00". The text carries no time zone.
  co_return chosen->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:00");
}
