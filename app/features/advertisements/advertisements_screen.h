// The advertising screen: the company's advertising balance, its campaigns with their figures,
// pausing, resuming and ending them, one campaign's daily metrics, and new campaigns. The
// screen loads what it shows itself and keeps it only while it lives.
#pragma once

#include "core/net/json.h"
#include "core/records/exchange_records.h"
#include "features/advertisements/advertisement_cards.h"
#include "features/advertisements/advertisement_detail_screen.h"
#include "features/advertisements/advertisement_dialog.h"
#include "shared/keyed_rows.h"
#include "shared/load_state_pages.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class PageHeader;
class ApiClient;
class AppState;
class PullToRefresh;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class CampaignChanges;
class RecordActions;
class ScreenLoader;

class AdvertisementsScreen : public QWidget {
  Q_OBJECT
 public:
  // `onBack`, when set, is the page header's back action. `compact` is false on every window the
  // program allows.
  explicit AdvertisementsScreen(std::function<void()> onBack = {}, bool compact = false, QWidget *parent = nullptr);

  std::function<void()> onBack;
  bool compact;

  const QList<JsonObject> &campaigns() const { return campaigns_; }
  const std::optional<JsonObject> &balance() const { return balance_; }
  const QList<FreightLoad> &loads() const { return loads_; }
  const QList<VehiclePost> &vehicles() const { return vehicles_; }
  std::optional<qint64> selectedCampaignId() const { return selectedCampaignId_; }
  bool isLoading() const;
  const std::optional<QString> &error() const;

  PageHeader *header() const { return header_; }
  QPushButton *newCampaignButton() const { return newCampaign_; }
  QLabel *errorLabel() const { return body_->errorLabel(); }
  QScrollArea *list() const { return list_; }
  PullToRefresh *pull() const { return pull_; }
  // What the list shows (null or empty while it shows something else).
  BalanceCard *balanceCard() const { return balanceCard_; }
  QLabel *totalLabel() const { return total_; }
  QList<AdvertisementCard *> cards() const { return cards_.rows(); }
  bool showsEmptyCard() const;
  // The open campaign, or null.
  AdvertisementDetailScreen *detail() const { return detail_; }

  // Reloads the campaigns, the balance and the company's own posts; an answer that a newer
  // load overtook is dropped.
  QCoro::Task<> load();
  void openDetails(const JsonObject &campaign);
  void closeDetails();
  // The step of the campaigns' changes (its busy marks are the application state's, which the
  // open campaign's details share).
  RecordActions *changes() const;
  // Runs the new-campaign dialog, which sends the campaign and stays open while it is refused.
  QCoro::Task<> create();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  // Back to the list with no campaign open.
  void leaveDetails();
  // What a load brought.
  struct Loaded {
    QList<JsonObject> campaigns;
    JsonObject balance;
    QList<FreightLoad> loads;
    QList<VehiclePost> vehicles;
  };
  static QCoro::Task<Loaded> fetch(QPointer<ApiClient> api);
  // Sends a new campaign as the dialog answered it, and reloads the list once it is taken.
  static QCoro::Task<> sendCampaign(QPointer<AdvertisementsScreen> self, AdvertisementResult entered);
  // Loads the screen again and answers the cents its balance has available.
  static QCoro::Task<qint64> reloadBalance(QPointer<AdvertisementsScreen> self);
  void retranslate();
  void showLoaded(Loaded loaded);
  void dropForNewSession();
  AdvertisementCard *makeCard(const JsonObject &campaign);

  QPointer<AppState> state_;
  QList<JsonObject> campaigns_;
  std::optional<JsonObject> balance_;
  QList<FreightLoad> loads_;
  QList<VehiclePost> vehicles_;
  std::optional<qint64> selectedCampaignId_;

  QStackedLayout *modes_;
  QWidget *listPage_;
  PageHeader *header_;
  QPushButton *newCampaign_;
  QScrollArea *list_;
  QVBoxLayout *rows_;
  QPointer<BalanceCard> balanceCard_;
  QLabel *total_;
  QWidget *emptyCard_;
  KeyedRows<AdvertisementCard> cards_;
  LoadStatePages *body_;
  ScreenLoader *loader_;
  CampaignChanges *changes_;
  PullToRefresh *pull_;
  QPointer<AdvertisementDetailScreen> detail_;
};
