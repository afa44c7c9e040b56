/*
 * Builds the small dialogs of company administration and the coroutines that show them and read
 * their answers. The verification dialog and the text prompt fill an AdminFormDialog, adding their
 * fields before calling finish(), while the option dialog lays out its own buttons. Each ask
 * function creates its dialog and gives awaitDialog a reader that takes the answer from the
 * widgets or from the stored choice; askMemberReason does so by way of askAdminText. An empty text
 * is an answer of its own, distinct from none.
 */
#include "features/admin/dialogs/admin_company_dialogs.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/format/admin_format.h"
#include "shared/await_dialog.h"
#include "shared/button_variant.h"
#include "shared/dialog_layout.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// This one status shows the reason row and makes a reason compulsory. The constructor, ready() and
// followStatus() all compare with it, so the list of statuses uses the same constant.
const QString kRejected = QStringLiteral("rejected");

// The record's value as text; `fallback` when the key is absent or null.
QString textOr(const JsonObject &record, const QString &key, const QString &fallback) {
  const JsonValue value = record.value(key);
  return json_read::isAbsent(value) ? fallback : json_read::textForm(value);
}

// Each pair holds the readable text first and the raw value second. The raw value is what
// currentData() returns later, so results carry "phone_verified" and never its readable form.
AdminFormDialog::Choices humanized(const QStringList &values) {
  AdminFormDialog::Choices out;
  for (const QString &value : values) out.append({admin_format::humanize(value), value});
  return out;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The same holds for the statuses below.
const QStringList &companyVerificationLevels() {
  static const QStringList kLevels{QStringLiteral("bronze"), QStringLiteral("silver"), QStringLiteral("gold")};
  return kLevels;
}

const QStringList &companyVerificationStatuses() {
  static const QStringList kStatuses{QStringLiteral("pending"),        QStringLiteral("phone_verified"),
                                     QStringLiteral("email_verified"), QStringLiteral("documents_verified"),
                                     QStringLiteral("verified"),       kRejected};
  return kStatuses;
}

// A record without a level or status opens at "bronze" and "pending", and one without a name is
// titled "Company". The status signal is connected last, so filling the box does not run
// followStatus(), which would move the focus and resize a dialog still being built.
CompanyVerificationDialog::CompanyVerificationDialog(const JsonObject &company, QWidget *parent)
    : AdminFormDialog(textOr(company, QStringLiteral("company_name"), QStringLiteral("Company")), kWidth,
                      QStringLiteral("Save"), parent, DialogKind::CompanyVerification) {
  setObjectName(QStringLiteral("companyVerificationDialog"));
  level_ = addChoice(QStringLiteral("Verification level"), humanized(companyVerificationLevels()),
                     textOr(company, QStringLiteral("verification_level"), QStringLiteral("bronze")));
  status_ = addChoice(QStringLiteral("Verification status"), humanized(companyVerificationStatuses()),
                      textOr(company, QStringLiteral("verification_status"), QStringLiteral("pending")));
  reason_ = addText(QStringLiteral("Rejection reason"), 3, 5);
  // The field's parent is the row to hide, so the row goes as a whole instead of leaving a gap
  // where the field was. Its first state is set by hand on the next line because the signal isn't
  // connected yet.
  reasonRow_ = reason_->parentWidget();
  reasonRow_->setVisible(status_->currentData().toString() == kRejected);
  setReady([this] { return ready(); });
  finish();
  connect(status_, &QComboBox::currentIndexChanged, this, &CompanyVerificationDialog::followStatus);
}

bool CompanyVerificationDialog::ready() const {
  // Outer spaces don't count towards the minimum: " bad " trims to 3 characters and is refused,
  // while "fraud" has 5 and passes. Under any other status the reason is not looked at.
  return status_->currentData().toString() != kRejected || reason_->toPlainText().trimmed().size() >= kMinimumReason;
}

// isHidden() reports the row's own state. isVisible() would also be false whenever the dialog
// itself is not on screen, for instance before it is first shown.
bool CompanyVerificationDialog::reasonShown() const { return !reasonRow_->isHidden(); }

// Runs on each change of status. The row is shown before it gets the focus, so the reason can be
// typed at once. The resize waits for the event loop so that the layout can take in the changed
// row first, and with this dialog as its context the timer is dropped if the dialog is destroyed
// before then.
void CompanyVerificationDialog::followStatus() {
  const bool rejected = status_->currentData().toString() == kRejected;
  reasonRow_->setVisible(rejected);
  if (rejected) reason_->setFocus();
  // Save follows the status as it follows the reason.
  setReady([this] { return ready(); });
  // The body grows to show the field (or shrinks back) as far as the screen leaves room, rather
  // than scrolling.
  QTimer::singleShot(0, this, [this] { adjustSize(); });
}

CompanyVerificationResult CompanyVerificationDialog::result() const {
  // The reason is returned under every status, so text typed while "rejected" is still here after
  // switching to "verified". A caller must look at the status to know whether the reason applies.
  return {level_->currentData().toString(), status_->currentData().toString(), reason_->toPlainText().trimmed()};
}

QCoro::Task<std::optional<CompanyVerificationResult>> askCompanyVerification(QWidget *parent, JsonObject company) {
  auto *dialog = new CompanyVerificationDialog(company, parent);
  auto read = [](CompanyVerificationDialog *shown) {
    return std::optional<CompanyVerificationResult>(shown->result());
  };
  QCoro::Task<std::optional<CompanyVerificationResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

AdminOptionDialog::AdminOptionDialog(const QString &title, const QList<Option> &options, QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("adminOptionDialog"));
  setPlainWindowTitle(this, title);
  auto *heading = plainLabel(title);
  heading->setWordWrap(true);
  heading->setMinimumWidth(300);
  QVBoxLayout *column = dialogColumn(this, DialogKind::ConsoleOption, heading);
  column->setSpacing(2);
  column->addSpacing(6);
  for (const Option &option : options) {
    auto *button = new QPushButton(option.label);
    button->setObjectName(QStringLiteral("adminOption"));
    button->setAccessibleName(option.label);
    setButtonVariant(button, ButtonVariant::Text);
    if (!option.icon.isEmpty()) setThemedIcon(button, option.icon, icon_colour::ink, 20);
    button->setEnabled(option.enabled);
    // The key is copied because option refers into the caller's list, which may be gone by the
    // time the button is clicked.
    const QString key = option.key;
    connect(button, &QPushButton::clicked, this, [this, key] {
      // The key is stored before accept() closes the dialog, so it is in place when the answer is
      // read.
      chosen_ = key;
      accept();
    });
    column->addWidget(button);
  }
  // Backing out chooses nothing, as Escape does.
  auto *cancel = new QPushButton(QStringLiteral("Cancel"));
  // Never the dialog's default: Return in the search or on a choice is not a Cancel.
  cancel->setAutoDefault(false);
  // This path leaves chosen_ empty, since only the option buttons write to it.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  column->addSpacing(8);
  column->addLayout(dialogButtonRow({.secondary = {cancel}}));
}

QCoro::Task<std::optional<QString>> askAdminOption(QWidget *parent, QString title,
                                                   QList<AdminOptionDialog::Option> options) {
  auto *dialog = new AdminOptionDialog(title, options, parent);
  // chosen() returns a reference into the dialog, and building the optional copies the text, so
  // the answer doesn't depend on the dialog's lifetime.
  auto read = [](AdminOptionDialog *shown) { return std::optional<QString>(shown->chosen()); };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

// No readiness check is set here, so a blank field is not refused by this function. The reader
// captures the field directly because it is made here and the form is not asked for it again; it
// must run while the dialog still exists.
QCoro::Task<std::optional<QString>> askAdminText(QWidget *parent, AdminTextPrompt prompt) {
  auto *dialog = new AdminFormDialog(prompt.title, 440, prompt.primary, parent);
  dialog->setObjectName(prompt.name);
  QPlainTextEdit *field = dialog->addText(prompt.label, prompt.minLines, prompt.maxLines);
  dialog->finish();
  field->setFocus();
  auto read = [field](AdminFormDialog *) { return std::optional<QString>(field->toPlainText().trimmed()); };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

QCoro::Task<std::optional<QString>> askMemberReason(QWidget *parent, QString question) {
  // The values follow the member order of AdminTextPrompt: title, label, primary button, fewest
  // and most lines, object name. With both line counts at 3 the field has no range to grow in.
  AdminTextPrompt prompt{question, QStringLiteral("Admin reason"),     QStringLiteral("Continue"), 3,
                         3,        QStringLiteral("adminMemberReason")};
  QCoro::Task<std::optional<QString>> answer = askAdminText(parent, std::move(prompt));
  co_return co_await std::move(answer);
}
