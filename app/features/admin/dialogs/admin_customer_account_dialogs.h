// The two changes an administrator makes to a customer account's company before the step-up
// verification: a time-limited grant of a catalogue plan, and company-wide advertising credit.
// Each gives its change on "Continue to verification" and none when dismissed; neither sends a
// request.
#pragma once

#include "core/net/json.h"
#include "features/admin/dialogs/admin_form_dialog.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;

struct AdminPlanGrantResult {
  qint64 planId = 0;
  qint64 durationValue = 0;
  QString durationUnit;
  QString reason;  // trimmed
};

struct AdminBalanceResult {
  qint64 amountCents = 0;
  QString reason;  // trimmed
};

// The frame both dialogs share, the console's form: the title, the account's name and company
// in bold, a grey note, then the fields, the reason and the row of "Cancel" and "Continue to
// verification". The latter follows `ready` at every keystroke and choice.
class AdminAccountChangeDialog : public AdminFormDialog {
  Q_OBJECT
 public:
  static constexpr int kMinimumReason = 10;

  QPlainTextEdit *reasonField() const { return reason_; }
  QPushButton *continueButton() const { return primaryButton(); }
  QString reason() const;

 protected:
  // `width` is the whole dialog's.
  AdminAccountChangeDialog(const QString &title, int width, const JsonObject &account, const QString &note,
                           QWidget *parent);
  // Adds the reason field and lays the dialog out; `ready` decides whether the change can go on.
  void finish(std::function<bool()> ready);

 private:
  QPlainTextEdit *reason_ = nullptr;
};

class AdminPlanGrantDialog : public AdminAccountChangeDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 480;

  // `plans` is never empty: the button that opens the dialog waits for a plan.
  AdminPlanGrantDialog(const JsonObject &account, const QList<JsonObject> &plans, QWidget *parent);

  qint64 planId() const;
  qint64 period() const;
  bool canContinue() const;
  AdminPlanGrantResult result() const;

  QComboBox *planBox() const { return plan_; }
  QLineEdit *periodField() const { return period_; }
  QComboBox *unitBox() const { return unit_; }

 private:
  QComboBox *plan_;
  QLineEdit *period_;
  QComboBox *unit_;
};

class AdminBalanceDialog : public AdminAccountChangeDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 460;

  explicit AdminBalanceDialog(const JsonObject &account, QWidget *parent);

  // The typed amount in cents: "," read as the decimal point, exact on the digits; 0 for
  // anything that is no plain decimal number.
  static qint64 amountCents(const QString &text);
  qint64 amountCents() const;
  bool canContinue() const;
  AdminBalanceResult result() const;

  QLineEdit *amountField() const { return amount_; }

 private:
  QLineEdit *amount_;
};

QCoro::Task<std::optional<AdminPlanGrantResult>> askAdminPlanGrant(QWidget *parent, JsonObject account,
                                                                   QList<JsonObject> plans);
QCoro::Task<std::optional<AdminBalanceResult>> askAdminBalance(QWidget *parent, JsonObject account);
