/*
 * Loads a console tab's records and carries out the actions on them. A load goes from tab_.fetch
 * through a worker thread, which reads the records, to takeRecords, which keeps the records, their
 * JSON and their cards in step, row for row; showCards then hands the list a copy of the cards
 * fitted to what may be pressed now. A click goes through press to the RecordActions of the record
 * it changes, which runs carryOut: ask, send, let the tab take the answer, reload if wanted, then
 * report. A change of busy state comes back to showCards, so buttons grey while their record is
 * being changed.
 */
#include "features/admin/page_kit/admin_list_page.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/read_away.h"
#include "core/task_util.h"
#include "features/admin/page_kit/admin_list_body.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "shared/divider.h"
#include "shared/load_state_pages.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/pull_to_refresh.h"
#include "shared/round_icon_button.h"
#include "shared/step_controls.h"
#include "shared/tab_order.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The most of a failure's text that the Retry button carries: a button does not elide.
constexpr int kRetryChars = 60;

}  // namespace

AdminLoadPage::AdminLoadPage(const QString &errorName, QString what, bool failureOnRetry, QWidget *content,
                             QAbstractScrollArea *pullArea, QWidget *parent)
    : QWidget(parent), failureOnRetry_(failureOnRetry), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  body_ = new LoadStatePages(content, errorName);
  column_->addWidget(body_, 1);
  // The pages put their headers and bars above the body later: Tab still walks them first.
  keepTabsInDrawnOrder(column_);
  // `what` is copied here because the pull gesture below takes it last, by move. Both ways in call
  // the virtual load(), which the derived page supplies.
  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, what);
  // The console is an administrator's: after "Log in as user" its pages load nothing as the user.
  loader_->setAudience([](const AppState &state) {
    const std::optional<UserProfile> &user = state.session().user();
    return user && user->isAdministrator();
  });
  // The failure goes on the Retry button instead, so the label would say it twice.
  if (failureOnRetry_) body_->errorLabel()->hide();
  connect(loader_, &ScreenLoader::stateChanged, this, [this] {
    if (failureOnRetry_ && error()) {
      // The failure's text on the button: one line of it, as typed, and all of it on hover.
      body_->retryButton()->setText(buttonText(long_text::lineOf(*error(), kRetryChars)));
      // The visible text is cut at kRetryChars; a screen reader gets the line without that limit.
      body_->retryButton()->setAccessibleName(long_text::lineOf(*error()));
      setPlainToolTip(body_->retryButton(), *error());
    }
    loadStateChanged();
  });
  new PullToRefresh(
      pullArea, [this] { return load(); }, std::move(what));
  // Nothing is fetched for a tab that is not opened. The flag is set before the start, so from
  // then on start() works too.
  loadWhenFirstShown(this, [this] {
    shown_ = true;
    loader_->start();
  });
}

// Null unless the error page is up, so a caller must check it.
QPushButton *AdminLoadPage::retryButton() const {
  return body_->page() == LoadStatePages::Page::Error ? body_->retryButton() : nullptr;
}

// Before the first showing this does nothing: that showing loads anyway, and a load here would
// fetch twice.
void AdminLoadPage::start() {
  if (shown_) loader_->start();
}

// Builds the widgets before the page exists, since the base constructor already needs the content.
// With a list width the header is placed here, above the list; without one it is left loose for
// the constructor to insert.
AdminListPage::Parts AdminListPage::makeParts(const Tab &tab) {
  Parts parts;
  parts.header = new QHBoxLayout;
  parts.header->setSpacing(12);
  parts.refresh = roundIconButton(QStringLiteral("refresh"));
  parts.refresh->setObjectName(tab.name + QStringLiteral("Refresh"));
  parts.refresh->setToolTip(QStringLiteral("Refresh"));
  parts.refresh->setAccessibleName(QStringLiteral("Refresh"));
  parts.header->addWidget(parts.refresh, 0, Qt::AlignBottom);
  parts.listBody = new AdminListBody(tab.emptyText, tab.name + QStringLiteral("List"));
  // Null also tells the constructor that the header still has no place.
  parts.sidePane = nullptr;
  if (tab.listWidth <= 0) {
    parts.content = parts.listBody;
    return parts;
  }
  // The header belongs to the list here: it gives way to the spinner and the failure with it.
  parts.content = new QWidget;
  auto *row = new QHBoxLayout(parts.content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto *left = new QWidget;
  left->setFixedWidth(tab.listWidth);
  auto *leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 12, 0);
  leftColumn->setSpacing(8);
  leftColumn->addLayout(parts.header);
  leftColumn->addWidget(parts.listBody, 1);
  row->addWidget(left);
  row->addWidget(divider(Qt::Vertical));
  parts.sidePane = new QWidget;
  row->addWidget(parts.sidePane, 1);
  return parts;
}

// The tab is copied, not moved: arguments are evaluated in no fixed order, and a move could empty
// it before makeParts reads it.
AdminListPage::AdminListPage(Tab tab, QWidget *parent) : AdminListPage(tab, makeParts(tab), parent) {}

// The base is initialised first, so it may still read `tab`; after the move into tab_, the body
// must use tab_ alone.
AdminListPage::AdminListPage(Tab tab, Parts parts, QWidget *parent)
    : AdminLoadPage(tab.name + QStringLiteral("Error"), tab.what, tab.failureOnRetry, parts.content,
                    parts.listBody->list(), parent),
      tab_(std::move(tab)),
      header_(parts.header),
      refresh_(parts.refresh),
      listBody_(parts.listBody),
      sidePane_(parts.sidePane) {
  // A tab without its own reader gets the record's JSON as the read value.
  if (!tab_.read) tab_.read = [](const JsonObject &json) { return std::any(json); };
  // A missing id gives an empty string, which fetchAndRead turns into a row key.
  if (!tab_.id)
    tab_.id = [](const JsonObject &json) {
      const JsonValue id = json.value(QLatin1StringView("id"));
      return json_read::isAbsent(id) ? QString() : json_read::textForm(id);
    };
  if (tab_.kind.isEmpty()) tab_.kind = tab_.name;
  QPointer<AdminListPage> self(this);
  // Makes the RecordActions for one kind of record. Its callbacks hold a QPointer, as an action
  // may finish after the page is gone.
  const auto step = [this, self](const QString &kind) {
    auto *actions = new RecordActions(kind,
                                      {[self]() -> QCoro::Task<> { return self ? self->load() : nothingToDo(); },
                                       [self](const QString &text) {
                                         if (self) MessageBar::show(self, text);
                                       },
                                       /*ownCopy=*/true},
                                      this);
    connect(actions, &RecordActions::busyChanged, this, &AdminListPage::showCards);
    return actions;
  };
  changes_ = step(tab_.kind);
  // Here shown_ maps each further kind to its actions; it is not the flag AdminLoadPage sets on
  // first showing.
  for (const QString &kind : std::as_const(tab_.alsoShows)) shown_.insert(kind, step(kind));
  if (!sidePane_) column()->insertLayout(0, header_);
  // The text holds a place for the figure: "%1 users" with three records reads "3 users".
  if (!tab_.count.isEmpty()) {
    count_ = plainLabel();
    count_->setObjectName(tab_.name + QStringLiteral("Count"));
    count_->setWordWrap(true);
    applyTextStyle(count_, &AppTypography::sectionTitle);
    header_->insertWidget(0, count_, 1, Qt::AlignBottom);
  }
  if (!tab_.retry) body()->retryButton()->hide();
  // Busy while the list loads: a second press loads nothing more.
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (!isLoading()) start();
  });
  // A signal cannot wait for a coroutine, so the press runs detached; press takes its strings by
  // value because the signal's references end before it does.
  connect(listBody_->list(), &AdminCardList::buttonClicked, this, [this](const QString &key, const QString &button) {
    runDetached(press(key, button), QStringLiteral("act on a record"));
  });
  refresh_->setEnabled(false);
}

AdminCardList *AdminListPage::list() const { return listBody_->list(); }
QLabel *AdminListPage::emptyLabel() const { return listBody_->emptyLabel(); }
QLabel *AdminListPage::messageLabel() const { return error() ? body()->errorLabel() : emptyLabel(); }

// While a load runs showsLoaded_ keeps its value, so a refresh leaves the earlier figure standing.
// Once it ends, the figure needs both an answer at some time and no error now.
void AdminListPage::loadStateChanged() {
  // Pressed by the keys, it keeps the keyboard while the list loads (step_controls.h).
  showBusy(refresh_, isLoading());
  // A failed load leaves the records of an earlier one, which the page no longer shows: no
  // figure of theirs stays in view either.
  if (!isLoading()) showsLoaded_ = answered_ && !error();
  if (count_) count_->setText(showsLoaded_ ? tab_.count.arg(entries_.size()) : QString());
  showCards();
}

// Uses nothing of the page, so the page may go while the worker reads. The tab's `read` and `id`
// run on that worker and must not touch widgets or page state.
QCoro::Task<AdminListPage::Read> AdminListPage::fetchAndRead(QCoro::Task<AdminListAnswer> request,
                                                             std::function<std::any(const JsonObject &)> read,
                                                             std::function<QString(const JsonObject &)> id) {
  AdminListAnswer answer = co_await std::move(request);
  // A page of records holds texts of any length: they are read on a worker thread.
  QCoro::Task<Read> reading = readAway([answer = std::move(answer), read, id] {
    Read out;
    out.beside = answer.beside;
    QSet<QString> ids;
    for (qsizetype row = 0; row < answer.records.size(); ++row) {
      AdminRecord entry;
      entry.json = answer.records.at(row);
      // A record the tab cannot read fails the load rather than a card or an action later.
      entry.read = read(entry.json);
      // Ids 7, 7 and none in rows 0 to 2 give the keys 7, #1 and #2. A "#" key names a row of this
      // load, not a lasting record.
      entry.id = id(entry.json);
      // A second record under the same id could take the first one's action: neither is sure.
      entry.key = entry.id.isEmpty() || ids.contains(entry.id) ? QStringLiteral("#%1").arg(row) : entry.id;
      ids.insert(entry.id);
      out.entries.append(std::move(entry));
    }
    return out;
  });
  co_return co_await std::move(reading);
}

QCoro::Task<> AdminListPage::load() {
  QCoro::Task<AdminListAnswer> request = tab_.fetch(adminApi(this));
  QCoro::Task<Read> reading = fetchAndRead(std::move(request), tab_.read, tab_.id);
  std::function<void(Read)> show = [this](Read read) {
    // What came beside the records is handed over first, so that tab_.card, called by takeRecords,
    // can draw on it.
    if (tab_.takeBeside) tab_.takeBeside(read.beside);
    answered_ = true;
    takeRecords(std::move(read.entries));
    Q_EMIT loaded();
  };
  QCoro::Task<> loading = run(std::move(reading), std::move(show));
  co_await std::move(loading);
}

// Rebuilds the three parallel lists but not the view: showCards must follow for the change to be
// seen. The card's key is set here, over whatever the tab gave it.
void AdminListPage::takeRecords(QList<AdminRecord> entries) {
  entries_ = std::move(entries);
  json_.clear();
  cards_.clear();
  for (const AdminRecord &entry : std::as_const(entries_)) {
    json_.append(entry.json);
    AdminCard card = tab_.card(entry);
    card.key = entry.key;
    cards_.append(std::move(card));
  }
}

// Returns a copy, which stays valid across a co_await even if a reload replaces entries_
// meanwhile.
std::optional<AdminRecord> AdminListPage::recordFor(const QString &key) const {
  for (const AdminRecord &entry : entries_)
    if (entry.key == key) return entry;
  return std::nullopt;
}

// A "#" key has two causes. A record without an id can be acted on if the tab names an idlessKey;
// a repeated id cannot, as its action might reach the other record.
bool AdminListPage::canAct(const AdminRecord &record) const {
  if (!record.key.startsWith(QLatin1Char('#'))) return true;
  return record.id.isEmpty() && !tab_.idlessKey.isEmpty();
}

// Records without an id share the one idlessKey, so an action on one makes them all busy.
QString AdminListPage::actionKey(const AdminRecord &record) const {
  return record.key.startsWith(QLatin1Char('#')) ? tab_.idlessKey : record.key;
}

// A key no record has is asked about as it stands, which suits keys given straight to change().
// The actions of other kinds are not asked.
bool AdminListPage::isBusy(const QString &key) const {
  const std::optional<AdminRecord> record = recordFor(key);
  return changes_->isBusy(record ? actionKey(*record) : key);
}

bool AdminListPage::isIdle() const {
  if (!changes_->isIdle()) return false;
  for (const RecordActions *actions : shown_)
    if (!actions->isIdle()) return false;
  return true;
}

// A button may change another record than its card's, such as a member in a company's card. The
// tab's target names that record's kind and key; a kind not listed in alsoShows falls back to the
// page's own actions.
std::pair<RecordActions *, QString> AdminListPage::stepFor(const AdminRecord &record, const QString &button) const {
  if (tab_.target)
    if (const std::optional<std::pair<QString, QString>> other = tab_.target(record, button))
      if (RecordActions *actions = shown_.value(other->first)) return {actions, other->second};
  return {changes_, actionKey(record)};
}

QCoro::Task<> AdminListPage::press(QString key, QString button) {
  const std::optional<AdminRecord> record = recordFor(key);
  if (!record) co_return;
  // Views change nothing, so they open even on a record that cannot be acted on or is busy.
  if (tab_.views.contains(button)) {
    if (tab_.view) tab_.view(*record, button);
    co_return;
  }
  if (!tab_.act || !canAct(*record)) co_return;
  // Holds the keys, not the record, so that askFor looks the record up afresh when the action
  // begins.
  Ask ask = [this, key, button] { return askFor(key, button); };
  const auto [step, target] = stepFor(*record, button);
  std::function<QCoro::Task<>()> carrying = [this, ask = std::move(ask)] { return carryOut(ask); };
  QCoro::Task<bool> acting = step->run(target, std::move(carrying));
  co_await std::move(acting);
}

QCoro::Task<std::optional<AdminChange>> AdminListPage::askFor(QString key, QString button) {
  // The record as the list holds it now that the action begins: what an earlier action's answer
  // left, never what the list held when the button was drawn.
  const std::optional<AdminRecord> record = recordFor(key);
  // Gone from the list since the press: carryOut takes the empty answer as a cancel and sends
  // nothing.
  if (!record) co_return std::nullopt;
  QCoro::Task<std::optional<AdminChange>> asking = tab_.act(*record, button);
  co_return co_await std::move(asking);
}

// Starts a change that needs no card button. The key is used as given, without actionKey, and the
// change is tracked with the page's own kind.
QCoro::Task<bool> AdminListPage::change(QString key, Ask ask, RecordActions::Failure failure) {
  std::function<QCoro::Task<>()> carrying = [this, ask = std::move(ask)] { return carryOut(ask); };
  QCoro::Task<bool> running = changes_->run(key, std::move(carrying), failure);
  co_return co_await std::move(running);
}

QCoro::Task<> AdminListPage::carryOut(Ask ask) {
  QPointer<AdminListPage> self(this);
  QCoro::Task<std::optional<AdminChange>> asking = ask();
  const std::optional<AdminChange> change = co_await std::move(asking);
  // The page may be destroyed during any wait, so `self` is tested after each one before a member
  // is touched. No change means the question was cancelled.
  if (!self || !change) co_return;
  QPointer<ApiClient> api = adminApi(this);
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QCoro::Task<JsonObject> request = change->request(api);
  const JsonObject answer = co_await std::move(request);
  if (!self) co_return;
  // Before the reload, so the tab has the answer in hand when its cards are made again.
  if (change->took) change->took(answer);
  if (change->reload) {
    QCoro::Task<> reloading = load();
    co_await std::move(reloading);
    if (!self) co_return;
  }
  // Said once the list shows the answer.
  if (change->message)
    if (const QString text = change->message(answer); !text.isEmpty()) MessageBar::show(this, text);
}

// Works on a copy: if tab_.read throws, the list stays as it was. The key and id are kept even if
// the new JSON carries another id, so the card keeps its place and state.
void AdminListPage::replaceRecord(const QString &key, const JsonObject &record) {
  QList<AdminRecord> entries = entries_;
  for (AdminRecord &entry : entries)
    if (entry.key == key) {
      entry.json = record;
      entry.read = tab_.read(record);
    }
  takeRecords(std::move(entries));
  showCards();
}

// For when something the tab's cards draw on has changed but the records have not. takeRecords
// must take its list by value, since it is given entries_ itself here.
void AdminListPage::redrawCards() {
  takeRecords(entries_);
  showCards();
}

void AdminListPage::showCards() {
  // A copy, so the greying below does not stick: the next call starts again from the cards as the
  // tab made them.
  QList<AdminCard> cards = cards_;
  for (qsizetype row = 0; row < cards.size() && row < entries_.size(); ++row) {
    AdminCard &card = cards[row];
    const AdminRecord &record = entries_.at(row);
    const auto isView = [this](const AdminCard::Button &button) { return tab_.views.contains(button.key); };
    if (!canAct(record)) {
      // No address to act on: only what shows the record stays.
      card.buttons.removeIf([&](const AdminCard::Button &button) { return !isView(button); });
      card.menu.removeIf([&](const AdminCard::Button &entry) { return !isView(entry); });
      // With no click key left, a click on the card opens its body instead.
      if (!tab_.views.contains(card.clickKey)) card.clickKey.clear();
      // Its team chips stay as text: a member action needs the company's address too.
      for (AdminCard::Button &chip : card.groupChips) chip.key.clear();
      continue;
    }
    for (QList<AdminCard::Button> *buttons : {&card.buttons, &card.menu, &card.groupChips})
      for (AdminCard::Button &button : *buttons)
        if (!isView(button) && button.enabled) {
          // Asked per button, as buttons of one card may change different records: a busy member
          // greys its own chip and leaves the company's buttons usable. A button the tab disabled
          // is skipped above and stays disabled.
          const auto [step, target] = stepFor(record, button.key);
          button.enabled = !step->isBusy(target);
        }
  }
  // The keys and their order are the same after a mere busy change, so the model updates just the
  // altered rows and the list is not reset.
  listBody_->setCards(cards);
}
