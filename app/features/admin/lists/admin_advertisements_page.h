// The console's advertisements page: the advertising campaigns of every customer, filtered by
// status, each a card with its owner, budget, spending and counters, and the decisions an
// administrator takes on one (approve, pause, reject with a reason the advertiser sees). Above
// the list, the advertising billing rates with their editor. The page loads when first shown and
// stays alive while other tabs are open; an answer that a newer load overtook is dropped.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/lists/admin_card_list.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class AdRatesCard;
class ApiClient;
class AdminListBody;
class LoadStatePages;
class QComboBox;
class QLabel;
class QToolButton;
class ScreenLoader;

// The status filter's values in menu order; "all" sends no status.
const QStringList &adminAdvertisementStatuses();
// The icon of a campaign status; the draft's for any status not listed.
QString advertisementStatusIcon(const QString &status);
// The card of one campaign; `key` names it in the list.
AdminCard adminAdvertisementCard(const JsonObject &campaign, const QString &key);

class AdminAdvertisementsPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  const ScreenLoader *pageLoader() const override { return loader_; }
  explicit AdminAdvertisementsPage(QWidget *parent = nullptr);

  // Loads the campaigns of the current filter and the rates, both at once.
  QCoro::Task<> load();
  // Sends one decision ("approved", "paused" or "rejected" with its reason), then reloads.
  QCoro::Task<> review(JsonObject campaign, QString status, std::optional<QString> reason = std::nullopt);
  // Asks for the advertiser's reason; a blank one sends nothing.
  QCoro::Task<> reject(JsonObject campaign);
  // Opens the rates dialog and saves what it gives.
  QCoro::Task<> editRates();

  bool isLoading() const;
  const std::optional<QString> &error() const;
  const QList<JsonObject> &advertisements() const { return advertisements_; }
  const JsonObject &rates() const { return rates_; }

  QLabel *countLabel() const { return count_; }
  QComboBox *statusFilter() const { return filter_; }
  QToolButton *refreshButton() const { return refresh_; }
  AdRatesCard *ratesCard() const { return ratesCard_; }
  LoadStatePages *body() const { return body_; }
  QLabel *emptyLabel() const;
  AdminCardList *list() const;

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  struct Loaded {
    QList<JsonObject> advertisements;
    JsonObject rates;
  };
  static QCoro::Task<Loaded> fetch(QPointer<ApiClient> api, QString status);
  void sync();
  void cardClicked(const QString &cardKey, const QString &entry);

  QList<JsonObject> advertisements_;
  QStringList keys_;  // the card key of each campaign
  JsonObject rates_;
  bool started_ = false;

  QLabel *count_;
  QComboBox *filter_;
  QToolButton *refresh_;
  AdRatesCard *ratesCard_;
  AdminListBody *listBody_;
  LoadStatePages *body_;
  ScreenLoader *loader_;
};
