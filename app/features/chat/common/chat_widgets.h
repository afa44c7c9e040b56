// Small views of the chat screen: the icon button that follows the theme, the participant's
// round avatar, the conversation's context strip and the pinned-message bar.
#pragma once

#include "core/records/chat_records.h"

#include <QToolButton>
#include <QWidget>
#include <functional>

class CachedProfilePicture;
class ElidedText;
class QLabel;

// A flat icon button whose icon takes the ink of the theme in effect; its tooltip is its
// accessible name.
class ChatIconButton : public QToolButton {
  Q_OBJECT
 public:
  explicit ChatIconButton(const QString &icon, QWidget *parent = nullptr);
  void setLabel(const QString &label);
};

// The round avatar of a chat participant: the company's picture, else the initials of its
// avatar label on a filled circle.
class ChatParticipantAvatar : public QWidget {
  Q_OBJECT
 public:
  explicit ChatParticipantAvatar(int radius, QWidget *parent = nullptr);
  void setParticipant(const UserProfile &participant);
  QString initialsText() const;
  // The open chat's avatar: deep green behind white initials.
  void setHighlighted(bool highlighted);

 private:
  class Initials;
  Initials *initials_;
  CachedProfilePicture *picture_;
};

// The strip under the conversation header: the place icon with the context label; below it who
// is typing, else who started the conversation.
class ChatContextStrip : public QWidget {
  Q_OBJECT
 public:
  explicit ChatContextStrip(QWidget *parent = nullptr);
  // `typing` is the typing text, empty when nobody types; `started` the starter line.
  void setTexts(const QString &context, const QString &typing, const QString &started);
  QString contextText() const;
  QString secondLine() const;
  bool showsTyping() const { return typing_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QLabel *icon_;
  ElidedText *context_;
  ElidedText *line_;
  bool typing_ = false;
};

// The bar of the locally pinned message: pin icon, one-line preview and the unpin button.
class PinnedMessageBar : public QWidget {
  Q_OBJECT
 public:
  explicit PinnedMessageBar(std::function<void()> onUnpin, QWidget *parent = nullptr);
  void setMessage(const ChatMessage &message);
  QString previewText() const;
  ChatIconButton *unpinButton() const { return unpin_; }
  void retranslate();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QLabel *icon_;
  ElidedText *preview_;
  ChatIconButton *unpin_;
};
