/*
 * Asks how much of a payment to give back and why. The remainder is worked out once from the
 * payment and serves as the note, the starting amount and the upper limit. ready() reads the
 * fields to decide whether Refund is enabled, and result() reads them again for the answer that
 * askRefund passes on.
 */
#include "features/admin/dialogs/admin_refund_dialog.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/format/admin_format.h"
#include "shared/await_dialog.h"
#include "shared/decimal_cents.h"
#include "shared/money_text.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

qint64 refundableCents(const JsonObject &payment) {
  // A payment of 5000 with 1200 refunded leaves 3800. If nothing is left the result is 0 or less,
  // and ready() then accepts no amount.
  return admin_format::number(payment.value(QLatin1StringView("amount_cents"))) -
         admin_format::number(payment.value(QLatin1StringView("refunded_cents")));
}

QString paymentCurrency(const JsonObject &payment) {
  const JsonValue currency = payment.value(QLatin1StringView("currency"));
  return json_read::isAbsent(currency) ? QStringLiteral("EUR") : json_read::textForm(currency);
}

qint64 refundAmountCents(const QString &text) { return decimal_cents::parse(text.trimmed()).value_or(0); }

// remaining_ has to be declared before amount_ in the class, because the starting text of the
// amount is made from it.
RefundDialog::RefundDialog(const JsonObject &payment, QWidget *parent)
    : AdminFormDialog(QStringLiteral("Refund payment"), kWidth, QStringLiteral("Refund"), parent),
      remaining_(refundableCents(payment)),
      amount_(plainField(centsText(remaining_))),
      reason_(nullptr) {
  setObjectName(QStringLiteral("refundDialog"));
  const QString currency = paymentCurrency(payment);
  addNote(QStringLiteral("Available to refund: ") + centsText(remaining_) + QLatin1Char(' ') + currency);

  const QString amountLabel = QStringLiteral("Refund amount");
  amount_->setObjectName(QStringLiteral("refundAmount"));
  amount_->setAccessibleName(amountLabel);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto *amountRow = new QWidget;
  auto *row = new QHBoxLayout(amountRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(amount_, 1);
  auto *suffix = plainLabel(currency);
  suffix->setObjectName(QStringLiteral("refundCurrency"));
  applyTextStyle(suffix, &AppTypography::bodyMedium, TextTone::muted);
  row->addWidget(suffix);
  addField(amountLabel, amountRow);
  connect(amount_, &QLineEdit::textChanged, this, &AdminFormDialog::updateReady);

  reason_ = addText(QStringLiteral("Reason"), 3, 5);
  reason_->setObjectName(QStringLiteral("refundReason"));
  // Set after both fields exist, since ready() reads through reason_, which is null until addText
  // returns.
  setReady([this] { return ready(); });
  finish();
  // With the whole amount selected, typing a partial refund replaces it.
  amount_->selectAll();
  amount_->setFocus();
}

bool RefundDialog::ready() const {
  const qint64 cents = refundAmountCents(amount_->text());
  // An unreadable amount counts as 0 and fails the first test. The reason is measured after
  // trimming, so blanks do not help to reach the minimum.
  return cents >= 1 && cents <= remaining_ && reason_->toPlainText().trimmed().size() >= kMinimumReason;
}

RefundResult RefundDialog::result() const {
  return {refundAmountCents(amount_->text()), reason_->toPlainText().trimmed()};
}

QCoro::Task<std::optional<RefundResult>> askRefund(QWidget *parent, JsonObject payment) {
  auto *dialog = new RefundDialog(payment, parent);
  auto read = [](RefundDialog *shown) { return std::optional<RefundResult>(shown->result()); };
  QCoro::Task<std::optional<RefundResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
