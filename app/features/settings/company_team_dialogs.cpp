/*
 * Asks the team page's two questions, whom to invite and which role to give, and hands the answer
 * back as the result of a coroutine. Each `ask` makes its dialog, gives awaitDialog a function
 * that reads the answer from it, and waits. Both dialogs take their roles from companyRoleOptions,
 * so an invitation and a role change offer the same set. Neither sends a request: the caller does
 * that with the value it gets.
 */
#include "features/settings/company_team_dialogs.h"

#include "features/settings/settings_tile.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kInviteDialogWidth = 420;
}  // namespace

// Built at the first call and then shared by reference. `value` is what is compared and returned,
// `label` only what is shown, so a label can be reworded freely while a changed value also affects
// the preselected role and the requests.
const QList<CompanyRoleOption> &companyRoleOptions() {
  static const QList<CompanyRoleOption> options{{QStringLiteral("company_admin"), QStringLiteral("Company admin")},
                                                {QStringLiteral("dispatcher"), QStringLiteral("Dispatcher")},
                                                {QStringLiteral("billing_manager"), QStringLiteral("Billing manager")},
                                                {QStringLiteral("viewer"), QStringLiteral("Viewer")}};
  return options;
}

InviteMemberDialog::InviteMemberDialog(QWidget *parent)
    : QDialog(parent), phone_(plainField()), name_(plainField()), role_(new QComboBox) {
  setObjectName(QStringLiteral("inviteMemberDialog"));
  setWindowTitle(QStringLiteral("Invite operator"));
  auto *content = new QWidget;
  // The form gets 420 - 48 = 372 and the scroll body below 420 - 44 = 376, so the form fits within
  // the body's width.
  QVBoxLayout *column = dialogFormColumn(content, kInviteDialogWidth - 48, windowTitle());
  phone_->setObjectName(QStringLiteral("invitePhone"));
  phone_->setAccessibleName(QStringLiteral("Phone number"));
  // A hint for on-screen keyboards only; it does not restrict what can be typed or pasted.
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phone_->addAction(themedIcon(QStringLiteral("phone"), 20, icon_colour::muted), QLineEdit::LeadingPosition);
  column->addWidget(labelledField(phone_->accessibleName(), phone_));
  name_->setObjectName(QStringLiteral("inviteName"));
  name_->setAccessibleName(QStringLiteral("Name"));
  name_->addAction(themedIcon(QStringLiteral("person_outline"), 20, icon_colour::muted), QLineEdit::LeadingPosition);
  column->addWidget(labelledField(name_->accessibleName(), name_));
  role_->setObjectName(QStringLiteral("inviteRole"));
  role_->setAccessibleName(QStringLiteral("Role"));
  // The value travels as the entry's data, from which result() reads it back.
  for (const CompanyRoleOption &option : companyRoleOptions()) role_->addItem(option.label, option.value);
  // Found by value, so the options can be reordered without changing the default. An unknown value
  // would give index -1 and leave nothing selected.
  role_->setCurrentIndex(role_->findData(QStringLiteral("dispatcher")));
  column->addWidget(labelledField(role_->accessibleName(), role_));
  auto *invite = new QPushButton(QStringLiteral("Invite"));
  connect(invite, &QPushButton::clicked, this, &QDialog::accept);
  // Comes after the fields because the body's height is taken from the content's size hint, which
  // counts only what has been added by then.
  formDialogLayout(this, DialogKind::InviteMember,
                   dialogScrollBody(content, kInviteDialogWidth - 44, content->sizeHint().height()), invite);
  setFixedWidth(kInviteDialogWidth);
  phone_->setFocus();
}

// Blanks are cut from the ends only; those inside a phone number or a name are kept.
InviteMemberResult InviteMemberDialog::result() const {
  return {phone_->text().trimmed(), name_->text().trimmed(), role_->currentData().toString()};
}

QCoro::Task<std::optional<InviteMemberResult>> InviteMemberDialog::ask(QWidget *parent) {
  auto *dialog = new InviteMemberDialog(parent);
  auto read = [](const InviteMemberDialog *d) { return std::optional<InviteMemberResult>(d->result()); };
  QCoro::Task<std::optional<InviteMemberResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

// `current` is compared with the option values, so a role that is not offered, such as the
// owner's, leaves all rows unmarked.
ChooseRoleDialog::ChooseRoleDialog(const QString &current, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("chooseRoleDialog"));
  setWindowTitle(QStringLiteral("Choose role"));
  QVBoxLayout *column = dialogColumn(this, DialogKind::ChooseRole, plainLabel(windowTitle()));
  for (const CompanyRoleOption &option : companyRoleOptions()) {
    auto *row = new SettingsTile(QStringLiteral("badge"), 700);
    row->setObjectName(QStringLiteral("role_") + option.value);
    row->setTexts(option.label, QString());
    if (option.value == current) {
      row->setTrailingIcon(QStringLiteral("check"));
      // The check is drawn only: a screen reader hears which role is the member's now.
      row->setAccessibleDescription(QStringLiteral("Current role"));
    }
    const QString value = option.value;
    connect(row, &SettingsTile::clicked, this, [this, value] { choose(value); });
    column->addWidget(row);
  }
  auto *cancel = new QPushButton(QStringLiteral("Cancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  column->addLayout(dialogButtonRow({.secondary = {cancel}}));
  // The team's dialogs share one width, which holds a role's tile at the largest text too.
  setFixedWidth(kInviteDialogWidth);
}

// The value is stored before accept(), since the answer is read from chosen() once the dialog is
// accepted. Choosing the current role closes the dialog as well; the caller has to notice that
// nothing changed.
void ChooseRoleDialog::choose(const QString &value) {
  chosen_ = value;
  accept();
}

// `current` is taken by value: the coroutine keeps its own copy, where a reference could outlast
// the caller's string.
QCoro::Task<std::optional<QString>> ChooseRoleDialog::ask(QWidget *parent, QString current) {
  auto *dialog = new ChooseRoleDialog(current, parent);
  auto read = [](const ChooseRoleDialog *d) { return std::optional<QString>(d->chosen()); };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
