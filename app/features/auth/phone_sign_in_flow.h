// The one-time-code step behind the phone card of the sign-in screen: asking for a code (with
// the server's waiting time and its risk check), verifying it (with the authenticator code
// when the account asks for one), creating an account with it, and the card's other sign-ins
// (review account, passkey), which share its message line. Lives as long as the card; an
// answer that arrives after it is gone changes nothing.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class AppState;
class ApiException;
class QTimer;
class QWidget;
class UrlLauncher;

class PhoneSignInFlow : public QObject {
  Q_OBJECT
 public:
  // How often the waiting labels count down and the risk check is asked about; tests shorten
  // them, and move the clock the countdown reads.
  static std::chrono::milliseconds cooldownTick;
  static std::chrono::milliseconds riskPollInterval;
  static std::function<QDateTime()> clock;

  static constexpr int kMaxCooldownSeconds = 99999;
  static constexpr int kCodeLength = 6;

  // `context` is the card: its language gives the texts of the messages.
  PhoneSignInFlow(AppState *state, QWidget *context);
  ~PhoneSignInFlow() override;

  // The browser that opens the risk check's page; the desktop's when none is set. Not owned.
  void setUrlLauncher(UrlLauncher *launcher) { launcher_ = launcher; }
  // The phone number of the form shown, as typed; read when a passed risk check asks again.
  void setPhoneSource(std::function<QString()> phone) { phone_ = std::move(phone); }

  bool registration() const { return registration_; }
  bool codeRequested() const { return codeRequested_; }
  bool twoFactorRequired() const { return twoFactorRequired_; }
  const std::optional<QString> &message() const { return message_; }
  const std::optional<QString> &deliveryNotice() const { return deliveryNotice_; }
  const std::optional<QDateTime> &resendTime() const { return resendTime_; }
  const std::optional<QString> &riskChallengeId() const { return riskChallengeId_; }
  bool securityCheckOpened() const { return securityCheckOpened_; }
  // Whole seconds until another code may be asked for, 0..99999.
  int cooldownSeconds() const;
  bool riskCheckVisible() const;
  bool busy() const;
  // The card's main button: verifies once a code was sent, else asks for one when allowed.
  bool mainActionEnabled() const;
  bool cooldownRunning() const;
  bool riskPolling() const;

  // Switches between sign-in and registration; either way the code step starts over.
  void setRegistration(bool registration);
  // Back to "no code yet": code, authenticator and risk state, waiting time and message.
  void resetOtpStep();
  // Sign-in's "Use a different number": the number may be edited again; a running waiting time
  // stays.
  void useDifferentNumber();

  // The main button. Sign-in: asks for a code, then verifies `code` (and `twoFactorCode`).
  QCoro::Task<> signIn(QString code, QString twoFactorCode);
  // Registration: asks for a code, then creates the account from `fields` (the form's members).
  QCoro::Task<> createAccount(QJsonObject fields);
  // "Resend code": asks for a new code for the number shown.
  QCoro::Task<> resendCode();
  // The risk check's "Open": the page in the browser, then a poll until the server has seen it
  // passed.
  QCoro::Task<> openSecurityCheck();
  QCoro::Task<> signInWithReviewAccount(QString identifier, QString password);
  QCoro::Task<> signInWithPasskey();

 Q_SIGNALS:
  void changed();
  // The server sent the code itself (a test server): the card puts it into its code field.
  void codeFilled(const QString &code);

 private:
  QCoro::Task<> requestCode(std::optional<QString> riskChallengeId = std::nullopt);
  void applyRefusal(const ApiException &error);
  void startCooldownTimer();
  void startRiskPolling(QString id);
  QCoro::Task<> pollRiskChallenge(QString id);
  void setMessage(std::optional<QString> message);
  QString currentPhone() const;

  QPointer<AppState> state_;
  QPointer<QWidget> context_;
  UrlLauncher *launcher_ = nullptr;
  std::function<QString()> phone_;
  QTimer *cooldownTimer_;
  QTimer *riskTimer_;

  bool registration_ = false;
  bool codeRequested_ = false;
  bool twoFactorRequired_ = false;
  std::optional<QString> message_;
  std::optional<QDateTime> resendTime_;
  std::optional<QString> riskChallengeId_;
  std::optional<QString> riskPageUrl_;
  bool securityCheckOpened_ = false;
  std::optional<QString> deliveryNotice_;
};
