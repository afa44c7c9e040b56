// The console's advertisements page: the advertising campaigns of every customer, filtered by
// status, each a card with its owner, budget, spending and counters, and the decisions an
// administrator takes on one (approve, pause, reject with a reason the advertiser sees). Above
// the list, the advertising billing rates with their editor, once they loaded. The page is the
// console's list page with the rates beside its list.
#pragma once

#include "core/net/json.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class AdRatesCard;
class ApiClient;
class QComboBox;

// The status filter's values in menu order; "all" sends no status.
const QStringList &adminAdvertisementStatuses();
// The icon of a campaign status; the draft's for any status not listed.
QString advertisementStatusIcon(const QString &status);
// The card of one campaign; `key` names it in the list.
AdminCard adminAdvertisementCard(const JsonObject &campaign, const QString &key);

class AdminAdvertisementsPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminAdvertisementsPage(QWidget *parent = nullptr);

  // Opens the rates dialog with the rates the page loaded and saves what it gives.
  QCoro::Task<> editRates();

  const QList<JsonObject> &advertisements() const { return records(); }
  // The rates of the load the page shows; none while no load succeeded.
  std::optional<JsonObject> rates() const;

  QComboBox *statusFilter() const { return filter_; }
  // Shown only with rates that loaded; its "Edit rates" is off while their change runs.
  AdRatesCard *ratesCard() const { return ratesCard_; }

 protected:
  void loadStateChanged() override;

 private:
  static AdminListPage::Tab tab(AdminAdvertisementsPage *page);
  // The campaigns of the filter and, beside them, the rates; both at once.
  static QCoro::Task<AdminListAnswer> fetch(QPointer<ApiClient> api, QString status);
  // A decision from a card's menu ("approved", "paused", or "rejected" with the reason the
  // dialog asks for; a blank one sends nothing).
  QCoro::Task<std::optional<AdminChange>> askReview(AdminRecord campaign, QString status);
  QCoro::Task<std::optional<AdminChange>> askRates();
  void showRates();

  JsonObject rates_;
  JsonObject shownRates_;
  QComboBox *filter_;
  AdRatesCard *ratesCard_;
};
