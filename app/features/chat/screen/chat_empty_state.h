// The right pane of the chats screen while no conversation is open: a large chat icon, the
// program's name, a hint to pick a conversation and, near the bottom, the privacy notice.
#pragma once

#include <QWidget>

class QLabel;

class ChatEmptyState : public QWidget {
  Q_OBJECT
 public:
  explicit ChatEmptyState(QWidget *parent = nullptr);
  void retranslate();
  QString titleText() const;
  QString hintText() const;
  QString noticeText() const;

 protected:
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  QLabel *title_;
  QLabel *text_;
  QLabel *notice_;
};
