// The full-window viewer of files: PDFs, pictures and videos as pages that change by dragging
// and by a strip of thumbnails, a panel naming any other file, Share and Download, and
// buttons of the caller. The viewer fetches nothing itself: each item brings its byte loader,
// and a video its stream address with the headers that address needs.
#pragma once

#include "core/net/api_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;

// One file of the viewer, made by the caller.
struct AppFileViewerItem {
  QString name;
  std::optional<QString> mimeType;
  std::optional<qint64> size;
  // The top bar's caption for this item (the chat passes the message's short time).
  std::optional<QString> subtitle;
  // The text that goes with the file to the share sheet.
  QString shareText;
  // An absolute address the video streams from, with the headers that requests to it carry.
  std::optional<QString> videoUrl;
  HttpHeaders headers;
  // Loads the whole file; called once per opening, and again only on "Try again".
  std::function<QCoro::Task<QByteArray>()> loadBytes;
  // The type of the chat message the file came with ("video", "image", ...), empty otherwise.
  QString messageType;

  bool isVideo() const;
  // By the media type, or when that is generic by the name and, once loaded, the content: a
  // photo sent from this program is kept as application/octet-stream.
  bool isPdf(const QByteArray &content = {}) const;
  bool isImage(const QByteArray &content = {}) const;
};

// Whether a file is a video: a chat message of type "video" is one whatever its media type and
// name say; otherwise a "video/" media type or a video file name. The bubble and the viewer both
// go by it.
bool isVideoFile(const QString &messageType, const std::optional<QString> &mimeType, const QString &name);

// A button of the caller in the viewer's top bar; pressing it closes the viewer first.
struct AppFileViewerAction {
  QString icon;  // a name under ":/icons/", drawn white or, when destructive, in a red accent
  QString label;
  std::function<void()> onPressed;
  bool destructive = false;
};

// "1023 B", "1.0 KB", "1.0 MB", "1.0 GB".
QString formatFileSize(qint64 bytes);

class SwipePageView;
namespace file_viewer {
class ItemBytes;
class ThumbnailStrip;
class ViewerTitle;
}  // namespace file_viewer

// The viewer's page, pushed by showAppFileViewer; its content is wrapped in EscapeToClose.
class AppFileViewer : public QWidget {
  Q_OBJECT
 public:
  AppFileViewer(QList<AppFileViewerItem> items, int initialIndex, QString title, QList<AppFileViewerAction> actions,
                QWidget *parent = nullptr);
  ~AppFileViewer() override;

  int currentIndex() const { return currentIndex_; }
  int count() const { return int(items_.size()); }
  const AppFileViewerItem &item(int index) const { return items_[index]; }
  const AppFileViewerItem &currentItem() const { return items_[currentIndex_]; }
  // What the current page shows: "loading", "video", "pdf", "image", "file" or "error".
  QString pageKind() const;
  QString title() const { return title_; }
  // The top bar's second line: the item's caption and the position, joined by "  •  ".
  QString headerSubtitle() const;
  bool busy() const { return busy_; }
  bool hasThumbnailStrip() const;
  SwipePageView *pages() const { return pages_; }
  QWidget *thumbnail(int index) const;
  QAbstractButton *shareButton() const { return share_; }
  QAbstractButton *downloadButton() const { return download_; }
  QList<QAbstractButton *> actionButtons() const { return actionButtons_; }
  // The shared load of an item's bytes, started on first request.
  file_viewer::ItemBytes *bytesAt(int index);
  // Moves to a page as a thumbnail tap does (animated).
  void showPage(int index);

  // Share and Download of the current item; a press while either runs is ignored.
  QCoro::Task<> shareCurrent();
  QCoro::Task<> downloadCurrent();

 Q_SIGNALS:
  void currentIndexChanged(int index);
  void busyChanged(bool busy);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QCoro::Task<> runFileAction(std::function<QCoro::Task<>()> action);
  void preparePreview(int index);
  void retry(int index);
  void setCurrent(int index);
  void updateHeader();
  void close();
  QWidget *buildPage(int index);

  QList<AppFileViewerItem> items_;
  QList<AppFileViewerAction> actions_;
  QString title_;
  int currentIndex_ = 0;
  bool busy_ = false;
  QHash<int, file_viewer::ItemBytes *> bytes_;
  file_viewer::ViewerTitle *titleView_ = nullptr;
  SwipePageView *pages_ = nullptr;
  file_viewer::ThumbnailStrip *strip_ = nullptr;
  QAbstractButton *share_ = nullptr;
  QAbstractButton *download_ = nullptr;
  QList<QAbstractButton *> actionButtons_;
};

// Shows the viewer as a full-window page over `context`'s window, starting at `initialIndex`
// (clamped); completes when the page closes. With no items nothing shows and it completes at
// once.
QCoro::Task<> showAppFileViewer(QWidget *context, QList<AppFileViewerItem> items, QString title,
                                QList<AppFileViewerAction> actions = {}, int initialIndex = 0);
