// The dialogs of the administrator's account actions: a reason prompt, the ban, the company's
// verification, the administrator role, the business type and logging in as the user. Each
// gives its input when confirmed and none when cancelled; none of them sends a request.
#pragma once

#include "core/records/account_records.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

struct AdminBanResult {
  int days = 7;
  QString reason;  // trimmed
};
struct AdminVerificationResult {
  QString level;
  QString status;
};
struct AdminRoleResult {
  QString role;
  QString reason;  // trimmed
};
struct AdminUserTypeResult {
  QString userType;
  QString reason;  // trimmed
};
struct AdminImpersonationResult {
  QString reason;  // trimmed
  QString code;    // trimmed
};

// One form of the console: a title, labelled fields, then Cancel and the main button. The main
// button is enabled while `ready` holds (asked again at every change of a text field), and
// closes the dialog only while `complete` holds.
class AdminFormDialog : public QDialog {
  Q_OBJECT
 public:
  // A choice's entries as (shown text, value).
  using Choices = QList<std::pair<QString, QString>>;

  AdminFormDialog(const QString &title, int width, const QString &primaryText, QWidget *parent);

  void addNote(const QString &text);
  // A start value that is none of the choices is added as one more entry, so that it is kept
  // unless the administrator picks another.
  QComboBox *addChoice(const QString &label, const Choices &choices, const QString &start);
  QPlainTextEdit *addText(const QString &label, int minLines, int maxLines);
  QLineEdit *addLine(const QString &label);
  // A field made by the caller, labelled (with a help text under it when given); the caller
  // calls updateReady when it changes.
  void addField(const QString &label, QWidget *field, const QString &help = {});
  void setReady(std::function<bool()> ready);
  void updateReady();
  void setComplete(std::function<bool()> complete);
  // Lays the dialog out once its fields are added.
  void finish();

  QPushButton *primaryButton() const { return primary_; }
  QPushButton *cancelButton() const { return cancel_; }

 private:
  int width_;
  QWidget *content_;
  QVBoxLayout *column_;
  QPushButton *primary_;
  QWidget *firstField_ = nullptr;
  QPushButton *cancel_ = nullptr;
  std::function<bool()> ready_;
  std::function<bool()> complete_;
};

// The reason prompt's title names the action; the field is labelled with the user's name. A
// blank reason counts as cancelled.
QCoro::Task<std::optional<QString>> askAdminReason(QWidget *parent, QString title, QString userName);
QCoro::Task<std::optional<AdminBanResult>> askBanUser(QWidget *parent);
QCoro::Task<std::optional<AdminVerificationResult>> askVerifyCompany(QWidget *parent, Company company);
QCoro::Task<std::optional<AdminRoleResult>> askAdminRole(QWidget *parent, UserProfile user);
QCoro::Task<std::optional<AdminUserTypeResult>> askUserType(QWidget *parent, UserProfile user);
QCoro::Task<std::optional<AdminImpersonationResult>> askImpersonation(QWidget *parent, UserProfile user);
