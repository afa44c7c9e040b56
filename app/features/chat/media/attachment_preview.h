// The attachment part of a message bubble: what kind of file the message carries, a picture of
// it where one can be made (the photo, the first page of a PDF, a play sign for a video), its
// name, size and kind, the ring of an upload in progress, and the opening in the file viewer.
// It is painted by the bubble; it loads the file's bytes at most once and hands that same load
// to the viewer.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/thread/chat_bubble_style.h"
#include "shared/app_file_viewer.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <memory>

class ApiClient;
class AppLocalizations;
class QPainter;

namespace attachment_preview {

// Media type and name compared in lower case; an absent value counts as empty.
bool isImage(const ChatMessage &message);
bool isPdf(const ChatMessage &message);
bool isVideo(const ChatMessage &message);
bool hasVisualPreview(const ChatMessage &message);

// "1023 B", "1.5 KB", "5.0 MB".
QString formatBytes(qint64 byteCount);
// The icon (a name under ":/icons/") of the message's file; the media type as written.
QString attachmentIcon(const ChatMessage &message);
// The grey line under the name: size, voice duration and kind, joined by " - "; the kind in the
// language of `texts` where one is given.
QString informationLine(const ChatMessage &message, const AppLocalizations *texts = nullptr);
// The upload's whole percent, 0 to 100.
int uploadPercent(const ChatMessage &message);

inline constexpr int kImageHeight = 164;
inline constexpr int kPdfHeight = 176;
inline constexpr int kVideoHeight = 164;
inline constexpr int kRingSize = 42;
inline constexpr int kRingInset = 10;

}  // namespace attachment_preview

// One load of an attachment's bytes, awaited by the picture and by the file viewer alike.
class AttachmentBytes : public QObject {
  Q_OBJECT
 public:
  enum class State { Loading, Ready, Failed };
  static std::shared_ptr<AttachmentBytes> start(ApiClient *api, const ChatMessage &message);

  State state() const { return state_; }
  const QByteArray &bytes() const { return bytes_; }
  // The bytes once loaded; throws AppError with the failure's text.
  static QCoro::Task<QByteArray> wait(std::shared_ptr<AttachmentBytes> load);

 Q_SIGNALS:
  void finished();

 private:
  static QCoro::Task<> run(std::shared_ptr<AttachmentBytes> self, QPointer<ApiClient> api, ChatMessage message);
  State state_ = State::Loading;
  QByteArray bytes_;
  QString error_;
};

class AttachmentPreview : public QObject {
  Q_OBJECT
 public:
  // What the picture area shows.
  enum class Picture { None, Loading, Ready, Unavailable, Video };

  AttachmentPreview(ApiClient *api, ChatMessage message, QObject *parent = nullptr);

  // Another version of the message (a progress step, the stored message after the upload):
  // the load stays while the attachment's cache key stays.
  void setMessage(ChatMessage message);
  const ChatMessage &message() const { return message_; }

  // Lays the preview out for at most `maxWidth`, its texts in the language of `texts`, and
  // returns its size.
  QSize layout(int maxWidth, const BubbleStyle &style, const AppLocalizations *texts = nullptr);
  QSize size() const { return size_; }
  void paint(QPainter &painter, QPointF origin, const BubbleStyle &style) const;

  Picture picture() const;
  // The picture area and the upload ring in the preview's coordinates (empty when absent).
  QRect pictureRect() const { return pictureRect_; }
  QRect ringRect() const { return ringRect_; }
  // "Uploading 42 percent" while the ring shows, else empty; the ring's identity.
  QString ringAccessibleName() const;
  QString ringKey() const;
  // The title of the information row.
  QString title() const;
  // The size the picture was decoded to (tests): never more than the preview shows.
  QSize decodedSize() const { return pixmap_.size(); }

  // Only a stored attachment (one with an address) opens.
  bool canOpen() const;
  AppFileViewerItem viewerItem() const;
  // Opens the file viewer over `context`'s window with the sender's name as its title.
  void open(QWidget *context);
  // The bytes for the viewer: the preview's load unless it failed, else a new one.
  QCoro::Task<QByteArray> attachmentBytes();

 Q_SIGNALS:
  // The picture changed: paint again (the size does not change).
  void changed();

 private:
  void ensureLoaded();
  void startLoad();
  QCoro::Task<> showBytes(std::shared_ptr<AttachmentBytes> load);
  void takeHeldPicture();

  QPointer<ApiClient> api_;
  ChatMessage message_;
  std::shared_ptr<AttachmentBytes> previewBytes_;
  QPixmap pixmap_;
  // The picture at the size it is shown, made after a decode or a new layout, never in paint.
  void scalePicture();
  QPixmap shown_;
  qreal dpr_ = 1.0;
  bool failed_ = false;
  QSize size_;
  QRect pictureRect_;
  QRect infoRect_;
  QString info_;  // the information line as laid out
  QRect ringRect_;
};
