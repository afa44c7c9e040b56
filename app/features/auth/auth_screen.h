// The sign-in screen the root shows while nobody is signed in. It opens on the QR sign-in,
// where a phone that is signed in scans the code shown here; the phone card signs in with the
// phone number, in front of which the country field follows the number typed.
#pragma once

#include "features/auth/dial_country.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class CountrySearchField;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QrCodeView;
class QrLoginSession;
class QrStatusLine;

class AuthScreen : public QWidget {
  Q_OBJECT
 public:
  // With `onBack`, each card begins with a "Back to overview" button that runs it.
  explicit AuthScreen(AppState *state, std::function<void()> onBack = {}, QWidget *parent = nullptr);
  ~AuthScreen() override;

  bool phoneMode() const { return phoneMode_; }
  QrLoginSession *qrSession() const { return session_; }
  QrCodeView *qrCodeView() const { return qrView_; }

  const QList<DialCountry> &countries() const { return countries_; }
  const std::optional<DialCountry> &selectedCountry() const { return selected_; }
  // The selected country's name, sent as the company's country when registering.
  const QString &countryName() const { return countryName_; }
  QLineEdit *loginPhoneField() const { return loginPhone_; }
  QLineEdit *registrationPhoneField() const { return registrationPhone_; }
  CountrySearchField *loginCountryField() const { return loginCountry_; }

  void showPhoneMode();
  void showQrMode();
  // Selects `country` for the phone `field`, as choosing it in the picker does.
  void selectCountry(const DialCountry &country, QLineEdit *field);

 protected:
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  QWidget *buildQrCard();
  QWidget *buildPhoneCard();
  QWidget *backButton();
  void retranslate();
  void restyle();
  void showQrState();
  void showCountryState();

  QCoro::Task<> loadCountries();
  void applyCountryFallback();
  void applyDialCode(QLineEdit *field, const std::optional<DialCountry> &next,
                     const std::optional<DialCountry> &previous);
  void setPhoneText(QLineEdit *field, const QString &text);
  void syncCountryFromPhone(QLineEdit *field);
  void openCountryPicker(QLineEdit *field);

  QPointer<AppState> state_;
  std::function<void()> onBack_;
  QrLoginSession *session_;
  bool phoneMode_ = false;
  bool registrationMode_ = false;

  QList<DialCountry> countries_;
  std::optional<DialCountry> selected_;
  QString countryName_;
  bool writingPhone_ = false;

  QWidget *qrCard_ = nullptr;
  QWidget *phoneCard_ = nullptr;
  // QR card.
  QLabel *wideBrandName_ = nullptr;
  QLabel *qrTitle_ = nullptr;
  QList<QLabel *> stepTexts_;
  QrStatusLine *statusLine_ = nullptr;
  QCheckBox *remember_ = nullptr;
  QPushButton *phoneButton_ = nullptr;
  QrCodeView *qrView_ = nullptr;
  QLabel *privacyNote_ = nullptr;
  // Phone card.
  QLabel *brandName_ = nullptr;
  QLabel *brandSubtitle_ = nullptr;
  QPushButton *qrButton_ = nullptr;
  CountrySearchField *loginCountry_ = nullptr;
  QLabel *loginPhoneLabel_ = nullptr;
  QLineEdit *loginPhone_ = nullptr;
  // The registration form's phone; its form arrives with the registration. Both phone fields
  // share the one selected country.
  QLineEdit *registrationPhone_ = nullptr;
  QList<QPushButton *> backButtons_;
};
