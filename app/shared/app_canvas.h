// The canvas every route is laid out on: at least 820 by 620 logical pixels, scrolled in
// either direction when the window is smaller, so screens only ever need their wide layout.
#pragma once

#include "theme/media_query.h"

#include <QPointer>
#include <QScrollArea>
#include <functional>

class QScrollBar;

class AppCanvas : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 820;
  static constexpr int kMinHeight = 620;

  explicit AppCanvas(QWidget *parent = nullptr);

  // The route's content; the canvas takes ownership. Null leaves an empty canvas.
  void setRoute(QWidget *route);
  QWidget *route() const { return route_; }
  // The box of exactly the canvas size that holds the route and provides its media.
  QWidget *box() const { return box_; }

  void setTextScaler(const DesktopPreferenceTextScaler &scaler);
  MediaData media() const { return media_; }
  // The canvas size for a window (viewport) of the given size.
  static QSize canvasSizeFor(const QSize &window);
  // Runs `onChange` after every change of the media of the canvas above `widget` (also a text
  // size that leaves the size alone). The link follows the widget to another canvas and ends
  // with it.
  static void follow(QWidget *widget, std::function<void()> onChange);

 Q_SIGNALS:
  void mediaChanged();

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  // Publishes the new media before the box takes the new size, so that everything laid out
  // inside already reads the size it is given.
  void updateMedia();
  void syncOverlayBars();

  QWidget *box_;
  QPointer<QWidget> route_;
  DesktopPreferenceTextScaler scaler_;
  MediaData media_;
  // Scroll bars drawn over the canvas, so that they never take space from it.
  QScrollBar *overlayH_;
  QScrollBar *overlayV_;
};
