#include "features/admin/dialogs/admin_user_dialogs.h"
#include "shared/plain_text.h"

#include "features/admin/dialogs/admin_company_dialogs.h"
#include "features/admin/format/admin_format.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/plain_text_height.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QStringList kAdminRoles{QStringLiteral("super_admin"), QStringLiteral("support_admin"),
                              QStringLiteral("verification_admin"), QStringLiteral("finance_admin"),
                              QStringLiteral("read_only_admin")};

AdminFormDialog::Choices rawChoices(const QStringList &values) {
  AdminFormDialog::Choices out;
  for (const QString &value : values) out.append({value, value});
  return out;
}

QString trimmedText(const QPlainTextEdit *field) { return field->toPlainText().trimmed(); }

}  // namespace

AdminFormDialog::AdminFormDialog(const QString &title, int width, const QString &primaryText, QWidget *parent)
    : QDialog(parent), width_(width), content_(new QWidget), primary_(new QPushButton(primaryText)) {
  setObjectName(QStringLiteral("adminFormDialog"));
  setWindowTitle(title);
  content_->setFixedWidth(width);
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  auto *heading = plainLabel(title);
  heading->setObjectName(QStringLiteral("adminFormTitle"));
  heading->setWordWrap(true);
  applyTextStyle(heading, &AppTypography::screenTitle);
  column_->addWidget(heading);
  connect(primary_, &QPushButton::clicked, this, [this] {
    if (!complete_ || complete_()) accept();
  });
}

void AdminFormDialog::addNote(const QString &text) {
  auto *note = plainLabel(text);
  note->setObjectName(QStringLiteral("adminFormNote"));
  note->setWordWrap(true);
  applyTextStyle(note, &AppTypography::bodyMedium, TextTone::muted);
  column_->addWidget(note);
}

QComboBox *AdminFormDialog::addChoice(const QString &label, const Choices &choices, const QString &start) {
  auto *box = new QComboBox;
  box->setAccessibleName(label);
  for (const auto &[shown, value] : choices) box->addItem(shown, value);
  int index = box->findData(start);
  if (index < 0) {
    box->addItem(admin_format::humanize(start), start);
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
  addField(label, box);
  return box;
}

QPlainTextEdit *AdminFormDialog::addText(const QString &label, int minLines, int maxLines) {
  auto *field = new QPlainTextEdit;
  field->setAccessibleName(label);
  field->setTabChangesFocus(true);
  addField(label, field);
  field->setMinimumHeight(plainTextHeight(field, minLines));
  field->setMaximumHeight(plainTextHeight(field, maxLines));
  connect(field, &QPlainTextEdit::textChanged, this, &AdminFormDialog::updateReady);
  return field;
}

QLineEdit *AdminFormDialog::addLine(const QString &label) {
  auto *field = new QLineEdit;
  field->setAccessibleName(label);
  addField(label, field);
  connect(field, &QLineEdit::textChanged, this, &AdminFormDialog::updateReady);
  return field;
}

void AdminFormDialog::addField(const QString &label, QWidget *field, const QString &help) {
  if (!firstField_) firstField_ = field;
  column_->addWidget(help.isEmpty() ? labelledField(label, field) : labelledField(label, field, help));
}

void AdminFormDialog::setReady(std::function<bool()> ready) {
  ready_ = std::move(ready);
  updateReady();
}

void AdminFormDialog::setComplete(std::function<bool()> complete) { complete_ = std::move(complete); }

void AdminFormDialog::updateReady() { primary_->setEnabled(!ready_ || ready_()); }

void AdminFormDialog::finish() {
  QScrollArea *body = dialogScrollBody(content_, width_ + 4, qMin(content_->sizeHint().height(), 520));
  cancel_ = formDialogLayout(this, body, primary_);
  // The first keystrokes go into the first field.
  if (firstField_) firstField_->setFocus();
}

QCoro::Task<std::optional<QString>> askAdminReason(QWidget *parent, QString title, QString userName) {
  auto *dialog = new AdminFormDialog(title, 440, QStringLiteral("Confirm"), parent);
  QPlainTextEdit *reason = dialog->addText(QStringLiteral("Audit reason for ") + userName, 3, 6);
  dialog->finish();
  auto read = [reason](AdminFormDialog *) {
    const QString text = trimmedText(reason);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

QCoro::Task<std::optional<AdminBanResult>> askBanUser(QWidget *parent) {
  auto *dialog = new AdminFormDialog(QStringLiteral("Ban user"), 420, QStringLiteral("Ban"), parent);
  QComboBox *days = dialog->addChoice(QStringLiteral("Duration"),
                                      {{QStringLiteral("7 days"), QStringLiteral("7")},
                                       {QStringLiteral("30 days"), QStringLiteral("30")},
                                       {QStringLiteral("90 days"), QStringLiteral("90")}},
                                      QStringLiteral("7"));
  QPlainTextEdit *reason = dialog->addText(QStringLiteral("Reason"), 2, 3);
  dialog->setReady([reason] { return !trimmedText(reason).isEmpty(); });
  dialog->finish();
  auto read = [days, reason](AdminFormDialog *) {
    return std::optional<AdminBanResult>(AdminBanResult{days->currentData().toInt(), trimmedText(reason)});
  };
  QCoro::Task<std::optional<AdminBanResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

QCoro::Task<std::optional<AdminVerificationResult>> askVerifyCompany(QWidget *parent, Company company) {
  auto *dialog = new AdminFormDialog(company.companyName, 420, QStringLiteral("Save"), parent);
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
  auto *dialog =
      new AdminFormDialog(QStringLiteral("Set admin role for ") + user.name, 460, QStringLiteral("Confirm"), parent);
  AdminFormDialog::Choices roles;
  for (const QString &role : kAdminRoles) roles.append({admin_format::humanize(role), role});
  const QString start =
      user.adminRole.value_or(QString()).isEmpty() ? QStringLiteral("support_admin") : *user.adminRole;
  QComboBox *role = dialog->addChoice(QStringLiteral("Admin role"), roles, start);
  QPlainTextEdit *reason = dialog->addText(QStringLiteral("Reason"), 3, 5);
  dialog->setReady([reason] { return trimmedText(reason).size() >= 5; });
  dialog->finish();
  auto read = [role, reason](AdminFormDialog *) {
    return std::optional<AdminRoleResult>(AdminRoleResult{role->currentData().toString(), trimmedText(reason)});
  };
  QCoro::Task<std::optional<AdminRoleResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

QCoro::Task<std::optional<AdminUserTypeResult>> askUserType(QWidget *parent, UserProfile user) {
  auto *dialog =
      new AdminFormDialog(QStringLiteral("Set business type for ") + user.name, 460, QStringLiteral("Confirm"), parent);
  const QString forwarder = QStringLiteral("freight_forwarder");
  QComboBox *type = dialog->addChoice(QStringLiteral("Business type"),
                                      {{QStringLiteral("Transport company"), QStringLiteral("transport_company")},
                                       {QStringLiteral("Freight forwarder"), forwarder}},
                                      user.userType == forwarder ? forwarder : QStringLiteral("transport_company"));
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
  dialog->addNote(
      QStringLiteral("This creates a fully audited session for 30 minutes. A banner remains visible until "
                     "you return to the administrator account."));
  QPlainTextEdit *reason = dialog->addText(QStringLiteral("Reason (minimum 10 characters)"), 3, 5);
  QLineEdit *code = dialog->addLine(QStringLiteral("Administrator 2FA code"));
  code->setInputMethodHints(Qt::ImhDigitsOnly);
  dialog->setComplete([reason, code] { return trimmedText(reason).size() >= 10 && !code->text().trimmed().isEmpty(); });
  dialog->finish();
  auto read = [reason, code](AdminFormDialog *) {
    return std::optional<AdminImpersonationResult>(
        AdminImpersonationResult{trimmedText(reason), code->text().trimmed()});
  };
  QCoro::Task<std::optional<AdminImpersonationResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
