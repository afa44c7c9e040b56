// The editor of the store-review sign-in account: whether it is enabled, the reviewer and the
// company the server makes for it, its login and password, and a note. It gives the account
// object to store when saved and checks nothing: the server decides what it accepts.
#pragma once

#include "core/net/json.h"
#include "shared/text_entry.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ToggleSwitch;

// "Transport company", "Freight forwarder", else "Company type not set".
QString reviewUserTypeLabel(const JsonValue &value);

class ReviewAccountDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 680;

  // `account` is the stored setting (an empty object when there is none). The password is never
  // read from it: the field starts empty at every opening.
  explicit ReviewAccountDialog(const JsonObject &account, QWidget *parent = nullptr);

  // The setting as the fields give it, every text trimmed; "password" only when one was typed.
  JsonObject account() const;
  QPushButton *saveButton() const { return save_; }

  // Opens the dialog over `context`; the account when saved, none when cancelled or dismissed.
  static QCoro::Task<std::optional<JsonObject>> ask(QWidget *context, JsonObject account);

 private:
  // What goes back for `key`: the stored account's own value while the control showing it was
  // left as it was put in, else `edited`.
  JsonValue kept(const char *key, bool unchanged, JsonValue edited) const;

  JsonObject stored_;
  ToggleSwitch *enabled_;
  bool storedEnabled_ = false;
  PlainField *name_;
  PlainField *companyName_;
  QComboBox *userType_;
  int storedType_ = -1;
  PlainField *phone_;
  PlainField *email_;
  PlainField *password_;
  PlainField *country_;
  PlainField *city_;
  PlainEditor *notes_;
  QPushButton *save_;
};
