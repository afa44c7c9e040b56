/*
 * Builds the frame that loads a page's data and, on top of it, the list that shows records as
 * cards. A load runs from `start()` or a pull through `load()`, which calls the tab's fetch and
 * gives the answer to `takeRecords`. That fills `records_` and `cards_`, which stay parallel: row
 * n of one belongs to row n of the other. Drawing is a separate step, `showCards`, which adds the
 * busy state to a copy of the cards.
 */
#include "features/admin/lists/admin_list_page.h"

#include "core/net/api_client.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/lists/admin_list_body.h"
#include "shared/divider.h"
#include "shared/load_state_pages.h"
#include "shared/pull_to_refresh.h"
#include "shared/round_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

// The lambdas call the virtual `load()`, which the form supplies, so none of them may run during
// construction. The first load therefore waits for the first show.
AdminLoadPage::AdminLoadPage(const QString &errorName, QString what, bool failureOnRetry, QWidget *content,
                             QAbstractScrollArea *pullArea, QWidget *parent)
    : QWidget(parent), failureOnRetry_(failureOnRetry), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  body_ = new LoadStatePages(content, errorName);
  column_->addWidget(body_, 1);
  // `what` is copied here and moved only into the pull-to-refresh below, its last use; swapping
  // the two would leave the loader an empty name.
  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, what);
  if (failureOnRetry_) body_->errorLabel()->hide();
  // The failure's text goes onto the button before the form hears of the change, so
  // `loadStateChanged()` finds the view already up to date.
  connect(loader_, &ScreenLoader::stateChanged, this, [this] {
    if (failureOnRetry_ && error()) {
      body_->retryButton()->setText(*error());
      body_->retryButton()->setAccessibleName(*error());
    }
    loadStateChanged();
  });
  new PullToRefresh(
      pullArea, [this] { return load(); }, std::move(what));
  // `shown_` opens the gate in `start()`. Until then a call to `start()` is dropped, and nothing
  // is lost by it, since the first load asks for the query as it stands then.
  loadWhenFirstShown(this, [this] {
    shown_ = true;
    loader_->start();
  });
}

QPushButton *AdminLoadPage::retryButton() const {
  return body_->page() == LoadStatePages::Page::Error ? body_->retryButton() : nullptr;
}

void AdminLoadPage::start() {
  if (shown_) loader_->start();
}

// Static because it runs before the base class exists: the frame's constructor already needs the
// finished content.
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
  parts.sidePane = nullptr;
  // Without a width the list alone is the content, and the header stays without a parent until the
  // constructor puts it into the column.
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
  // The right margin is part of this width: with a `listWidth` of 320 the header and the list get
  // 308.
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

// Delegates so that the parts are built once and then reach both the base class and the members.
// `tab` is copied, not moved, because `makeParts(tab)` reads it in the same call and the order of
// arguments is not fixed.
AdminListPage::AdminListPage(Tab tab, QWidget *parent) : AdminListPage(tab, makeParts(tab), parent) {}

// The base is initialised first and copies what it needs from `tab`; only then is `tab` moved into
// `tab_`.
AdminListPage::AdminListPage(Tab tab, Parts parts, QWidget *parent)
    : AdminLoadPage(tab.name + QStringLiteral("Error"), tab.what, tab.failureOnRetry, parts.content,
                    parts.listBody->list(), parent),
      tab_(std::move(tab)),
      header_(parts.header),
      refresh_(parts.refresh),
      listBody_(parts.listBody),
      sidePane_(parts.sidePane) {
  // Above the body, the header stays visible and usable while the spinner or a failure is shown.
  // With a side pane it already sits inside the content.
  if (!sidePane_) column()->insertLayout(0, header_);
  connect(refresh_, &QToolButton::clicked, this, &AdminLoadPage::start);
  // A click counts only if the record may act now and is still in the list, so receivers of
  // `action` need not check either.
  connect(listBody_->list(), &AdminCardList::buttonClicked, this, [this](const QString &key, const QString &button) {
    if (busy_.canAct(key) && recordFor(key)) Q_EMIT action(key, button);
  });
  refresh_->setEnabled(false);
}

AdminCardList *AdminListPage::list() const { return listBody_->list(); }
QLabel *AdminListPage::emptyLabel() const { return listBody_->emptyLabel(); }
QLabel *AdminListPage::messageLabel() const { return error() ? body()->errorLabel() : emptyLabel(); }

void AdminListPage::loadStateChanged() {
  refresh_->setEnabled(!isLoading());
  showCards();
}

// `show` runs only for the latest load. The records are in place before `loaded` is emitted, so a
// receiver can count them. The cards are drawn from `loadStateChanged()`, not here.
QCoro::Task<> AdminListPage::load() {
  QCoro::Task<QList<JsonObject>> request = tab_.fetch(adminApi(this));
  std::function<void(QList<JsonObject>)> show = [this](QList<JsonObject> records) {
    takeRecords(std::move(records));
    Q_EMIT loaded();
  };
  QCoro::Task<> loading = run(std::move(request), std::move(show));
  co_await std::move(loading);
}

// Rebuilds all cards and keeps their keys unique. If rows 0 and 3 both give the key "7", row 0
// keeps it and row 3 becomes "#3", a key that offers no action.
void AdminListPage::takeRecords(QList<JsonObject> records) {
  records_ = std::move(records);
  cards_.clear();
  QSet<QString> keys;
  for (qsizetype row = 0; row < records_.size(); ++row) {
    AdminCard card = tab_.card(records_.at(row), row);
    // A second record under the same key could take the first one's action: neither is sure.
    if (keys.contains(card.key)) card.key = QStringLiteral("#%1").arg(row);
    keys.insert(card.key);
    cards_.append(std::move(card));
  }
}

std::optional<JsonObject> AdminListPage::recordFor(const QString &key) const {
  for (qsizetype row = 0; row < cards_.size(); ++row)
    if (cards_.at(row).key == key) return records_.at(row);
  return std::nullopt;
}

// Works on a copy, since the card keys are needed to find the row and `takeRecords` rebuilds them.
// An unknown key changes no record.
void AdminListPage::replaceRecord(const QString &key, const JsonObject &record) {
  QList<JsonObject> records = records_;
  for (qsizetype row = 0; row < cards_.size(); ++row)
    if (cards_.at(row).key == key) records[row] = record;
  takeRecords(std::move(records));
  showCards();
}

// `takeRecords` takes its list by value, so passing it the very member it overwrites is sound.
void AdminListPage::redrawCards() {
  takeRecords(records_);
  showCards();
}

void AdminListPage::setBusy(const QString &key, bool busy) {
  busy_.set(key, busy);
  showCards();
}

// Dresses a copy, so `cards_` never holds a busy look that would have to be undone when the action
// ends.
void AdminListPage::showCards() {
  QList<AdminCard> cards = cards_;
  for (AdminCard &card : cards) busy_.dress(card);
  listBody_->setCards(cards);
}
