// The pieces of the file viewer's pages: the shared byte load of one item, the viewer's white
// buttons, the error and unsupported-file panels, the zoom-and-pan picture and the page that
// picks what one item shows. The viewer is always white on black, whatever the theme.
#pragma once

#include "shared/app_file_viewer.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace file_viewer {

// The viewer's fixed colours.
inline const QColor kAccent{0x25, 0xD3, 0xA2};
QColor white(qreal opacity);

// A plain area in one dark colour: the content of the viewer's and the gallery's scrolling
// lists, which the application style would otherwise paint in the theme's colour.
class DarkGround : public QWidget {
 public:
  explicit DarkGround(QColor color, QWidget *parent = nullptr) : QWidget(parent), color_(color) {}

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QColor color_;
};

// One item's bytes, loaded once per opening and shared by its page, its thumbnail, Share and
// Download; a failure stays until the page asks again.
class ItemBytes : public QObject {
  Q_OBJECT
 public:
  enum class State { Loading, Ready, Failed };
  ItemBytes(const AppFileViewerItem &item, QObject *parent);

  State state() const { return state_; }
  const QByteArray &bytes() const { return bytes_; }
  const QString &error() const { return error_; }
  // The bytes once loaded; throws AppError with the failure's text.
  QCoro::Task<QByteArray> wait();

 Q_SIGNALS:
  void finished();

 private:
  QCoro::Task<> run(std::function<QCoro::Task<QByteArray>()> load);

  State state_ = State::Loading;
  QByteArray bytes_;
  QString error_;
};

// A white icon button (icon name under ":/icons/"), with an optional text beside the icon and
// an optional white outline; white at 30 % while disabled. Its label is its tooltip and its
// accessible name.
class ViewerButton : public QAbstractButton {
  Q_OBJECT
 public:
  ViewerButton(QString icon, QString label, QWidget *parent = nullptr);
  void setShowsText(bool shows);
  void setOutlined(bool outlined);
  void setIconColor(QColor color);
  void setIconName(QString icon);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QString icon_;
  bool showsText_ = false;
  bool outlined_ = false;
  QColor iconColor_ = Qt::white;
};

// The small white progress ring.
class Spinner : public QWidget {
 public:
  explicit Spinner(int diameter, QWidget *parent = nullptr);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void timerEvent(QTimerEvent *event) override;

 private:
  int angle_ = 0;
};

// The error icon, the failure's text and "Try again".
class LoadErrorPanel : public QWidget {
  Q_OBJECT
 public:
  LoadErrorPanel(QString error, std::function<void()> onRetry, QWidget *parent = nullptr);
  QString text() const { return error_; }
  QAbstractButton *retryButton() const { return retry_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  QRectF textRect() const;
  QString error_;
  ViewerButton *retry_;
};

// A file the viewer cannot show: its name, type, size and "Preview is not available for this
// file type.".
class UnsupportedFilePanel : public QWidget {
  Q_OBJECT
 public:
  explicit UnsupportedFilePanel(const AppFileViewerItem &item, QWidget *parent = nullptr);
  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QString title_;
  QString subtitle_;
};

// A picture fitted into the page without cropping; the wheel zooms around the pointer (up to
// 5 times), dragging pans a zoomed picture and a double click toggles the zoom. The previous
// picture stays until a new one is set.
class ZoomImageView : public QWidget {
  Q_OBJECT
 public:
  explicit ZoomImageView(QWidget *parent = nullptr);
  void setPixmap(const QPixmap &pixmap);
  const QPixmap &pixmap() const { return pixmap_; }
  qreal zoom() const { return zoom_; }
  void setZoom(qreal zoom, QPointF anchor);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  QRectF fittedRect() const;
  void clampPan();

  QPixmap pixmap_;
  qreal zoom_ = 1.0;
  QPointF pan_;
  QPointF dragFrom_;
};

// One page: a video with a stream address plays it; anything else waits for its bytes and
// shows a PDF, a picture, the unsupported panel, or the error with "Try again".
class FilePage : public QWidget {
  Q_OBJECT
 public:
  enum class Shows { Loading, Video, Pdf, Image, Unsupported, Error };

  FilePage(const AppFileViewerItem &item, ItemBytes *bytes, std::function<void()> onRetry, QWidget *parent = nullptr);
  Shows shows() const { return shows_; }
  QWidget *content() const { return content_; }

 Q_SIGNALS:
  void showsChanged();

 private:
  void showBytes();
  QCoro::Task<> showImage(QByteArray bytes);
  void setContent(QWidget *content, Shows shows);

  AppFileViewerItem item_;
  QPointer<ItemBytes> bytes_;
  std::function<void()> onRetry_;
  QWidget *content_ = nullptr;
  Shows shows_ = Shows::Loading;
};

}  // namespace file_viewer
