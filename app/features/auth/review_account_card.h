// The password sign-in of the app-review account, which the server switches on in its public
// settings: who signs in, the password field and the button.
#pragma once

#include "core/net/json.h"

#include <QFrame>

class ButtonSpinner;
class QLabel;
class QLineEdit;
class QPushButton;
class ThemedIcon;

class ReviewAccountCard : public QFrame {
  Q_OBJECT
 public:
  explicit ReviewAccountCard(QWidget *parent = nullptr);

  // The setting is shown only when its "enabled" is the value true.
  static bool enabledBy(const JsonObject &setting);
  // The setting's "phone" when not empty, else its "email", else empty text.
  static QString identifierOf(const JsonObject &setting);

  void setSetting(const JsonObject &setting);
  void setBusy(bool busy);
  QString identifier() const { return identifier_; }
  QLineEdit *passwordField() const { return password_; }
  QPushButton *signInButton() const { return signIn_; }
  QString reviewerText() const;

 Q_SIGNALS:
  // The button, or the Enter key in the field while nothing runs.
  void signInRequested();

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void setSignInIcon();

  QString identifier_;
  bool busy_ = false;
  ThemedIcon *shield_;
  QLabel *title_;
  QLabel *reviewer_;
  QLineEdit *password_;
  QPushButton *signIn_;
  ButtonSpinner *spinner_;
};
