#include "features/admin/lists/admin_list_page.h"

#include "core/net/api_client.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/lists/admin_list_body.h"
#include "shared/load_state_pages.h"
#include "shared/pull_to_refresh.h"
#include "shared/round_icon_button.h"
#include "shared/screen_loader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

AdminListPage::AdminListPage(Tab tab, QWidget *parent) : QWidget(parent), tab_(std::move(tab)) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  header_ = new QHBoxLayout;
  header_->setSpacing(12);
  refresh_ = roundIconButton(QStringLiteral("refresh"));
  refresh_->setObjectName(tab_.name + QStringLiteral("Refresh"));
  refresh_->setToolTip(QStringLiteral("Refresh"));
  refresh_->setAccessibleName(QStringLiteral("Refresh"));
  header_->addWidget(refresh_, 0, Qt::AlignBottom);
  column->addLayout(header_);

  listBody_ = new AdminListBody(tab_.emptyText, tab_.name + QStringLiteral("List"));
  body_ = new LoadStatePages(listBody_, tab_.name + QStringLiteral("Error"));
  column->addWidget(body_, 1);

  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, tab_.what);
  if (tab_.failureOnRetry) body_->errorLabel()->hide();
  connect(loader_, &ScreenLoader::stateChanged, this, [this] {
    refresh_->setEnabled(!loader_->isLoading());
    if (tab_.failureOnRetry && error()) {
      body_->retryButton()->setText(*error());
      body_->retryButton()->setAccessibleName(*error());
    }
    showCards();
  });
  connect(refresh_, &QToolButton::clicked, loader_, &ScreenLoader::start);
  new PullToRefresh(
      listBody_->list(), [this] { return load(); }, tab_.what);
  connect(listBody_->list(), &AdminCardList::buttonClicked, this, [this](const QString &key, const QString &button) {
    if (busy_.canAct(key) && recordFor(key)) Q_EMIT action(key, button);
  });
  refresh_->setEnabled(false);
  loadWhenFirstShown(this, [this] {
    shown_ = true;
    loader_->start();
  });
}

bool AdminListPage::isLoading() const { return loader_->isLoading(); }
const std::optional<QString> &AdminListPage::error() const { return loader_->error(); }
AdminCardList *AdminListPage::list() const { return listBody_->list(); }
QLabel *AdminListPage::emptyLabel() const { return listBody_->emptyLabel(); }
QLabel *AdminListPage::messageLabel() const { return error() ? body_->errorLabel() : emptyLabel(); }
QPushButton *AdminListPage::retryButton() const {
  return body_->page() == LoadStatePages::Page::Error ? body_->retryButton() : nullptr;
}

void AdminListPage::start() {
  if (shown_) loader_->start();
}

void AdminListPage::reload() { start(); }

QCoro::Task<> AdminListPage::load() {
  QCoro::Task<QList<JsonObject>> request = tab_.fetch(adminApi(this));
  std::function<void(QList<JsonObject>)> show = [this](QList<JsonObject> records) {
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
    Q_EMIT loaded();
  };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(show));
  co_await std::move(loading);
}

std::optional<JsonObject> AdminListPage::recordFor(const QString &key) const {
  for (qsizetype row = 0; row < cards_.size(); ++row)
    if (cards_.at(row).key == key) return records_.at(row);
  return std::nullopt;
}

void AdminListPage::setBusy(const QString &key, bool busy) {
  busy_.set(key, busy);
  showCards();
}

void AdminListPage::showCards() {
  QList<AdminCard> cards = cards_;
  for (AdminCard &card : cards) busy_.dress(card);
  listBody_->setCards(cards);
}
