// One form of the console: a title, labelled fields, then Cancel and the main button. The main
// button is enabled while `ready` holds (asked again at every change of a text field), and
// closes the dialog only while `complete` holds.
#pragma once

#include "shared/dialog_kind.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <utility>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class AdminFormDialog : public QDialog {
  Q_OBJECT
 public:
  // A choice's entries as (shown text, value).
  using Choices = QList<std::pair<QString, QString>>;

  // `width` is the fields' width; the dialog adds its margins and the scroll bar's room. A form
  // that edits a stored record gives its own kind.
  AdminFormDialog(const QString &title, int width, const QString &primaryText, QWidget *parent,
                  DialogKind kind = DialogKind::ConsoleForm);

  void addNote(const QString &text);
  // A start value that is none of the choices is added as one more entry, so that it is kept
  // unless the administrator picks another.
  QComboBox *addChoice(const QString &label, const Choices &choices, const QString &start);
  // A text field of `minLines` to `maxLines` lines, with `help` under it when given.
  QPlainTextEdit *addText(const QString &label, int minLines, int maxLines, const QString &help = {});
  QLineEdit *addLine(const QString &label);
  // A field made by the caller, labelled (with a help text under it when given); the caller
  // calls updateReady when it changes.
  void addField(const QString &label, QWidget *field, const QString &help = {});
  void setReady(std::function<bool()> ready);
  void updateReady();
  void setComplete(std::function<bool()> complete);
  // Lays the dialog out once its fields are added.
  void finish();

  QPushButton *primaryButton() const { return primary_; }
  QPushButton *cancelButton() const { return cancel_; }

 protected:
  // The column under the title, for a form that shows more than notes and labelled fields.
  QVBoxLayout *column() const { return column_; }

 private:
  int width_;
  DialogKind kind_;
  QWidget *content_;
  QVBoxLayout *column_;
  QPushButton *primary_;
  QWidget *firstField_ = nullptr;
  QPushButton *cancel_ = nullptr;
  std::function<bool()> ready_;
  std::function<bool()> complete_;
};
