// The private note of a message: a small modal dialog with one field of up to four lines.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class QPlainTextEdit;
class QPushButton;

class ChatNoteDialog : public QDialog {
  Q_OBJECT
 public:
  ChatNoteDialog(const QString &note, QWidget *parent);
  QPlainTextEdit *field() const { return field_; }
  QPushButton *saveButton() const { return save_; }
  QPushButton *cancelButton() const { return cancel_; }

  // The trimmed text on Save; none on Cancel, Escape, closing or the parent's removal.
  static QCoro::Task<std::optional<QString>> ask(QWidget *parent, QString note);

 private:
  QPlainTextEdit *field_;
  QPushButton *cancel_;
  QPushButton *save_;
};
