// The fresh verification a financial change of the console asks for: the administrator's
// authenticator code (offered only with two-step verification on) or a one-time code that the
// dialog asks the server to send by SMS. The dialog judges only the code's form; the server
// judges the code together with the change, whose body carries the result's entries.
#pragma once

#include "core/net/json.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <optional>

class ApiClient;
class ButtonSpinner;
class QComboBox;
class RecordActions;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;

struct AdminStepUpResult {
  QString method;  // "totp" or "sms"
  QString code;    // trimmed
  std::optional<QString> challengeId;

  // "verification_method", "verification_code" and, with a challenge, "otp_challenge_id", in
  // that order.
  JsonObject toJson() const;
};

class AdminStepUpDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 450;
  static inline const QString kTotp = QStringLiteral("totp");
  static inline const QString kSms = QStringLiteral("sms");

  // The SMS request goes through `api`; `twoFactorEnabled` offers the authenticator (and starts
  // with it).
  AdminStepUpDialog(QPointer<ApiClient> api, bool twoFactorEnabled, QWidget *parent);

  QString method() const;
  const std::optional<QString> &challengeId() const { return challengeId_; }
  bool isSending() const;
  bool canVerify() const;
  AdminStepUpResult result() const;

  // Asks the server for an SMS code; the answer replaces the held challenge. The send button runs
  // it through the kit's step (one code per press), which isSending() follows.
  QCoro::Task<> sendSms();

  QComboBox *methodBox() const { return method_; }
  QPushButton *sendButton() const { return send_; }
  QLabel *sentLine() const { return sent_; }
  QLineEdit *codeField() const { return code_; }
  QLabel *errorLine() const { return error_; }
  QPushButton *cancelButton() const { return cancel_; }
  QPushButton *verifyButton() const { return verify_; }

 public Q_SLOTS:
  // Nothing closes the dialog while a code is being sent.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  void setError(const std::optional<QString> &text);
  void refresh();

  QPointer<ApiClient> api_;
  QComboBox *method_;
  QPushButton *send_;
  ButtonSpinner *spinner_;
  QLabel *sent_;
  QLineEdit *code_;
  QGraphicsOpacityEffect *codeFade_ = nullptr;
  QLabel *error_;
  QPushButton *cancel_;
  QPushButton *verify_;
  std::optional<QString> challengeId_;
  std::optional<QString> maskedPhone_;
  std::optional<QString> deliveryChannel_;
  // One code per press, through the kit's step: a double-click sends one.
  RecordActions *sms_ = nullptr;
};

// Opens the step-up over `parent`: the result on "Verify and apply", none on "Cancel".
QCoro::Task<std::optional<AdminStepUpResult>> askAdminStepUp(QWidget *parent, bool twoFactorEnabled);
