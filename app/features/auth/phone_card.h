// The phone card of the sign-in screen: sign-in with a one-time code sent to the phone (with
// the review account's password sign-in and the passkey button below), or, on its second tab,
// registration of a new company account with such a code. The country fields in front of the
// phone fields are filled by the screen, which owns the country list.
#pragma once

#include "shared/fixed_width_card.h"

#include <QFrame>
#include <QJsonObject>
#include <QPointer>
#include <functional>

class AppState;
class ButtonSpinner;
class CountrySearchField;
class OtpSecurityCheckCard;
class PhoneSignInFlow;
class QLabel;
class QLineEdit;
class QPushButton;
class ReviewAccountCard;
class SegmentedSelector;

class PhoneCard : public FixedWidthCard {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 460;
  // The values the registration sends for the two kinds of company.
  static constexpr const char *kTransportCompany = "transport_company";
  static constexpr const char *kFreightForwarder = "freight_forwarder";

  // `backButton`, when given, heads the card. The texts come from the language of `parent`.
  PhoneCard(AppState *state, QWidget *backButton, QWidget *parent = nullptr);

  PhoneSignInFlow *flow() const { return flow_; }
  bool registrationMode() const;
  void setRegistrationMode(bool registration);
  // Starts the code step over and empties the code fields.
  void resetOtpStep();
  // The company's country that the registration sends: the selected country's name.
  void setCountryNameSource(std::function<QString()> source) { countryName_ = std::move(source); }

  QLineEdit *loginPhoneField() const { return loginPhone_; }
  QLineEdit *registrationPhoneField() const { return registrationPhone_; }
  // The phone field of the form shown.
  QLineEdit *currentPhoneField() const;
  CountrySearchField *loginCountryField() const { return loginCountry_; }
  CountrySearchField *registrationCountryField() const { return registrationCountry_; }
  QLineEdit *codeField() const { return code_; }
  QLineEdit *twoFactorField() const { return twoFactor_; }
  QLineEdit *fullNameField() const { return fullName_; }
  QLineEdit *companyNameField() const { return companyName_; }
  QLineEdit *cityField() const { return city_; }
  SegmentedSelector *modeSelector() const { return modeSelector_; }
  SegmentedSelector *userTypeSelector() const { return userType_; }
  QPushButton *mainButton() const { return main_; }
  QPushButton *resendButton() const { return resend_; }
  QPushButton *useDifferentNumberButton() const { return differentNumber_; }
  QPushButton *passkeyButton() const { return passkey_; }
  QPushButton *qrButton() const { return qrButton_; }
  QLabel *messageLabel() const { return message_; }
  QLabel *deliveryNoticeLabel() const { return notice_; }
  OtpSecurityCheckCard *securityCheckCard() const { return securityCheck_; }
  ReviewAccountCard *reviewCard() const { return review_; }
  // The registration's members as the form holds them.
  QJsonObject registrationFields() const;

 Q_SIGNALS:
  void qrRequested();
  // A country field was pressed; the picker fills the given phone field.
  void countryPickerRequested(QLineEdit *phoneField);

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QWidget *buildSignInFields();
  QWidget *buildRegistrationFields();
  QWidget *buildCodeFields();
  QLineEdit *addField(QLayout *layout, QLabel *&label);
  void refresh();
  void retranslate();
  void setMainIcon();
  void runMain();
  void differentNumber();

  QPointer<AppState> state_;
  PhoneSignInFlow *flow_;
  std::function<QString()> countryName_;

  QLabel *brandName_ = nullptr;
  QLabel *brandSubtitle_ = nullptr;
  QPushButton *qrButton_ = nullptr;
  SegmentedSelector *modeSelector_ = nullptr;
  // Sign-in.
  QWidget *signInFields_ = nullptr;
  CountrySearchField *loginCountry_ = nullptr;
  QLabel *loginPhoneLabel_ = nullptr;
  QLineEdit *loginPhone_ = nullptr;
  // Registration.
  QWidget *registrationFields_ = nullptr;
  QLabel *fullNameLabel_ = nullptr;
  QLineEdit *fullName_ = nullptr;
  QLabel *companyNameLabel_ = nullptr;
  QLineEdit *companyName_ = nullptr;
  SegmentedSelector *userType_ = nullptr;
  CountrySearchField *registrationCountry_ = nullptr;
  QLabel *registrationPhoneLabel_ = nullptr;
  QLineEdit *registrationPhone_ = nullptr;
  QLabel *cityLabel_ = nullptr;
  QLineEdit *city_ = nullptr;
  // The code step.
  QWidget *codeFields_ = nullptr;
  QLabel *codeLabel_ = nullptr;
  QLineEdit *code_ = nullptr;
  bool codeStepShown_ = false;
  QLabel *notice_ = nullptr;
  QPushButton *differentNumber_ = nullptr;
  QPushButton *resend_ = nullptr;
  QWidget *twoFactorFields_ = nullptr;
  QLabel *twoFactorLabel_ = nullptr;
  QLineEdit *twoFactor_ = nullptr;
  bool twoFactorStepShown_ = false;
  ReviewAccountCard *review_ = nullptr;
  // Outcome and actions.
  QLabel *message_ = nullptr;
  OtpSecurityCheckCard *securityCheck_ = nullptr;
  QPushButton *main_ = nullptr;
  ButtonSpinner *mainSpinner_ = nullptr;
  QPushButton *passkey_ = nullptr;
};
