// The dialogs of the companies page: the company's verification, the simple choosers of a
// member's action and role, and the reason prompt. None of them sends a request.
#pragma once

#include "core/net/json.h"
#include "features/admin/dialogs/admin_form_dialog.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QStringList>
#include <optional>

class QComboBox;
class QPlainTextEdit;
class QWidget;

// The company verification levels and statuses, in the order the choices offer them.
const QStringList &companyVerificationLevels();
const QStringList &companyVerificationStatuses();

struct CompanyVerificationResult {
  QString verificationLevel;
  QString verificationStatus;
  QString reason;  // trimmed, possibly empty
  bool operator==(const CompanyVerificationResult &) const = default;
};

// The level and status of a company record, with the rejection reason while "rejected". Save
// waits for a reason of five characters there; a reason typed before leaving "rejected" is kept.
class CompanyVerificationDialog : public AdminFormDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 450;
  static constexpr int kMinimumReason = 5;

  CompanyVerificationDialog(const JsonObject &company, QWidget *parent);

  CompanyVerificationResult result() const;
  QComboBox *levelBox() const { return level_; }
  QComboBox *statusBox() const { return status_; }
  QPlainTextEdit *reasonField() const { return reason_; }
  bool reasonShown() const;

 private:
  bool ready() const;
  void followStatus();

  QComboBox *level_;
  QComboBox *status_;
  QPlainTextEdit *reason_;
  QWidget *reasonRow_;
};

QCoro::Task<std::optional<CompanyVerificationResult>> askCompanyVerification(QWidget *parent, JsonObject company);

// A simple dialog: a title over a column of options; choosing one closes it with the option's
// key. Dismissing it gives none.
class AdminOptionDialog : public QDialog {
  Q_OBJECT
 public:
  struct Option {
    QString key;
    QString label;
    QString icon;
    bool enabled = true;
  };

  AdminOptionDialog(const QString &title, const QList<Option> &options, QWidget *parent);
  const QString &chosen() const { return chosen_; }

 private:
  QString chosen_;
};

QCoro::Task<std::optional<QString>> askAdminOption(QWidget *parent, QString title,
                                                   QList<AdminOptionDialog::Option> options);

// A dialog of one text field: its trimmed text on the primary button (empty when left blank),
// none when cancelled.
struct AdminTextPrompt {
  QString title;
  QString label;
  QString primary;
  int minLines = 3;
  int maxLines = 3;
  QString name;  // the dialog's object name
};
QCoro::Task<std::optional<QString>> askAdminText(QWidget *parent, AdminTextPrompt prompt);

// The reason prompt of a member action: the trimmed text on Continue (empty when left blank),
// none when cancelled.
QCoro::Task<std::optional<QString>> askMemberReason(QWidget *parent, QString question);
