// The photo of a chat attachment, shared by the album tiles and the album gallery: it starts
// from the bytes the attachment cache already holds, else loads them (the upload's own bytes,
// the cache or a download), and decodes them off the UI thread.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/media/message_picture.h"

#include <QWidget>

class ApiClient;
class QPainter;

// The picture of one message, loaded once and announced when it changes.
class ChatPhoto : public MessagePicture {
  Q_OBJECT
 public:
  ChatPhoto(ApiClient *api, ChatMessage message, QObject *parent = nullptr);

  const ChatMessage &message() const { return message_; }

  // Paints the photo into `box`: cover crops to fill it, otherwise it fits inside. A dark box
  // with a small ring while loading, with a broken-picture mark when the photo failed.
  void paint(QPainter &painter, const QRectF &box, bool cover, qreal devicePixelRatio) const;

 private:
  ChatMessage message_;
};

// The photo as a widget of its own (the gallery's cards).
class ChatMessageImage : public QWidget {
  Q_OBJECT
 public:
  ChatMessageImage(ApiClient *api, const ChatMessage &message, bool cover, QWidget *parent = nullptr);
  ChatPhoto *photo() const { return photo_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  ChatPhoto *photo_;
  bool cover_;
};
