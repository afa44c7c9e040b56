// The console's payments page: the customers' payments as the server records them from Stripe,
// found by a search and a status filter, each a card with its amount, company, payment intent,
// what was refunded and when it was paid. A payment with something left to refund and a payment
// intent offers a refund in full or in part, one at a time per payment.
#pragma once

#include "core/net/json.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <chrono>

class QComboBox;
class QLineEdit;

// The status filter's values in menu order; "all" sends no status.
const QStringList &adminPaymentStatuses();
// The card of one payment; `key` names it in the list.
AdminCard adminPaymentCard(const JsonObject &payment, const QString &key);

class AdminPaymentsPage : public AdminListPage {
  Q_OBJECT
 public:
  struct Timings {
    std::chrono::milliseconds searchDebounce{350};
  };
  // The one seam for tests to shorten the wait.
  static Timings &timings();

  explicit AdminPaymentsPage(QWidget *parent = nullptr);

  const QList<JsonObject> &payments() const { return records(); }
  QLineEdit *searchField() const { return search_; }
  QComboBox *statusFilter() const { return filter_; }

 private:
  static AdminListPage::Tab tab(AdminPaymentsPage *page);
  // The refund of a payment: its amount and reason from the dialog.
  QCoro::Task<std::optional<AdminChange>> refundFor(AdminRecord record, QString button);

  QLineEdit *search_;
  QComboBox *filter_;
  QTimer debounce_;
};
