/*
 * Lists payments as cards, searched and filtered, and turns a card's refund button into a request.
 * The base page calls the functions made in `tab()`: the fetch reads the search field and the
 * status box at that moment, so nothing else stores the query. Typing loads after a pause, a new
 * status at once. A refund first asks for amount and reason in a dialog and then returns the
 * change for the base page to carry out.
 */
#include "features/admin/lists/admin_payments_page.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/dialogs/admin_refund_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "features/admin/page_kit/admin_search_field.h"
#include "shared/icons.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/money_text.h"
#include "shared/plain_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// Stands for "no status filter": the fetch leaves the status out of the query for it.
const QString kAllPayments = QStringLiteral("all");
// Both the button's key and the last segment of the refund's path, so changing it changes the
// address that is called.
const QString kRefundButton = QStringLiteral("refund");

QString paymentText(const JsonObject &record, const char *key) {
  return json_read::textForm(record.value(QLatin1StringView(key)));
}

// The amount in cents with its currency: "49.90 EUR".
QString paymentAmountText(const JsonObject &payment, const char *key) {
  // Amount and refunded sum both take their currency from the payment itself, so the two lines of
  // a card agree.
  return centsText(admin_format::number(payment.value(QLatin1StringView(key)))) + QLatin1Char(' ') +
         paymentCurrency(payment);
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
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
  // Decides two things: whether the line with the intent is shown and, further down, whether a
  // refund can be offered at all.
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

// One object shared by all payments pages. It is read at each change of the search text, so a
// shortened wait applies from the next keystroke on.
AdminPaymentsPage::Timings &AdminPaymentsPage::timings() {
  static Timings timings;
  return timings;
}

// Called before `search_` and `filter_` are initialised. The lambdas only keep the pointer;
// reading through it here would touch members that do not exist yet.
AdminListPage::Tab AdminPaymentsPage::tab(AdminPaymentsPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminPayments");
  tab.what = QStringLiteral("load the payments");
  tab.emptyText = QStringLiteral("No payments found.");
  tab.failureOnRetry = true;
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) {
    // Built anew for each load. An empty status, which is what a box with no current item gives,
    // is treated like "all".
    QueryMap query = adminListQuery(page->search_);
    if (const QString status = page->filter_->currentData().toString(); !status.isEmpty() && status != kAllPayments)
      query.insert(QStringLiteral("status"), status);
    return adminList(fetchAdminPage(api, QStringLiteral("/admin/payments"), query, QStringLiteral("payment")));
  };
  tab.card = [](const AdminRecord &record) { return adminPaymentCard(record.json, record.key); };
  // Needs the page, unlike the card function above, because the refund opens a dialog over it.
  tab.act = [page](AdminRecord record, QString button) { return page->refundFor(record, button); };
  return tab;
}

// The base class gets its tab first; the search field and the status box are created after it and
// put into the header that the base has built.
AdminPaymentsPage::AdminPaymentsPage(QWidget *parent)
    : AdminListPage(tab(this), parent), search_(plainField()), filter_(new QComboBox) {
  setObjectName(QStringLiteral("admin-page-payments"));
  list()->setObjectName(QStringLiteral("adminPaymentList"));
  const QString searchLabel = QStringLiteral("Search company or payment intent");
  search_->setObjectName(QStringLiteral("adminPaymentSearch"));
  // Positions 0 and 1 place the search and the status box ahead of what the header already holds.
  header()->insertWidget(0, adminSearchField(search_, searchLabel, 330), 0, Qt::AlignBottom);
  const QString filterLabel = QStringLiteral("Payment status");
  filter_->setObjectName(QStringLiteral("adminPaymentStatus"));
  filter_->setAccessibleName(filterLabel);
  for (const QString &status : adminPaymentStatuses()) filter_->addItem(admin_format::humanize(status), status);
  fitDropDown(filter_, 210);
  header()->insertWidget(1, labelledField(filterLabel, filter_), 0, Qt::AlignBottom);
  refreshButton()->setToolTip(QStringLiteral("Refresh payments"));
  refreshButton()->setAccessibleName(QStringLiteral("Refresh payments"));
  // Takes up the spare width at the end, which keeps the controls together on the left.
  header()->addStretch(1);

  // Each change of the text restarts the timer, so only the last one loads. With the wait of 350
  // ms, keys pressed at 0, 200 and 400 ms give a single load at 750 ms.
  debounce_.setSingleShot(true);
  connect(&debounce_, &QTimer::timeout, this, &AdminListPage::start);
  connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(timings().searchDebounce); });
  // Connected after the box is filled, because adding the first item already changes the current
  // index from -1 to 0. A status set from code also loads, not just one the user picks.
  connect(filter_, &QComboBox::currentIndexChanged, this, &AdminListPage::start);
}

// Gives the change to make, or nothing when the button is another one, the dialog ends without a
// result or the page is gone. The arguments are by value because they must last while the dialog
// is open.
QCoro::Task<std::optional<AdminChange>> AdminPaymentsPage::refundFor(AdminRecord record, QString button) {
  // The page can be destroyed while the dialog is open. After the `co_await`, `self` has to be
  // checked before any member is used.
  QPointer<AdminPaymentsPage> self(this);
  if (button != kRefundButton) co_return std::nullopt;
  QCoro::Task<std::optional<RefundResult>> asking = askRefund(this, record.json);
  const std::optional<RefundResult> result = co_await std::move(asking);
  if (!self || !result) co_return std::nullopt;
  // Uses the record's id and not its key, which only names the card in the list.
  const QString path = admin_format::adminPath({QStringLiteral("payments"), record.id, kRefundButton});
  // The amount travels in cents: a refund of 12.50 is sent as 1250.
  const QJsonObject body{{QStringLiteral("amount_cents"), result->amountCents},
                         {QStringLiteral("reason"), result->reason}};
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  change.saying(QStringLiteral("Refund submitted to Stripe."));
  co_return change;
}
