/*
 * Collects an administrator's plan grant or advertising credit for one account and hands it back
 * as a plain struct. Both dialogs build on a shared frame whose constructor shows the account
 * header and the note; the subclass then adds its own fields and calls finish(), which adds the
 * reason field and installs the readiness check. Field changes call updateReady(), which asks
 * canContinue(), and the same check runs again at the click. The ask functions create the dialog,
 * await it and read result() from it.
 */
#include "features/admin/dialogs/admin_customer_account_dialogs.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/format/admin_format.h"
#include "shared/await_dialog.h"
#include "shared/decimal_cents.h"
#include "shared/labelled_field.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QString changeText(const JsonObject &record, const char *key) {
  return json_read::textForm(record.value(QLatin1StringView(key)));
}

QString changeTextOr(const QString &value, const QString &fallback) { return value.isEmpty() ? fallback : value; }

// "<name> • <company>" of an account.
QString changeAccountHeader(const JsonObject &account) {
  const JsonObject company = admin_format::asMap(account.value(QLatin1StringView("company")));
  return changeTextOr(changeText(account, "name"), QStringLiteral("User")) + QStringLiteral(" • ") +
         changeTextOr(changeText(company, "company_name"), QStringLiteral("Company"));
}

// A fixed text in front of a line edit's own text ("EUR "), kept in place when the field's size,
// font or style changes.
class InlineFieldPrefix : public QLabel {
 public:
  // The label is a child of the line edit, so it moves and is destroyed with it and no caller has
  // to keep the pointer.
  InlineFieldPrefix(const QString &prefix, QLineEdit *field) : QLabel(prefix, field), field_(field) {
    applyTextStyle(this, &AppTypography::bodyMedium, TextTone::muted);
    // Clicks on the prefix fall through to the line edit beneath, so they still place the cursor.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    field->installEventFilter(this);
    place();
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == field_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
                              event->type() == QEvent::StyleChange || event->type() == QEvent::Show))
      place();
    return QLabel::eventFilter(watched, event);
  }

 private:
  // Sizes the label to its text first, because both the vertical centring and the left text margin
  // use that size. With a label 20 high in a field 44 high the top lands at (44 - 20) / 2 = 12.
  void place() {
    adjustSize();
    move(kInset, (field_->height() - height()) / 2);
    field_->setTextMargins(width() + 2, 0, 0, 0);
  }

  static constexpr int kInset = 12;
  QLineEdit *field_;
};

struct GrantUnit {
  const char *value;
  const char *label;
};
constexpr GrantUnit kGrantUnits[] = {{"day", "Days"}, {"week", "Weeks"}, {"month", "Months"}, {"year", "Years"}};

// What the form around the fields takes of a dialog's width: its margins and the scroll bar's
// room.
constexpr int kFormFrame = 2 * 24 + 4;

}  // namespace

// The base class takes the width of the fields, so the frame is subtracted: in a dialog 480 wide
// the fields get 480 - 52 = 428.
AdminAccountChangeDialog::AdminAccountChangeDialog(const QString &title, int width, const JsonObject &account,
                                                   const QString &note, QWidget *parent)
    : AdminFormDialog(title, width - kFormFrame, QStringLiteral("Continue to verification"), parent) {
  setFixedWidth(width);
  continueButton()->setObjectName(QStringLiteral("adminAccountContinue"));
  auto *header = plainLabel(changeAccountHeader(account));
  header->setObjectName(QStringLiteral("adminAccountHeader"));
  header->setWordWrap(true);
  applyTextStyle(header, &AppTypography::cardTitle);
  column()->addWidget(header);
  addNote(note);
}

// Valid only after finish(), since reason_ is null until then.
QString AdminAccountChangeDialog::reason() const { return reason_->toPlainText().trimmed(); }

// Hides the base finish() rather than overriding it, hence the qualified call at the end. The
// reason field has to exist before setReady(), which runs ready at once and so reaches reason().
void AdminAccountChangeDialog::finish(std::function<bool()> ready) {
  reason_ = addText(QStringLiteral("Administrative reason"), 3, 5,
                    QStringLiteral("At least 10 characters; included in the audit log."));
  reason_->setObjectName(QStringLiteral("adminAccountReason"));
  // The click check gets a copy; ready may be moved from only after that.
  setComplete(ready);
  setReady(std::move(ready));
  AdminFormDialog::finish();
}

AdminPlanGrantDialog::AdminPlanGrantDialog(const JsonObject &account, const QList<JsonObject> &plans, QWidget *parent)
    : AdminAccountChangeDialog(
          QStringLiteral("Activate a plan"), kWidth, account,
          QStringLiteral("The time-limited grant takes priority without changing any Stripe or App Store "
                         "subscription. The previous plan automatically becomes effective again when this grant "
                         "expires."),
          parent),
      plan_(new QComboBox),
      period_(plainField(QStringLiteral("1"))),
      unit_(new QComboBox) {
  setObjectName(QStringLiteral("adminPlanGrantDialog"));
  plan_->setObjectName(QStringLiteral("adminGrantPlan"));
  plan_->setAccessibleName(QStringLiteral("Plan"));
  // Each entry carries the plan's id as its data and planId() reads that, so plans that share a
  // name stay distinct.
  for (const JsonObject &plan : plans)
    plan_->addItem(
        long_text::lineOf(changeTextOr(changeText(plan, "name"), QStringLiteral("Plan")), long_text::kEntryChars),
        admin_format::number(plan.value(QLatin1StringView("id"))));
  addField(QStringLiteral("Plan"), plan_);

  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  period_->setObjectName(QStringLiteral("adminGrantPeriod"));
  period_->setAccessibleName(QStringLiteral("Plan period"));
  period_->setInputMethodHints(Qt::ImhDigitsOnly);
  // The pattern also accepts an empty field, so the number can be cleared while typing; period()
  // then reads 0 and the main button is disabled.
  period_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), period_));
  // Period and unit share a row, which addField() cannot give, so they are labelled and added to
  // the column directly.
  row->addWidget(labelledField(QStringLiteral("Plan period"), period_), 1);
  unit_->setObjectName(QStringLiteral("adminGrantUnit"));
  unit_->setAccessibleName(QStringLiteral("Unit"));
  for (const GrantUnit &unit : kGrantUnits)
    unit_->addItem(QString::fromLatin1(unit.label), QString::fromLatin1(unit.value));
  unit_->setCurrentIndex(unit_->findData(QStringLiteral("month")));
  row->addWidget(labelledField(QStringLiteral("Unit"), unit_), 1);
  column()->addLayout(row);

  // Neither addField() nor the direct row connects anything, so the three inputs are connected
  // here; the reason field got its connection in addText().
  finish([this] { return canContinue(); });
  connect(plan_, &QComboBox::currentIndexChanged, this, &AdminPlanGrantDialog::updateReady);
  connect(unit_, &QComboBox::currentIndexChanged, this, &AdminPlanGrantDialog::updateReady);
  connect(period_, &QLineEdit::textChanged, this, &AdminPlanGrantDialog::updateReady);
}

// With no entry selected the data is an invalid QVariant, which converts to 0 and fails the check
// in canContinue().
qint64 AdminPlanGrantDialog::planId() const { return plan_->currentData().toLongLong(); }

// Returns 0 for an empty field and for a number beyond qint64, such as twenty nines, so neither
// passes canContinue().
qint64 AdminPlanGrantDialog::period() const {
  bool ok = false;
  const qint64 value = period_->text().trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

bool AdminPlanGrantDialog::canContinue() const {
  return planId() >= 1 && period() >= 1 && reason().size() >= kMinimumReason;
}

// Filled by position: the order must match the members of AdminPlanGrantResult.
AdminPlanGrantResult AdminPlanGrantDialog::result() const {
  return {planId(), period(), unit_->currentData().toString(), reason()};
}

AdminBalanceDialog::AdminBalanceDialog(const JsonObject &account, QWidget *parent)
    : AdminAccountChangeDialog(
          QStringLiteral("Add advertising balance"), kWidth, account,
          QStringLiteral("This is a company-wide advertising credit and is recorded separately from customer "
                         "payments."),
          parent),
      amount_(plainField()) {
  setObjectName(QStringLiteral("adminBalanceDialog"));
  amount_->setObjectName(QStringLiteral("admin-balance-amount"));
  amount_->setAccessibleName(QStringLiteral("Amount"));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // The pattern limits only the characters, so 1.2.3 can be typed; amountCents() decides whether
  // the text is an amount.
  amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\d.,]*")), amount_));
  new InlineFieldPrefix(QStringLiteral("EUR "), amount_);
  addField(QStringLiteral("Amount"), amount_);
  finish([this] { return canContinue(); });
  // Has to follow finish(), which creates the reason field; these names replace the ones the
  // shared frame gave.
  reasonField()->setObjectName(QStringLiteral("admin-balance-reason"));
  continueButton()->setObjectName(QStringLiteral("admin-balance-continue"));
  connect(amount_, &QLineEdit::textChanged, this, &AdminBalanceDialog::updateReady);
  amount_->setFocus();
}

// A typed 12,50 becomes 12.50 and gives 1250. A text the parser rejects gives 0, the same as a
// typed zero, and canContinue() refuses both.
qint64 AdminBalanceDialog::amountCents(const QString &text) {
  QString decimal = text.trimmed();
  decimal.replace(QLatin1Char(','), QLatin1Char('.'));
  return decimal_cents::parse(decimal).value_or(0);
}

qint64 AdminBalanceDialog::amountCents() const { return amountCents(amount_->text()); }

bool AdminBalanceDialog::canContinue() const { return amountCents() >= 1 && reason().size() >= kMinimumReason; }

AdminBalanceResult AdminBalanceDialog::result() const { return {amountCents(), reason()}; }

// The account and the plans are taken by value, so the coroutine's frame holds its own copies
// across the wait.
QCoro::Task<std::optional<AdminPlanGrantResult>> askAdminPlanGrant(QWidget *parent, JsonObject account,
                                                                   QList<JsonObject> plans) {
  auto *dialog = new AdminPlanGrantDialog(account, plans, parent);
  auto read = [](AdminPlanGrantDialog *shown) { return std::optional<AdminPlanGrantResult>(shown->result()); };
  QCoro::Task<std::optional<AdminPlanGrantResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

QCoro::Task<std::optional<AdminBalanceResult>> askAdminBalance(QWidget *parent, JsonObject account) {
  auto *dialog = new AdminBalanceDialog(account, parent);
  auto read = [](AdminBalanceDialog *shown) { return std::optional<AdminBalanceResult>(shown->result()); };
  QCoro::Task<std::optional<AdminBalanceResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
