// The small window in which the user answers a chat notification when the desktop's
// notification server has no reply field of its own.
#pragma once

#include <QDialog>

class QLineEdit;

class ReplyDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ReplyDialog(const QString &title, QWidget *parent = nullptr);

 Q_SIGNALS:
  void replied(const QString &text);

 private:
  QLineEdit *field_;
};
