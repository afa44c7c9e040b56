#include "features/admin/lists/admin_payments_page.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/console/admin_search_field.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/dialogs/admin_refund_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_list_body.h"
#include "shared/icons.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/money_text.h"
#include "shared/pull_to_refresh.h"
#include "shared/round_icon_button.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kAllPayments = QStringLiteral("all");
const QString kRefundButton = QStringLiteral("refund");

QString paymentText(const JsonObject &record, const char *key) {
  return json_read::textForm(record.value(QLatin1StringView(key)));
}

// The amount in cents with its currency: "49.90 EUR".
QString paymentAmountText(const JsonObject &payment, const char *key) {
  return centsText(admin_format::number(payment.value(QLatin1StringView(key)))) + QLatin1Char(' ') +
         paymentCurrency(payment);
}

}  // namespace

const QStringList &adminPaymentStatuses() {
  static const QStringList kStatuses{kAllPayments,
                                     QStringLiteral("succeeded"),
                                     QStringLiteral("processing"),
                                     QStringLiteral("failed"),
                                     QStringLiteral("partially_refunded"),
                                     QStringLiteral("refunded")};
  return kStatuses;
}

AdminCard adminPaymentCard(const JsonObject &payment, const QString &key) {
  AdminCard card;
  card.key = key;
  card.leading = AdminCard::Leading::Icon;
  card.leadingText = QStringLiteral("payments");
  card.title = paymentAmountText(payment, "amount_cents");
  const JsonObject company = admin_format::asMap(payment.value(QLatin1StringView("company")));
  const QString companyName = paymentText(company, "company_name");
  const QString status = paymentText(payment, "status");
  card.subtitles.append((companyName.isEmpty() ? QStringLiteral("Unknown company") : companyName) +
                        QStringLiteral(" - ") +
                        admin_format::humanize(status.isEmpty() ? QStringLiteral("unknown") : status));
  const QString intent = paymentText(payment, "stripe_payment_intent_id");
  if (!intent.isEmpty()) card.subtitles.append(intent);
  card.subtitles.append(QStringLiteral("Refunded ") + paymentAmountText(payment, "refunded_cents"));
  const JsonValue paidAt = payment.value(QLatin1StringView("paid_at"));
  if (!json_read::isAbsent(paidAt))
    card.subtitles.append(QStringLiteral("Paid ") + admin_format::shortDate(json_read::textForm(paidAt)));
  // Whatever the status says: what counts is that something is left and Stripe knows the payment.
  if (refundableCents(payment) > 0 && !intent.isEmpty())
    card.buttons = {{kRefundButton, QStringLiteral("restore"), QStringLiteral("Refund"), true, false,
                     AdminCard::Button::Look::Tonal}};
  return card;
}

AdminPaymentsPage::Timings &AdminPaymentsPage::timings() {
  static Timings timings;
  return timings;
}

AdminPaymentsPage::AdminPaymentsPage(QWidget *parent)
    : QWidget(parent),
      search_(new QLineEdit),
      filter_(new QComboBox),
      refresh_(roundIconButton(QStringLiteral("refresh"))),
      body_(new QStackedWidget),
      spinner_(adminSpinnerPage()),
      listBody_(new AdminListBody(QStringLiteral("No payments found."), QStringLiteral("adminPaymentList"))) {
  setObjectName(QStringLiteral("admin-page-payments"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *controls = new QHBoxLayout;
  controls->setSpacing(12);
  const QString searchLabel = QStringLiteral("Search company or payment intent");
  search_->setObjectName(QStringLiteral("adminPaymentSearch"));
  controls->addWidget(adminSearchField(search_, searchLabel, 330), 0, Qt::AlignBottom);
  const QString filterLabel = QStringLiteral("Payment status");
  filter_->setObjectName(QStringLiteral("adminPaymentStatus"));
  filter_->setAccessibleName(filterLabel);
  for (const QString &status : adminPaymentStatuses()) filter_->addItem(admin_format::humanize(status), status);
  fitDropDown(filter_, 210);
  controls->addWidget(labelledField(filterLabel, filter_), 0, Qt::AlignBottom);
  refresh_->setObjectName(QStringLiteral("adminPaymentsRefresh"));
  refresh_->setToolTip(QStringLiteral("Refresh payments"));
  refresh_->setAccessibleName(QStringLiteral("Refresh payments"));
  controls->addWidget(refresh_, 0, Qt::AlignBottom);
  controls->addStretch(1);
  column->addLayout(controls);

  body_->addWidget(spinner_);
  body_->addWidget(listBody_);
  column->addWidget(body_, 1);
  new PullToRefresh(
      list(), [this] { return load(); }, QStringLiteral("refresh the payments"));

  debounce_.setSingleShot(true);
  const auto start = [this] { runDetached(load(), QStringLiteral("load the payments")); };
  connect(&debounce_, &QTimer::timeout, this, start);
  connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(timings().searchDebounce); });
  connect(filter_, &QComboBox::currentIndexChanged, this, start);
  connect(refresh_, &QToolButton::clicked, this, start);
  connect(list(), &AdminCardList::buttonClicked, this, &AdminPaymentsPage::cardClicked);
  showState();
}

QPushButton *AdminPaymentsPage::retryButton() const {
  return failure_ && body_->currentWidget() == failure_ ? failure_->button() : nullptr;
}

QLabel *AdminPaymentsPage::emptyLabel() const { return listBody_->emptyLabel(); }
AdminCardList *AdminPaymentsPage::list() const { return listBody_->list(); }

void AdminPaymentsPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  runDetached(load(), QStringLiteral("load the payments"));
}

QCoro::Task<> AdminPaymentsPage::load() {
  QPointer<AdminPaymentsPage> self(this);
  QPointer<ApiClient> api = adminApi(this);
  if (!api) co_return;
  const LatestRequest::Ticket ticket = latest_.begin();
  loading_ = true;
  error_.reset();
  showState();
  QueryMap query = adminListQuery(search_);
  if (const QString status = filter_->currentData().toString(); !status.isEmpty() && status != kAllPayments)
    query.insert(QStringLiteral("status"), status);
  QList<JsonObject> payments;
  std::optional<QString> failure;
  try {
    QCoro::Task<QList<JsonObject>> request =
        fetchAdminPage(api, QStringLiteral("/admin/payments"), query, QStringLiteral("payment"));
    payments = co_await std::move(request);
  } catch (const SessionEnded &) {
    co_return;
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  // A load that a newer one overtook would put older results over the current ones.
  if (!self || !latest_.isLatest(ticket)) co_return;
  loading_ = false;
  error_ = failure;
  payments_ = failure ? QList<JsonObject>() : payments;
  keys_.clear();
  for (const JsonObject &payment : std::as_const(payments_)) {
    QString key = paymentText(payment, "id");
    if (key.isEmpty() || keys_.contains(key)) key = QStringLiteral("#%1").arg(keys_.size());
    keys_.append(key);
  }
  showCards();
  showState();
}

void AdminPaymentsPage::showCards() {
  QList<AdminCard> cards;
  for (qsizetype i = 0; i < payments_.size(); ++i) {
    AdminCard card = adminPaymentCard(payments_.at(i), keys_.at(i));
    busy_.dress(card);
    cards.append(card);
  }
  listBody_->setCards(cards);
}

void AdminPaymentsPage::showState() {
  if (failure_ && (!error_ || loading_)) {
    body_->removeWidget(failure_);
    failure_->deleteLater();
    failure_ = nullptr;
  }
  if (loading_) {
    body_->setCurrentWidget(spinner_);
  } else if (error_) {
    if (!failure_) {
      failure_ = new AdminLoadError(*error_, [this] { runDetached(load(), QStringLiteral("load the payments")); });
      body_->addWidget(failure_);
    }
    body_->setCurrentWidget(failure_);
  } else {
    body_->setCurrentWidget(listBody_);
  }
}

void AdminPaymentsPage::cardClicked(const QString &cardKey, const QString &button) {
  const qsizetype at = keys_.indexOf(cardKey);
  if (at < 0 || button != kRefundButton || !busy_.canAct(cardKey)) return;
  runDetached(refund(cardKey), QStringLiteral("refund a payment"));
}

void AdminPaymentsPage::setBusy(const QString &key, bool busy) {
  busy_.set(key, busy);
  showCards();
}

QCoro::Task<> AdminPaymentsPage::refund(QString key) {
  QPointer<AdminPaymentsPage> self(this);
  setBusy(key, true);
  const JsonObject payment = payments_.at(keys_.indexOf(key));
  QCoro::Task<std::optional<RefundResult>> asking = askRefund(this, payment);
  const std::optional<RefundResult> result = co_await std::move(asking);
  if (!self) co_return;
  if (!result) co_return setBusy(key, false);
  const QString path = admin_format::adminPath({QStringLiteral("payments"), key, kRefundButton});
  const QJsonObject body{{QStringLiteral("amount_cents"), result->amountCents},
                         {QStringLiteral("reason"), result->reason}};
  QCoro::Task<std::optional<JsonObject>> sending = sendAdminChange(this, AdminMethod::Post, path, body);
  const std::optional<JsonObject> answer = co_await std::move(sending);
  if (!self) co_return;
  if (!answer) co_return setBusy(key, false);
  QCoro::Task<> reloading = self->load();
  co_await std::move(reloading);
  if (!self) co_return;
  self->setBusy(key, false);
  MessageBar::show(self, QStringLiteral("Refund submitted to Stripe."));
}

void AdminPaymentsPage::reload() {
  if (!started_) return;  // its first show loads
  runDetached(load(), QStringLiteral("load the payments"));
}
