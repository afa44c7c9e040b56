// The screen a user passes before anything else when an administrator has recovered the
// account: a new password, twice, or sign-out. Saving it opens the signed-in program.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppState;
class ButtonSpinner;
class QLabel;
class QLineEdit;
class QPushButton;
class ThemedIcon;

class ForcedPasswordResetScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ForcedPasswordResetScreen(AppState *state, QWidget *parent = nullptr);

  QLineEdit *newPasswordField() const { return password_; }
  QLineEdit *confirmationField() const { return confirmation_; }
  QPushButton *saveButton() const { return save_; }
  QPushButton *logOutButton() const { return logOut_; }
  QLabel *errorLabel() const { return error_; }
  bool saving() const { return saving_; }

 protected:
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  QCoro::Task<> save();
  void showState();
  void retranslate();
  void setSaveIcon();

  QPointer<AppState> state_;
  bool saving_ = false;
  std::optional<QString> errorText_;
  QLabel *brandSubtitle_;
  ThemedIcon *icon_;
  QLabel *title_;
  QLabel *help_;
  QLabel *passwordLabel_;
  QLineEdit *password_;
  QLabel *confirmationLabel_;
  QLineEdit *confirmation_;
  QLabel *error_;
  QPushButton *save_;
  ButtonSpinner *spinner_;
  QPushButton *logOut_;
};
