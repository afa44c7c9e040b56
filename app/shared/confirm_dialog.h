// The yes/no confirmation every screen uses before something that cannot be undone.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

class QPushButton;

class ConfirmDialog : public QDialog {
  Q_OBJECT
 public:
  ConfirmDialog(const QString &title, const QString &text, const QString &confirmLabel, const QString &cancelLabel,
                QWidget *parent);
  QPushButton *confirmButton() const { return confirm_; }
  QPushButton *cancelButton() const { return cancel_; }

 private:
  QPushButton *confirm_;
  QPushButton *cancel_;
};

// Opens the dialog modally over `parent` and answers true only for the confirm button;
// cancelling, closing, Escape and the parent's removal all answer false.
QCoro::Task<bool> confirmAction(QWidget *parent, QString title, QString text, QString confirmLabel,
                                QString cancelLabel);
