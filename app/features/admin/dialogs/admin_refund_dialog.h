// The refund of a payment: how much of it is left to refund and the dialog that asks how much
// to give back and why. The dialog sends nothing.
#pragma once

#include "core/net/json.h"
#include "features/admin/dialogs/admin_form_dialog.h"

#include <QCoro/QCoroTask>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

struct RefundResult {
  qint64 amountCents = 0;
  QString reason;  // trimmed
  bool operator==(const RefundResult &) const = default;
};

// The payment's amount less what was refunded already, in cents.
qint64 refundableCents(const JsonObject &payment);
// The payment's currency, "EUR" when it names none.
QString paymentCurrency(const JsonObject &payment);
// A typed refund amount in cents, read exactly on its digits with a point as the only decimal
// separator; 0 for anything that is no such number ("12,50" included).
qint64 refundAmountCents(const QString &text);

// "Refund payment": the remainder, the amount (starting at the whole remainder) and the reason.
// Refund is enabled for 1 cent up to the remainder with a reason of at least five characters.
class RefundDialog : public AdminFormDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 440;
  static constexpr int kMinimumReason = 5;

  RefundDialog(const JsonObject &payment, QWidget *parent);

  qint64 remainingCents() const { return remaining_; }
  RefundResult result() const;
  QLineEdit *amountField() const { return amount_; }
  QPlainTextEdit *reasonField() const { return reason_; }

 private:
  bool ready() const;

  qint64 remaining_;
  QLineEdit *amount_;
  QPlainTextEdit *reason_;
};

QCoro::Task<std::optional<RefundResult>> askRefund(QWidget *parent, JsonObject payment);
