// The full-window page that shows a file: a PDF, an image, or for any other kind a panel that
// names it, with a Download button. Each item brings the function that loads its bytes; the
// viewer fetches nothing itself.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

// One file of the viewer.
struct AppFileViewerItem {
  QString name;
  std::optional<QString> mimeType;
  std::optional<qint64> size;
  std::optional<QString> subtitle;
  QString shareText;
  std::optional<QString> videoUrl;
  QMap<QString, QString> headers;
  std::function<QCoro::Task<QByteArray>()> loadBytes;

  bool isVideo() const;
  bool isPdf() const;
  bool isImage() const;
};

// A caller's button in the top bar; the viewer closes before it runs.
struct AppFileViewerAction {
  QIcon icon;
  QString label;
  std::function<void()> onPressed;
  bool destructive = false;
};

class AppFileViewer : public QWidget {
  Q_OBJECT
 public:
  AppFileViewer(QList<AppFileViewerItem> items, int initialIndex, QString title, QList<AppFileViewerAction> actions,
                QWidget *parent = nullptr);
  ~AppFileViewer() override;

  int currentIndex() const { return current_; }
  const AppFileViewerItem &currentItem() const { return items_.at(current_); }
  // The page shown for the current item: "loading", "image", "pdf", "file" or "error".
  QString pageKind() const;
  QLabel *imageLabel() const { return image_; }
  QPushButton *downloadButton() const { return download_; }
  QString subtitleText() const;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  QCoro::Task<> load();
  QCoro::Task<> downloadCurrent();
  void showBytes(const QByteArray &bytes);
  void showImage();
  void close();

  QList<AppFileViewerItem> items_;
  int current_;
  std::optional<QByteArray> bytes_;
  QStackedWidget *pages_;
  QLabel *image_;
  QPixmap pixmap_;
  QWidget *pdfPage_;
  QWidget *filePage_;
  QLabel *fileText_;
  QWidget *errorPage_;
  QLabel *errorText_;
  QWidget *loadingPage_;
  QPushButton *download_;
  bool busy_ = false;
};

// Shows `items` over `context`'s window, starting at `initialIndex`; finishes when the viewer
// closes. Nothing is shown for an empty list.
QCoro::Task<> showAppFileViewer(QWidget *context, QList<AppFileViewerItem> items, QString title,
                                QList<AppFileViewerAction> actions = {}, int initialIndex = 0);
