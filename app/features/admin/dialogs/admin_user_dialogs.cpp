/*
 * Asks for the input of each administrator action in a form of its own, all built in the same way.
 * A function makes an AdminFormDialog, adds the fields in the order they are shown, sets a
 * condition for confirming where one is needed, and only then calls finish(). It hands
 * awaitDialog() a reader that turns the fields into the result struct. The readers hold plain
 * pointers to the form's fields, so they are of use only while that form exists. Texts are trimmed
 * both when they are checked and when they are read, so the two agree.
 */
#include "features/admin/dialogs/admin_user_dialogs.h"

#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "features/admin/format/admin_format.h"
#include "shared/await_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// These are the stored role values, in the order the list shows them; the readable labels are made
// from them in askAdminRole().
const QStringList kAdminRoles{QStringLiteral("super_admin"), QStringLiteral("support_admin"),
                              QStringLiteral("verification_admin"), QStringLiteral("finance_admin"),
                              QStringLiteral("read_only_admin")};

// A choice is a label followed by its value. Here both are the same text, so the list shows the
// stored values exactly as they are, without humanizing them.
AdminFormDialog::Choices rawChoices(const QStringList &values) {
  AdminFormDialog::Choices out;
  for (const QString &value : values) out.append({value, value});
  return out;
}

// A text of nothing but blanks or line breaks comes out empty, which is what lets the length
// checks below count real content only.
QString trimmedText(const QPlainTextEdit *field) { return field->toPlainText().trimmed(); }

}  // namespace

// No condition is set on this form, unlike the others that ask for a reason; an empty text is
// dealt with in the reader instead.
QCoro::Task<std::optional<QString>> askAdminReason(QWidget *parent, QString title, QString userName) {
  auto *dialog = new AdminFormDialog(title, 440, QStringLiteral("Confirm"), parent);
  QPlainTextEdit *reason = dialog->addText(QStringLiteral("Audit reason for ") + userName, 3, 6);
  dialog->finish();
  auto read = [reason](AdminFormDialog *) {
    const QString text = trimmedText(reason);
    // The caller gets nullopt here just as on cancelling, so it has a single case to handle and
    // never receives an empty reason.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

// The length of the ban is picked from three fixed values, with 7 days chosen at the start.
QCoro::Task<std::optional<AdminBanResult>> askBanUser(QWidget *parent) {
  auto *dialog = new AdminFormDialog(QStringLiteral("Ban user"), 420, QStringLiteral("Ban"), parent);
  QComboBox *days = dialog->addChoice(QStringLiteral("Duration"),
                                      {{QStringLiteral("7 days"), QStringLiteral("7")},
                                       {QStringLiteral("30 days"), QStringLiteral("30")},
                                       {QStringLiteral("90 days"), QStringLiteral("90")}},
                                      QStringLiteral("7"));
  QPlainTextEdit *reason = dialog->addText(QStringLiteral("Reason"), 2, 3);
  // One character other than a blank is enough here, while the role and business type forms ask
  // for five.
  dialog->setReady([reason] { return !trimmedText(reason).isEmpty(); });
  dialog->finish();
  auto read = [days, reason](AdminFormDialog *) {
    // The choices carry their days as text, so the number is converted on reading: "30 days" holds
    // "30", which becomes 30. A new choice needs a whole number as its value, as toInt() gives 0
    // for anything else.
    return std::optional<AdminBanResult>(AdminBanResult{days->currentData().toInt(), trimmedText(reason)});
  };
  QCoro::Task<std::optional<AdminBanResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

// Both lists start at the company's current values and no condition is set, so saving without a
// change gives back the same pair. The company is taken by value, which keeps it independent of
// the caller's object while the coroutine is suspended.
QCoro::Task<std::optional<AdminVerificationResult>> askVerifyCompany(QWidget *parent, Company company) {
  auto *dialog = new AdminFormDialog(company.companyName, 420, QStringLiteral("Save"), parent,
                                     DialogKind::UserCompanyVerification);
  QComboBox *level =
      dialog->addChoice(QStringLiteral("Level"), rawChoices(companyVerificationLevels()), company.verificationLevel);
  QComboBox *status = dialog->addChoice(QStringLiteral("Status"), rawChoices(companyVerificationStatuses()),
                                        company.verificationStatus);
  dialog->finish();
  auto read = [level, status](AdminFormDialog *) {
    return std::optional<AdminVerificationResult>(
        AdminVerificationResult{level->currentData().toString(), status->currentData().toString()});
  };
  QCoro::Task<std::optional<AdminVerificationResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

QCoro::Task<std::optional<AdminRoleResult>> askAdminRole(QWidget *parent, UserProfile user) {
  auto *dialog = new AdminFormDialog(QStringLiteral("Set admin role for ") + user.name, 460, QStringLiteral("Confirm"),
                                     parent, DialogKind::AdminRole);
  AdminFormDialog::Choices roles;
  // The label is readable and the value stays raw: "read_only_admin" shows as "Read only admin"
  // but is returned unchanged.
  for (const QString &role : kAdminRoles) roles.append({admin_format::humanize(role), role});
  // A missing role and an empty one are treated alike, and the optional is dereferenced only when
  // it holds a non-empty text. A user without a role starts at "support_admin", not at the first
  // entry of the list, which is "super_admin".
  const QString start =
      user.adminRole.value_or(QString()).isEmpty() ? QStringLiteral("support_admin") : *user.adminRole;
  QComboBox *role = dialog->addChoice(QStringLiteral("Admin role"), roles, start);
  QPlainTextEdit *reason = dialog->addText(QStringLiteral("Reason"), 3, 5);
  // Counted after trimming: "  ok  " has two characters and does not pass, "moved" has five and
  // does.
  dialog->setReady([reason] { return trimmedText(reason).size() >= 5; });
  dialog->finish();
  auto read = [role, reason](AdminFormDialog *) {
    return std::optional<AdminRoleResult>(AdminRoleResult{role->currentData().toString(), trimmedText(reason)});
  };
  QCoro::Task<std::optional<AdminRoleResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

QCoro::Task<std::optional<AdminUserTypeResult>> askUserType(QWidget *parent, UserProfile user) {
  auto *dialog = new AdminFormDialog(QStringLiteral("Set business type for ") + user.name, 460,
                                     QStringLiteral("Confirm"), parent, DialogKind::BusinessType);
  // A stored type the list does not offer shows as itself and stays chosen until another is.
  const QString transport = QStringLiteral("transport_company");
  // The same constant serves as the first choice's value and as the start for a user without a
  // type, so the start is sure to be in the list.
  QComboBox *type = dialog->addChoice(QStringLiteral("Business type"),
                                      {{QStringLiteral("Transport company"), transport},
                                       {QStringLiteral("Freight forwarder"), QStringLiteral("freight_forwarder")}},
                                      user.userType.isEmpty() ? transport : user.userType);
  QPlainTextEdit *reason = dialog->addText(QStringLiteral("Reason"), 3, 5);
  dialog->setReady([reason] { return trimmedText(reason).size() >= 5; });
  dialog->finish();
  auto read = [type, reason](AdminFormDialog *) {
    return std::optional<AdminUserTypeResult>(AdminUserTypeResult{type->currentData().toString(), trimmedText(reason)});
  };
  QCoro::Task<std::optional<AdminUserTypeResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

QCoro::Task<std::optional<AdminImpersonationResult>> askImpersonation(QWidget *parent, UserProfile user) {
  auto *dialog =
      new AdminFormDialog(QStringLiteral("Log in as ") + user.name, 460, QStringLiteral("Start session"), parent);
  // The 30 minutes are only told to the administrator here; the result carries no duration. A
  // change of the session's length has to be made in this text as well.
  dialog->addNote(
      QStringLiteral("This creates a fully audited session for 30 minutes. A banner remains visible until "
                     "you return to the administrator account."));
  QPlainTextEdit *reason = dialog->addText(QStringLiteral("Reason (minimum 10 characters)"), 3, 5);
  QLineEdit *code = dialog->addLine(QStringLiteral("Administrator 2FA code"));
  // A hint for on-screen keyboards only: letters can still be typed, and the code's form is not
  // checked here.
  code->setInputMethodHints(Qt::ImhDigitsOnly);
  // Both fields must be filled. The minimum repeats the one in the reason's label, so the two have
  // to change together; "user help " is nine characters after trimming and does not pass.
  dialog->setComplete([reason, code] { return trimmedText(reason).size() >= 10 && !code->text().trimmed().isEmpty(); });
  dialog->finish();
  auto read = [reason, code](AdminFormDialog *) {
    return std::optional<AdminImpersonationResult>(
        AdminImpersonationResult{trimmedText(reason), code->text().trimmed()});
  };
  QCoro::Task<std::optional<AdminImpersonationResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
