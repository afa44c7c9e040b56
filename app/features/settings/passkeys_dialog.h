// The account's passkeys: the list with a delete button on each, and "Create passkey", which
// names a new passkey and creates it on this computer through the platform authenticator. The
// list lives only in this dialog, which loads it again after every change. Both changes go
// through the kit's step: one at a time per passkey (and one creation), from the question that
// asks for it until the list holds the answer, and a reload after a failure.
#pragma once

#include "core/net/json.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <optional>

class AppState;
class BusySpinner;
class ButtonSpinner;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class RecordActions;

class PasskeysDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PasskeysDialog(AppState *state, QWidget *parent = nullptr);
  static QCoro::Task<> show(AppState *state, QWidget *parent);

  // The error text shown above the list, empty when there is none.
  QString errorText() const;
  bool loading() const { return loading_; }
  // A creation runs, from its name prompt on.
  bool creating() const;
  // What the body shows now: the progress circle, the empty state or the rows.
  enum class Body { Loading, Empty, List };
  Body body() const;
  // The passkey rows in the order shown.
  QList<QWidget *> rows() const;
  QAbstractButton *deleteButton(const QString &id) const;
  QPushButton *createButton() const { return create_; }
  QPushButton *closeButton() const { return close_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  // GET /passkeys into the list; throws its failure.
  QCoro::Task<> fetch();
  // As fetch, a failure shown as its own text.
  QCoro::Task<> load();
  // The two changes through the step, a failure shown as the error text.
  QCoro::Task<> create();
  QCoro::Task<> remove(QString id);
  QCoro::Task<> runCreate();
  QCoro::Task<> runDelete(QString id);
  void showBusy();
  void showList();
  QWidget *passkeyRow(const JsonObject &passkey);
  void setError(const QString &text);
  // Starts `task`; its failures end inside it, so only a bug reaches the log.
  void run(QCoro::Task<> task, const QString &what);

  QPointer<AppState> state_;
  QList<JsonObject> passkeys_;
  bool loading_ = true;
  RecordActions *changes_ = nullptr;
  QLabel *title_;
  QLabel *error_;
  QStackedWidget *stack_;
  QVBoxLayout *list_;
  QPushButton *close_;
  QPushButton *create_;
  ButtonSpinner *spinner_;
};

// "Name this passkey": one field prefilled with "My device", at most 120 characters with a
// counter. Answers the trimmed name, none when cancelled or blank.
class PasskeyNamePrompt : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxLength = 120;
  explicit PasskeyNamePrompt(QWidget *parent = nullptr);
  static QCoro::Task<std::optional<QString>> ask(QWidget *parent);

  QLineEdit *field() const { return field_; }
  QPushButton *continueButton() const { return continue_; }

 private:
  QLineEdit *field_;
  QLabel *counter_;
  QPushButton *continue_;
};
