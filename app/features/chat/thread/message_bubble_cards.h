// The cards inside a message bubble: the link preview (picture, site, title, description) and
// the shared location (map picture or the drawn map, label, address), and the opening of their
// addresses outside the program.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/media/message_picture.h"
#include "features/chat/thread/chat_bubble_style.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTextLayout>
#include <QUrl>
#include <memory>

class ApiClient;
class QPainter;
class UrlLauncher;

// Opens an http or https address in the desktop's browser; any other address, one that does
// not parse, or one the desktop refuses gives the message bar "Unable to open this link." over
// `context`'s window while it is still shown. `launcher` null: the platform's.
QCoro::Task<> openExternalUrl(QPointer<QWidget> context, QString url, UrlLauncher *launcher = nullptr);

// The map search of a place on `host`: "https://<host>/maps/search/?api=1&query=<lat>,<lon>",
// each number in its shortest exact form.
QUrl mapSearchUrl(const QString &host, double latitude, double longitude);
// The same on the host of the build's settings.
QUrl mapSearchUrl(const ChatLocation &location);

// A link or map picture of a message.
class CardPicture : public MessagePicture {
  Q_OBJECT
 public:
  // `kind` is "link" or "map".
  CardPicture(ApiClient *api, QString kind, qint64 messageId, QString url, QObject *parent = nullptr);
  QString url() const { return url_; }

 private:
  QString url_;
};

// Lines of text laid out once for a width, at most `maxLines` of them, the last elided.
class CardText {
 public:
  void layout(const QString &text, const QFont &font, qreal width, int maxLines);
  qreal height() const { return height_; }
  qreal naturalWidth() const { return naturalWidth_; }
  void paint(QPainter &painter, QPointF at, const QColor &color) const;

 private:
  QFont font_;
  QStringList lines_;
  qreal lineHeight_ = 0;
  qreal height_ = 0;
  qreal naturalWidth_ = 0;
};

class LinkPreviewCard {
 public:
  static constexpr int kImageHeight = 132;
  LinkPreviewCard(ApiClient *api, const ChatMessage &message, QObject *pictureParent);
  const ChatLinkPreview &preview() const { return preview_; }
  // New texts of the same preview; the picture stays.
  void setPreview(ChatLinkPreview preview) { preview_ = std::move(preview); }
  CardPicture *picture() const { return picture_; }
  QString titleText() const;
  // The width the texts would like, for a bubble that fits its content.
  qreal naturalWidth(const BubbleStyle &style) const;
  int layout(int width, const BubbleStyle &style);
  void paint(QPainter &painter, QPointF origin, const BubbleStyle &style) const;
  // Scales an arrived picture to the card (after its load, never while painting).
  void preparePicture(qreal devicePixelRatio);

 private:
  QPixmap shown_;
  ChatLinkPreview preview_;
  CardPicture *picture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  CardText site_, title_, description_;
};

class LocationPreviewCard {
 public:
  static constexpr int kMapHeight = 145;
  LocationPreviewCard(ApiClient *api, const ChatMessage &message, QObject *pictureParent);
  const ChatLocation &location() const { return location_; }
  void setLocation(ChatLocation location) { location_ = std::move(location); }
  CardPicture *picture() const { return picture_; }
  QString labelText() const;
  QString addressText() const { return location_.address.trimmed(); }
  qreal naturalWidth(const BubbleStyle &style) const;
  int layout(int width, const BubbleStyle &style);
  void paint(QPainter &painter, QPointF origin, const BubbleStyle &style) const;
  void preparePicture(qreal devicePixelRatio);

 private:
  QPixmap shown_;
  ChatLocation location_;
  CardPicture *picture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  CardText label_, address_;
};
