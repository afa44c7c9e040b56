// The account pane's own dialogs: the password change and the list of signed-in devices.
#pragma once

#include "core/records/account_records.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <optional>

class AppState;
class QAbstractButton;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RecordActions;

// "Update password": three obscured fields; no rule on their content.
class PasswordDialog : public QDialog {
  Q_OBJECT
 public:
  struct Answer {
    QString current;
    QString next;
    QString confirmation;
  };
  explicit PasswordDialog(QWidget *parent = nullptr);
  static QCoro::Task<std::optional<Answer>> ask(QWidget *parent);

  QLineEdit *currentField() const { return current_; }
  QLineEdit *newField() const { return next_; }
  QLineEdit *confirmField() const { return confirm_; }
  QPushButton *updateButton() const { return update_; }

 private:
  QLineEdit *current_;
  QLineEdit *next_;
  QLineEdit *confirm_;
  QPushButton *update_;
};

// "Where you're logged in": the state's device sessions, following every reload, with a
// log-out button on each other device and one for all of them. Each log-out goes through the
// kit's step: one request per device, its button off until the list has been loaded again.
class SessionsDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SessionsDialog(AppState *state, QWidget *parent = nullptr);
  static QCoro::Task<> show(AppState *state, QWidget *parent);

  // The session rows in the order shown.
  QList<QWidget *> rows() const;
  // The log-out button of the session `id`, or null (the current session has none).
  QAbstractButton *revokeButton(const QString &id) const;
  QPushButton *revokeOthersButton() const { return revokeOthers_; }

 private:
  void sync();
  QWidget *sessionRow(const DeviceSession &session);
  void run(QCoro::Task<> task, const QString &what);
  // Logs out the device of session `id`, or every other one (RecordActions::kWholeList).
  void revoke(const QString &id);
  void showBusy();

  QPointer<AppState> state_;
  QList<DeviceSession> shown_;
  QVBoxLayout *list_;
  QPushButton *revokeOthers_;
  RecordActions *changes_ = nullptr;
};
