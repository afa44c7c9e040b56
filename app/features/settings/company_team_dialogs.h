// The company team's two dialogs: inviting an operator by phone number, and choosing a role.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <optional>

class QComboBox;
class QLineEdit;

// The roles offered for invitations and role changes, in the order offered; the owner's role
// is reached only by handing over ownership.
struct CompanyRoleOption {
  QString value;
  QString label;
};
const QList<CompanyRoleOption> &companyRoleOptions();

struct InviteMemberResult {
  QString phone;
  QString name;
  QString role;
};

// "Invite operator": a phone number, a name and a role (a dispatcher at first). It checks
// nothing: the server decides what it accepts.
class InviteMemberDialog : public QDialog {
  Q_OBJECT
 public:
  explicit InviteMemberDialog(QWidget *parent);
  QLineEdit *phoneField() const { return phone_; }
  QLineEdit *nameField() const { return name_; }
  QComboBox *roleChoice() const { return role_; }
  InviteMemberResult result() const;

  // Opens the dialog over `parent`; none when it was cancelled.
  static QCoro::Task<std::optional<InviteMemberResult>> ask(QWidget *parent);

 private:
  QLineEdit *phone_;
  QLineEdit *name_;
  QComboBox *role_;
};

// "Choose role": one row per offered role, `current` marked; a row closes it with its value.
class ChooseRoleDialog : public QDialog {
  Q_OBJECT
 public:
  ChooseRoleDialog(const QString &current, QWidget *parent);
  // Chooses `value` as a click on its row does.
  void choose(const QString &value);
  QString chosen() const { return chosen_; }

  // Opens the dialog over `parent`; none when it was closed without a choice.
  static QCoro::Task<std::optional<QString>> ask(QWidget *parent, QString current);

 private:
  QString chosen_;
};
