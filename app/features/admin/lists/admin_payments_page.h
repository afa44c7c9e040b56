// The console's payments page: the customers' payments as the server records them from Stripe,
// found by a search and a status filter, each a card with its amount, company, payment intent,
// what was refunded and when it was paid. A payment with something left to refund and a payment
// intent offers a refund in full or in part. The page loads when first shown and stays alive
// while other tabs are open; an answer that a newer load overtook is dropped.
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
class AdminLoadError;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QPushButton;

// The status filter's values in menu order; "all" sends no status.
const QStringList &adminPaymentStatuses();
// The card of one payment; `key` names it in the list.
AdminCard adminPaymentCard(const JsonObject &payment, const QString &key);

class AdminPaymentsPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  struct Timings {
    std::chrono::milliseconds searchDebounce{350};
  };
  // The one seam for tests to shorten the wait.
  static Timings &timings();

  explicit AdminPaymentsPage(QWidget *parent = nullptr);

  // Loads the payments for the current search and status; a failure becomes the error shown.
  QCoro::Task<> load();
  // Asks for the amount and reason, sends the refund and reloads.
  QCoro::Task<> refund(QString key);
  void setBusy(const QString &key, bool busy);
  void showCards();

  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  const QList<JsonObject> &payments() const { return payments_; }

  QLineEdit *searchField() const { return search_; }
  QComboBox *statusFilter() const { return filter_; }
  QToolButton *refreshButton() const { return refresh_; }
  // The failure's button while a failed load is shown, else null.
  QPushButton *retryButton() const;
  QLabel *emptyLabel() const;
  AdminCardList *list() const;

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void showState();
  void cardClicked(const QString &cardKey, const QString &button);

  QLineEdit *search_;
  QComboBox *filter_;
  QToolButton *refresh_;
  QStackedWidget *body_;
  QWidget *spinner_;
  AdminLoadError *failure_ = nullptr;
  AdminListBody *listBody_;
  QTimer debounce_;
  LatestRequest latest_;
  bool started_ = false;
  bool loading_ = true;
  std::optional<QString> error_;
  QList<JsonObject> payments_;
  QStringList keys_;       // the card key of each payment
  AdminBusyRecords busy_;  // the payments with a refund on its way
};
