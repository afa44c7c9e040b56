/*
 * Holds the route in a box that never falls below the minimum size and tells what is laid out in
 * it how large it is. A resize or a new text scaler runs updateMedia, which provides the media on
 * the box, sizes it, brings the overlay bars up to date and then signals the change. Followers
 * find their canvas by walking up their parents and pass that signal on. The built-in scroll bars
 * hold the scroll position, and the visible ones mirror them.
 */
#include "shared/app_canvas.h"

#include "shared/content_scroll_area.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kOverlayBarThickness = 10;

// Keeps one widget connected to the canvas above it, found again when the widget is shown or
// moves under another parent.
class CanvasFollower : public QObject {
 public:
  CanvasFollower(QWidget *widget, std::function<void()> onChange)
      : QObject(widget), widget_(widget), onChange_(std::move(onChange)) {
    widget->installEventFilter(this);
    attach();
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // A widget hears nothing when one of its ancestors moves; the Show it gets on appearing again
    // makes it look for the canvas there.
    if (watched == widget_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) attach();
    return false;
  }

 private:
  void attach() {
    AppCanvas *canvas = nullptr;
    for (QWidget *w = widget_->parentWidget(); w && !canvas; w = w->parentWidget())
      canvas = qobject_cast<AppCanvas *>(w);
    // Without this return every Show would add another connection, and one change would run the
    // callback several times. Attaching does not run the callback either, so callers read the
    // first media themselves.
    if (canvas == canvas_) return;
    if (canvas_) disconnect(canvas_, nullptr, this, nullptr);
    canvas_ = canvas;
    if (canvas) connect(canvas, &AppCanvas::mediaChanged, this, [this] { onChange_(); });
  }

  QWidget *widget_;
  std::function<void()> onChange_;
  QPointer<AppCanvas> canvas_;
};

}  // namespace

AppCanvas::AppCanvas(QWidget *parent)
    : QScrollArea(parent),
      box_(new QWidget),
      overlayH_(new QScrollBar(Qt::Horizontal, this)),
      overlayV_(new QScrollBar(Qt::Vertical, this)) {
  setObjectName(QStringLiteral("appCanvas"));
  scrollOnlyToControls(this);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box_->setObjectName(QStringLiteral("appCanvasBox"));
  auto *layout = new QVBoxLayout(box_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setWidget(box_);
  // The box, at least as large as the view, paints the page colour; the view's own fill
  // beneath it would only cost a second pass over the whole window on every full frame.
  viewport()->setAutoFillBackground(false);

  // The built-in bars stay hidden but keep range and value; the overlays mirror them.
  for (auto [inner, overlay] :
       {std::pair{horizontalScrollBar(), overlayH_}, std::pair{verticalScrollBar(), overlayV_}}) {
    connect(inner, &QScrollBar::rangeChanged, this, &AppCanvas::syncOverlayBars);
    // The two bars set each other without looping, because setValue with the value already held
    // emits nothing.
    connect(inner, &QScrollBar::valueChanged, overlay, &QScrollBar::setValue);
    connect(overlay, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
  }
  overlayH_->setObjectName(QStringLiteral("appCanvasHorizontalBar"));
  overlayV_->setObjectName(QStringLiteral("appCanvasVerticalBar"));
  overlayH_->hide();
  overlayV_->hide();
  updateMedia();
}

QSize AppCanvas::canvasSizeFor(const QSize &window) {
  return {qMax(window.width(), kMinWidth), qMax(window.height(), kMinHeight)};
}

void AppCanvas::follow(QWidget *widget, std::function<void()> onChange) {
  new CanvasFollower(widget, std::move(onChange));
}

void AppCanvas::setRoute(QWidget *route) {
  if (route_ == route) return;
  if (route_) {
    // deleteLater leaves the old route alive until the event loop runs, so it is hidden and taken
    // out of the layout now and never shares the box with the new one.
    route_->hide();
    box_->layout()->removeWidget(route_);
    route_->deleteLater();
  }
  route_ = route;
  if (route) {
    route->setParent(box_);
    box_->layout()->addWidget(route);
    route->show();
  }
}

void AppCanvas::setTextScaler(const DesktopPreferenceTextScaler &scaler) {
  if (scaler_ == scaler) return;
  scaler_ = scaler;
  updateMedia();
}

void AppCanvas::resizeEvent(QResizeEvent *event) {
  QScrollArea::resizeEvent(event);
  updateMedia();
}

void AppCanvas::updateMedia() {
  const QSize canvas = canvasSizeFor(viewport()->size());
  const MediaData media{QSizeF(canvas), scaler_};
  const bool changed = media != media_;
  if (changed) {
    media_ = media;
    MediaData::provide(box_, media_);
  }
  // A view of 700 by 900 gets a box of 820 by 900 and scrolls sideways by 120.
  if (box_->size() != canvas) box_->resize(canvas);
  syncOverlayBars();
  if (changed) Q_EMIT mediaChanged();
}

void AppCanvas::syncOverlayBars() {
  const QRect area = viewport()->geometry();
  const int hMax = horizontalScrollBar()->maximum();
  const int vMax = verticalScrollBar()->maximum();
  overlayH_->setRange(0, hMax);
  overlayH_->setPageStep(horizontalScrollBar()->pageStep());
  overlayH_->setValue(horizontalScrollBar()->value());
  overlayV_->setRange(0, vMax);
  overlayV_->setPageStep(verticalScrollBar()->pageStep());
  overlayV_->setValue(verticalScrollBar()->value());
  // When both bars show, each stops short of the corner: in a view of 700 by 500 the horizontal
  // bar is 690 long and the vertical one 490.
  const int hEnd = vMax > 0 ? area.width() - kOverlayBarThickness : area.width();
  const int vEnd = hMax > 0 ? area.height() - kOverlayBarThickness : area.height();
  overlayH_->setGeometry(area.left(), area.bottom() + 1 - kOverlayBarThickness, hEnd, kOverlayBarThickness);
  overlayV_->setGeometry(area.right() + 1 - kOverlayBarThickness, area.top(), kOverlayBarThickness, vEnd);
  overlayH_->setVisible(hMax > 0);
  overlayV_->setVisible(vMax > 0);
  overlayH_->raise();
  overlayV_->raise();
}
