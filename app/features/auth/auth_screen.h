// The sign-in screen the root shows while nobody is signed in. It opens on the QR sign-in,
// where a phone that is signed in scans the code shown here; the phone card signs in with a
// code sent to the phone (or registers a new account with one), and its country fields follow
// the number typed.
#pragma once

#include "features/auth/dial_country.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class CountrySearchField;
class QCheckBox;
class QVBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QrCodeView;
class QrLoginSession;
class PhoneCard;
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
  // Built on first use: the QR card is what shows first, and most never switch.
  PhoneCard *phoneCard();
  QLineEdit *loginPhoneField();
  QLineEdit *registrationPhoneField();
  CountrySearchField *loginCountryField();

  void showPhoneMode();
  void showQrMode();
  // Selects `country` for the phone `field`, as choosing it in the picker does.
  void selectCountry(const DialCountry &country, QLineEdit *field);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QWidget *buildQrCard();
  QWidget *backButton();
  void showQrState();
  void showCountryState();

  QCoro::Task<> loadCountries();
  void applyCountryFallback();
  void applyDialCode(QLineEdit *field, const std::optional<DialCountry> &next,
                     const std::optional<DialCountry> &previous);
  // Both numbers take the selected country's code where they are empty or still hold
  // `previous`'s; the country fields show the selection. Only once the phone card is built.
  void startNumbers(const std::optional<DialCountry> &previous);
  void setPhoneText(QLineEdit *field, const QString &text);
  void syncCountryFromPhone(QLineEdit *field);
  // A whole number typed or pasted after the dial code the field starts with replaces it.
  void replaceDialCodeByNumber(QLineEdit *field);
  void openCountryPicker(QLineEdit *field);
  QCoro::Task<> pickCountry(QLineEdit *field);

  QPointer<AppState> state_;
  std::function<void()> onBack_;
  QrLoginSession *session_;
  bool phoneMode_ = false;

  QList<DialCountry> countries_;
  std::optional<DialCountry> selected_;
  QString countryName_;
  bool writingPhone_ = false;

  QWidget *qrCard_ = nullptr;
  PhoneCard *phoneCard_ = nullptr;
  QVBoxLayout *centre_ = nullptr;
  // QR card.
  QLabel *wideBrandName_ = nullptr;
  QLabel *qrTitle_ = nullptr;
  QList<QLabel *> stepTexts_;
  QrStatusLine *statusLine_ = nullptr;
  QCheckBox *remember_ = nullptr;
  QPushButton *phoneButton_ = nullptr;
  QrCodeView *qrView_ = nullptr;
  QLabel *privacyNote_ = nullptr;
  // Both phone fields of the phone card share the one selected country.
  QLineEdit *loginPhone_ = nullptr;
  QLineEdit *registrationPhone_ = nullptr;
  QList<QPushButton *> backButtons_;
};
