// The console's "Access & credits" page: the customer accounts found by a search, each a card
// with the company's plan access and advertising balance. From a card the administrator grants
// the company a catalogue plan for a time or adds advertising credit; either change is sent only
// after a fresh verification (the step-up), whose entries go in the same request. The page
// loads the accounts with the plans that can be granted beside them when first shown; an account
// takes one change at a time.
#pragma once

#include "core/net/json.h"
#include "core/net/query_map.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QLineEdit;

// The card of one customer account; `key` names it in the list, `canGrant` whether a plan can
// be granted (the catalogue offers one).
AdminCard adminCustomerAccountCard(const JsonObject &account, const QString &key, bool canGrant);

class AdminCustomerAccountsPage : public AdminListPage {
  Q_OBJECT
 public:
  struct Timings {
    std::chrono::milliseconds searchDebounce{350};
  };
  // The one seam for tests to shorten the wait.
  static Timings &timings();
  static inline const QString kBalanceButton = QStringLiteral("balance");
  static inline const QString kPlanButton = QStringLiteral("plan");

  explicit AdminCustomerAccountsPage(QWidget *parent = nullptr);

  const QList<JsonObject> &accounts() const { return records(); }
  // The plans that can be granted, as the load that put up the list read them.
  const QList<JsonObject> &plans() const { return plans_; }
  QLineEdit *searchField() const { return search_; }

 private:
  static AdminListPage::Tab tab(AdminCustomerAccountsPage *page);
  // The accounts for `query` and, beside them as "plans", the plans that can be granted; either
  // failing fails the load.
  static QCoro::Task<AdminListAnswer> fetchAccounts(QPointer<ApiClient> api, QueryMap query);
  // The change of a card's button on its account.
  QCoro::Task<std::optional<AdminChange>> ask(JsonObject account, QString button);
  // The two changes of one account, each through its dialog and the step-up.
  QCoro::Task<std::optional<AdminChange>> activatePlan(JsonObject account);
  QCoro::Task<std::optional<AdminChange>> addBalance(JsonObject account);
  // Asks for the step-up (the administrator's two-step setting offers the authenticator) and
  // gives `change` with its entries to send; a dismissed step-up gives nothing.
  QCoro::Task<std::optional<AdminChange>> verified(QString path, JsonObject change, QString successText);

  QLineEdit *search_;
  QTimer debounce_;
  QList<JsonObject> plans_;
};
