// The console's "Access & credits" page: the customer accounts found by a search, each a card
// with the company's plan access and advertising balance. From a card the administrator grants
// the company a catalogue plan for a time or adds advertising credit; either change is sent only
// after a fresh verification (the step-up), whose entries go in the same request. The page
// loads on its own; an answer that a newer load overtook is dropped.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/lists/admin_card_list.h"
#include "shared/latest_request.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class AdminListBody;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The card of one customer account; `key` names it in the list, `canGrant` whether a plan can
// be granted (the catalogue offers one).
AdminCard adminCustomerAccountCard(const JsonObject &account, const QString &key, bool canGrant);

class AdminCustomerAccountsPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  struct Timings {
    std::chrono::milliseconds searchDebounce{350};
  };
  // The one seam for tests to shorten the wait.
  static Timings &timings();
  static inline const QString kBalanceButton = QStringLiteral("balance");
  static inline const QString kPlanButton = QStringLiteral("plan");

  explicit AdminCustomerAccountsPage(QWidget *parent = nullptr);

  // Loads the accounts for the current search and the plans that can be granted, side by side.
  QCoro::Task<> load();
  // The two changes of one account, each through its dialog and the step-up.
  QCoro::Task<> activatePlan(JsonObject account);
  QCoro::Task<> addBalance(JsonObject account);
  // Runs the button's change on the account, its actions off meanwhile.
  QCoro::Task<> runOnAccount(QString key, QString button);
  void setBusy(const QString &key, bool busy);
  void showCards();

  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  const QList<JsonObject> &accounts() const { return accounts_; }
  const QList<JsonObject> &plans() const { return plans_; }

  QLineEdit *searchField() const { return search_; }
  QToolButton *refreshButton() const { return refresh_; }
  QPushButton *retryButton() const { return retry_; }
  QLabel *emptyLabel() const;
  AdminCardList *list() const;

 private:
  void showState();
  void cardClicked(const QString &cardKey, const QString &button);
  // Asks for the step-up (the administrator's two-step setting offers the authenticator) and
  // sends `change` with its entries; a dismissed step-up sends nothing.
  QCoro::Task<> verifyAndSubmit(QString path, JsonObject change, QString successText);
  // Sends one change, then reloads and says so; a refusal shows its text and reloads nothing.
  QCoro::Task<> submit(QString path, JsonObject body, QString successText);

  QLineEdit *search_;
  QToolButton *refresh_;
  QStackedWidget *body_;
  QWidget *spinner_;
  QPushButton *retry_;
  AdminListBody *content_;
  QTimer debounce_;
  LatestRequest latest_;
  bool loading_ = true;
  std::optional<QString> error_;
  QList<JsonObject> accounts_;
  QList<JsonObject> plans_;
  QStringList keys_;       // the card key of each account
  AdminBusyRecords busy_;  // the accounts with a change on its way
};
