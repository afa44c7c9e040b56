// The dialogs of two-step verification: the set-up (the code to scan, the secret, the setup
// link and the first code), the recovery codes, the management of an enabled verification and
// the prompt for a code. None of them keeps a secret or a code beyond its own life.
#pragma once

#include "features/settings/two_factor_client.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <optional>

class AppState;
class ButtonSpinner;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QrCodeView;

// Set-up: "Verify" sends the code, reloads the state and closes with the first recovery codes.
class TwoFactorSetupDialog : public QDialog {
  Q_OBJECT
 public:
  TwoFactorSetupDialog(AppState *state, two_factor::Setup setup, QWidget *parent = nullptr);

  // The recovery codes when the set-up was verified, none when it was cancelled.
  static QCoro::Task<std::optional<QStringList>> ask(AppState *state, two_factor::Setup setup, QWidget *parent);

  QrCodeView *qrCode() const { return qr_; }  // null without a setup link
  QLabel *secretLabel() const { return secret_; }
  QPushButton *copyLinkButton() const { return copyLink_; }
  QLineEdit *codeField() const { return code_; }
  QPushButton *verifyButton() const { return verify_; }
  bool verifying() const { return verifying_; }
  const QStringList &recoveryCodes() const { return codes_; }

  // Not while Verify runs (Escape, Cancel and the window's close alike).
  void reject() override;

 private:
  QCoro::Task<> runVerify();
  void setVerifying(bool verifying);

  QPointer<AppState> state_;
  two_factor::Setup setup_;
  QrCodeView *qr_ = nullptr;
  QLabel *secret_;
  QPushButton *copyLink_;
  QLineEdit *code_;
  QPushButton *cancel_ = nullptr;
  QPushButton *verify_;
  ButtonSpinner *spinner_;
  bool verifying_ = false;
  QStringList codes_;
};

// The recovery codes, one a line, with Copy; they exist only while it is open.
class RecoveryCodesDialog : public QDialog {
  Q_OBJECT
 public:
  explicit RecoveryCodesDialog(const QStringList &codes, QWidget *parent = nullptr);
  static QCoro::Task<> show(const QStringList &codes, QWidget *parent);

  QLabel *codesLabel() const { return codesLabel_; }
  QPushButton *copyButton() const { return copy_; }

 private:
  QStringList codes_;
  QLabel *codesLabel_;
  QPushButton *copy_;
};

// The management of an enabled two-step verification: new recovery codes or switch it off.
class TwoFactorManagementDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Choice { NewRecoveryCodes, Disable };
  explicit TwoFactorManagementDialog(QWidget *parent = nullptr);
  static QCoro::Task<std::optional<Choice>> ask(QWidget *parent);

  QAbstractButton *entry(Choice choice) const;
  static QString title(Choice choice);

 private:
  std::optional<Choice> chosen_;
  QAbstractButton *newCodes_;
  QAbstractButton *disable_;
};

// Asks for an authenticator or recovery code; the trimmed text, none when cancelled or blank.
class SecurityCodePrompt : public QDialog {
  Q_OBJECT
 public:
  explicit SecurityCodePrompt(const QString &title, QWidget *parent = nullptr);
  static QCoro::Task<std::optional<QString>> ask(const QString &title, QWidget *parent);

  QLineEdit *field() const { return field_; }

 private:
  QLineEdit *field_;
};
