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

namespace confirm_detail {
// Carries the answer, also when the dialog goes away with its parent before it finished.
class Answer : public QObject {
  Q_OBJECT
 public:
  // Only the first answer counts: closing the dialog sends one, and its removal another.
  void send(bool yes) {
    if (sent_) return;
    sent_ = true;
    Q_EMIT answered(yes);
  }

 Q_SIGNALS:
  void answered(bool yes);

 private:
  bool sent_ = false;
};
}  // namespace confirm_detail

// Opens the dialog modally over `parent` and answers true only for the confirm button;
// cancelling, closing, Escape and the parent's removal all answer false.
QCoro::Task<bool> confirmAction(QWidget *parent, QString title, QString text, QString confirmLabel,
                                QString cancelLabel);
