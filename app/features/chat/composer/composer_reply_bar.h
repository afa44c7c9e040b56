// The bar above the composer's field while a message is being answered: an accent line, the
// sender's name, a one-line preview of the message and the button that cancels the reply.
#pragma once

#include "core/records/chat_records.h"

#include <QWidget>
#include <functional>

class ChatIconButton;
class ElidedText;

class ComposerReplyBar : public QWidget {
  Q_OBJECT
 public:
  explicit ComposerReplyBar(std::function<void()> onCancel, QWidget *parent = nullptr);
  void setMessage(const ChatMessage &message);
  QString senderText() const;
  QString previewText() const;
  ChatIconButton *cancelButton() const { return cancel_; }
  void retranslate();

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  ElidedText *sender_;
  ElidedText *preview_;
  ChatIconButton *cancel_;
};
