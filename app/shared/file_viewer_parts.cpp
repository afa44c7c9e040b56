/*
 * Loads one item's bytes and paints the widgets a viewer page is made of. An ItemBytes starts
 * loading in its constructor and emits finished() once the outcome is stored. FilePage reads a
 * settled ItemBytes at once, or shows a spinner until that signal, and then showBytes() chooses
 * the content. Each change of content goes through setContent(), which tracks one current child
 * and reports the change. The coroutines hold a QPointer to their own object and test it after
 * co_await, because the object can be destroyed while they are suspended.
 */
#include "shared/file_viewer_parts.h"

#include "core/errors.h"
#include "shared/file_viewer_video.h"
#include "shared/icons.h"
#include "shared/image_decoder.h"
#include "shared/long_text.h"
#include "shared/media_modules.h"
#include "shared/swipe_page_view.h"

#include <QCoro/QCoroSignal>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace file_viewer {

QColor white(qreal opacity) {
  QColor c(Qt::white);
  c.setAlphaF(float(opacity));
  return c;
}

void DarkGround::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), color_);
}

// ---- ItemBytes

ItemBytes::ItemBytes(const AppFileViewerItem &item, QObject *parent) : QObject(parent) {
  // Without a loader the item counts as ready with empty bytes, and finished() is never emitted.
  // Users therefore have to look at state() before they wait for the signal.
  if (!item.loadBytes) {
    state_ = State::Ready;
    return;
  }
  run(item.loadBytes);
}

// The loader is taken by value so that the coroutine frame keeps the callable, and whatever it
// captured, alive while suspended. A load that completes without suspending emits finished()
// inside the constructor, before anyone can connect.
QCoro::Task<> ItemBytes::run(std::function<QCoro::Task<QByteArray>()> load) {
  QPointer<ItemBytes> self(this);
  QByteArray bytes;
  QString error;
  bool failed = false;
  try {
    bytes = co_await load();
  } catch (const std::exception &e) {
    failed = true;
    error = errorText(e);
  } catch (...) {
    failed = true;
    error = QStringLiteral("Unable to load this file.");
  }
  if (!self) co_return;
  // Bytes, error and state are all in place before the signal, since slots such as
  // FilePage::showBytes() read them straight away.
  bytes_ = bytes;
  error_ = error;
  state_ = failed ? State::Failed : State::Ready;
  Q_EMIT finished();
}

// Suspends only while the load is running; afterwards each call returns or throws at once, so
// several callers can share one load. Once resumed, it reads no member until the QPointer has been
// tested.
QCoro::Task<QByteArray> ItemBytes::wait() {
  QPointer<ItemBytes> self(this);
  if (state_ == State::Loading) co_await qCoro(this, &ItemBytes::finished);
  if (!self) throw AppError(QStringLiteral("Unable to load this file."));
  if (state_ == State::Failed) throw AppError(error_);
  // A copy: QCoro moves from an lvalue given to co_return, which would empty the shared bytes.
  const QByteArray copy = bytes_;
  co_return copy;
}

// ---- ViewerButton

ViewerButton::ViewerButton(QString icon, QString label, QWidget *parent)
    : QAbstractButton(parent), icon_(std::move(icon)) {
  setText(label);
  setToolTip(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

void ViewerButton::setShowsText(bool shows) {
  showsText_ = shows;
  // The size hint depends on this flag, so the layout has to ask for it again.
  updateGeometry();
}

void ViewerButton::setOutlined(bool outlined) {
  outlined_ = outlined;
  updateGeometry();
}

void ViewerButton::setIconName(QString icon) {
  icon_ = std::move(icon);
  update();
}

void ViewerButton::setIconColor(QColor color) {
  iconColor_ = color;
  update();
}

// An outlined button with a label 60 wide asks for 24 + 20 + 8 + 60 + 8 = 120. paintEvent() then
// centres its 22 + 8 + 60 = 90 of icon, gap and text, which leaves 15 at either side.
QSize ViewerButton::sizeHint() const {
  if (!showsText_) return {40, 40};
  const int label = fontMetrics().horizontalAdvance(text());
  return {24 + 20 + 8 + label + (outlined_ ? 8 : 0), qMax(40, fontMetrics().height() + 16)};
}

void ViewerButton::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = isEnabled() ? Qt::white : white(0.3);
  const QColor iconInk = isEnabled() ? iconColor_ : white(0.3);
  if (outlined_) {
    p.setPen(QPen(isEnabled() ? white(0.7) : white(0.3), 1));
    // The pen is centred on its path, so the half-pixel inset puts the 1-pixel line on whole
    // pixels inside the widget. A radius of half the height makes the ends semicircles, and a 40
    // by 40 button a circle.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
  }
  if (underMouse() && isEnabled()) {
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.08));
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  }
  const int iconSize = 22;
  if (!showsText_) {
    p.drawPixmap((width() - iconSize) / 2, (height() - iconSize) / 2,
                 tintedIcon(icon_, iconSize, iconInk, devicePixelRatioF()));
    return;
  }
  const int textWidth = fontMetrics().horizontalAdvance(text());
  const int total = iconSize + 8 + textWidth;
  const int x = (width() - total) / 2;
  p.drawPixmap(x, (height() - iconSize) / 2, tintedIcon(icon_, iconSize, iconInk, devicePixelRatioF()));
  p.setPen(ink);
  p.drawText(QRect(x + iconSize + 8, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- Spinner

Spinner::Spinner(int diameter, QWidget *parent) : QWidget(parent) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  startTimer(40);
}

void Spinner::timerEvent(QTimerEvent *) {
  // Steps of 24 degrees every 40 ms make a full turn in 15 ticks, or 600 ms.
  angle_ = (angle_ + 24) % 360;
  update();
}

void Spinner::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal pen = qMax(1.5, width() / 12.0);
  p.setPen(QPen(Qt::white, pen, Qt::SolidLine, Qt::RoundCap));
  // Half of the stroke lies outside its path, so the box is inset to keep the ring from being cut
  // at the edge. For a diameter of 36 the pen is 3 and the box 30 wide.
  const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start turns
  // the ring clockwise. The span of 270 degrees leaves a quarter open.
  p.drawArc(box, -angle_ * 16, 270 * 16);
}

namespace {

// A spinner centred in an otherwise empty page.
QWidget *centredSpinner(QWidget *parent) {
  auto *holder = new QWidget(parent);
  auto *layout = new QVBoxLayout(holder);
  layout->addWidget(new Spinner(36, holder), 0, Qt::AlignCenter);
  return holder;
}

}  // namespace

// ---- LoadErrorPanel

LoadErrorPanel::LoadErrorPanel(QString error, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent),
      error_(std::move(error)),
      retry_(new ViewerButton(QStringLiteral("refresh"), QStringLiteral("Try again"), this)) {
  auto *button = static_cast<ViewerButton *>(retry_);
  button->setShowsText(true);
  button->setOutlined(true);
  connect(retry_, &QAbstractButton::clicked, this, [onRetry = std::move(onRetry)] {
    if (onRetry) onRetry();
  });
  setAccessibleName(error_);
}

// Stacks the icon (44), a gap of 12, the wrapped text, a gap of 16 and the button, and centres the
// whole. With height 400, text 20 and button 40 the total is 132, so the icon starts at 134, the
// text at 190 and the button at 226. Painting and button placement both start from this rectangle,
// so a changed gap must be changed in all three methods.
QRectF LoadErrorPanel::textRect() const {
  const int textWidth = qMin(width() - 48, 480);
  const QRect bounds =
      fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::AlignHCenter | Qt::TextWordWrap, error_);
  const int total = 44 + 12 + bounds.height() + 16 + retry_->sizeHint().height();
  const qreal top = (height() - total) / 2.0 + 44 + 12;
  return QRectF((width() - textWidth) / 2.0, top, textWidth, bounds.height());
}

// The panel has no layout; the button is placed by hand to follow the painted text.
void LoadErrorPanel::resizeEvent(QResizeEvent *) {
  const QRectF text = textRect();
  const QSize hint = retry_->sizeHint();
  retry_->setGeometry(int((width() - hint.width()) / 2), int(text.bottom() + 16), hint.width(), hint.height());
}

void LoadErrorPanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QRectF text = textRect();
  p.drawPixmap(QPointF((width() - 44) / 2.0, text.top() - 12 - 44),
               tintedIcon(QStringLiteral("error_outline"), 44, white(0.7), devicePixelRatioF()));
  p.setPen(Qt::white);
  p.drawText(text, Qt::AlignHCenter | Qt::TextWordWrap, error_);
}

// ---- UnsupportedFilePanel

UnsupportedFilePanel::UnsupportedFilePanel(const AppFileViewerItem &item, QWidget *parent)
    : QWidget(parent), title_(item.name) {
  // An empty type or an unset size gets no line, so the subtitle has one to three lines.
  QStringList lines;
  const QString type = item.mimeType.value_or(QString());
  if (!type.isEmpty()) lines << type;
  if (item.size) lines << formatFileSize(*item.size);
  lines << QStringLiteral("Preview is not available for this file type.");
  subtitle_ = lines.join(QLatin1Char('\n'));
  setAccessibleName(title_);
  setAccessibleDescription(subtitle_);
}

// In a panel 600 wide the box is 480, the text starts 78 into it and 386 remain for it. The title
// stays on one line and is shortened in the middle, which keeps the file's extension in view,
// while the subtitle wraps and sets the box's height.
void UnsupportedFilePanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const int boxWidth = qMin(width() - 32, 480);
  const int textLeft = 16 + 46 + 16;
  const int textWidth = boxWidth - textLeft - 16;
  QFont titleFont = font();
  titleFont.setWeight(QFont::DemiBold);
  const QFontMetrics titleMetrics(titleFont);
  const QRect subtitleBounds =
      fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::AlignLeft | Qt::TextWordWrap, subtitle_);
  const int textHeight = titleMetrics.height() + 4 + subtitleBounds.height();
  const int boxHeight = qMax(46, textHeight) + 24;
  const QRect box((width() - boxWidth) / 2, (height() - boxHeight) / 2, boxWidth, boxHeight);
  p.drawPixmap(box.left() + 16, box.center().y() - 23,
               tintedIcon(QStringLiteral("description"), 46, white(0.7), devicePixelRatioF()));
  const int top = box.top() + (boxHeight - textHeight) / 2;
  p.setFont(titleFont);
  p.setPen(Qt::white);
  p.drawText(QRect(box.left() + textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
             long_text::elided(titleMetrics, title_, textWidth, Qt::ElideMiddle));
  p.setFont(font());
  p.setPen(white(0.6));
  p.drawText(QRect(box.left() + textLeft, top + titleMetrics.height() + 4, textWidth, subtitleBounds.height()),
             Qt::AlignLeft | Qt::TextWordWrap, subtitle_);
}

// ---- ZoomImageView

namespace {
constexpr qreal kMaxZoom = 5.0;
}

ZoomImageView::ZoomImageView(QWidget *parent) : QWidget(parent) { setMouseTracking(false); }

void ZoomImageView::setPixmap(const QPixmap &pixmap) {
  pixmap_ = pixmap;
  // The pixmap has to be stored first, because the clamp measures it. At zoom 1 the pan limits are
  // zero, so the new picture starts centred whatever the anchor.
  setZoom(1.0, rect().center());
}

// Small pictures are scaled up to fit as well. An 800 by 600 picture in a 400 by 400 view fits as
// 400 by 300; at zoom 2 it is 800 by 600 and, without pan, starts at (-200, -100).
QRectF ZoomImageView::fittedRect() const {
  if (pixmap_.isNull()) return {};
  const QSizeF fitted = pixmap_.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio) * zoom_;
  return QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0) + pan_, fitted);
}

// Lets the picture move until its edge meets the widget's edge. At 800 by 600 in a 400 by 400 view
// the limits are 200 across and 100 down; a side that fits gets 0 and stays centred.
void ZoomImageView::clampPan() {
  if (pixmap_.isNull()) return;
  const QSizeF size = pixmap_.deviceIndependentSize().scaled(QSizeF(this->size()), Qt::KeepAspectRatio) * zoom_;
  const qreal maxX = qMax<qreal>(0, (size.width() - width()) / 2.0);
  const qreal maxY = qMax<qreal>(0, (size.height() - height()) / 2.0);
  pan_ = QPointF(qBound(-maxX, pan_.x(), maxX), qBound(-maxY, pan_.y(), maxY));
}

void ZoomImageView::setZoom(qreal zoom, QPointF anchor) {
  zoom = qBound<qreal>(1.0, zoom, kMaxZoom);
  // Keep the point under `anchor` where it is.
  const QPointF centre(width() / 2.0, height() / 2.0);
  // The ratio needs the old zoom_, so it is taken before the assignment. In a view 400 wide, going
  // from 1 to 2 at x = 300 with no pan gives 100 - 100 * 2 = -100, which leaves the same picture
  // point at 300. The clamp may still shift it near an edge.
  const qreal ratio = zoom / zoom_;
  pan_ = anchor - centre - (anchor - centre - pan_) * ratio;
  zoom_ = zoom;
  clampPan();
  // A zoomed picture pans under drags instead of handing them to the pages.
  setProperty(SwipePageView::kKeepsDrag, zoom_ > 1.0);
  update();
}

// The pan is kept in widget pixels and its limits change with the size, so a resize can leave it
// out of range.
void ZoomImageView::resizeEvent(QResizeEvent *) { clampPan(); }

void ZoomImageView::paintEvent(QPaintEvent *) {
  if (pixmap_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(fittedRect(), pixmap_, QRectF(pixmap_.rect()));
}

void ZoomImageView::wheelEvent(QWheelEvent *event) {
  // A usual wheel notch is 120 units; finer devices give fractions of a step. Seven notches from 1
  // reach about 4.77, and the eighth is held at 5.
  const qreal steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  setZoom(zoom_ * std::pow(1.25, steps), event->position());
}

void ZoomImageView::mousePressEvent(QMouseEvent *event) { dragFrom_ = event->position(); }

void ZoomImageView::mouseMoveEvent(QMouseEvent *event) {
  if (zoom_ <= 1.0 || !(event->buttons() & Qt::LeftButton)) return;
  pan_ += event->position() - dragFrom_;
  // Moving the origin along makes each event add only its own distance, so a drag that ran past
  // the limit turns back without delay.
  dragFrom_ = event->position();
  clampPan();
  update();
}

void ZoomImageView::mouseDoubleClickEvent(QMouseEvent *event) { setZoom(zoom_ > 1.0 ? 1.0 : 2.5, event->position()); }

// ---- FilePage

FilePage::FilePage(const AppFileViewerItem &item, ItemBytes *bytes, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), item_(item), bytes_(bytes), onRetry_(std::move(onRetry)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (item_.isVideo() && !item_.videoUrl.value_or(QString()).isEmpty()) {
    setContent(new VideoPage(item_, this), Shows::Video);
    return;
  }
  // A settled load will not emit finished() again, so it is read now instead of being connected.
  // With null bytes showBytes() does nothing, and the page stays empty with shows() at Loading.
  if (!bytes_ || bytes_->state() != ItemBytes::State::Loading) {
    showBytes();
    return;
  }
  setContent(centredSpinner(this), Shows::Loading);
  connect(bytes_, &ItemBytes::finished, this, &FilePage::showBytes);
}

void FilePage::setContent(QWidget *content, Shows shows) {
  // Deletion waits for the event loop, so content whose own signal led here is not destroyed while
  // its handler is still running.
  if (content_) content_->deleteLater();
  content_ = content;
  shows_ = shows;
  layout()->addWidget(content);
  content->show();
  Q_EMIT showsChanged();
}

void FilePage::showBytes() {
  if (!bytes_) return;
  if (bytes_->state() == ItemBytes::State::Failed) {
    setContent(new LoadErrorPanel(bytes_->error(), onRetry_, this), Shows::Error);
    return;
  }
  const QByteArray bytes = bytes_->bytes();
  // When the PDF module is absent, the item falls through to the picture test and, failing that,
  // to the unsupported panel.
  const media_modules::PdfModule *pdf = item_.isPdf(bytes) ? media_modules::pdf() : nullptr;
  if (pdf) {
    setContent(pdf->createView(bytes, this), Shows::Pdf);
  } else if (item_.isImage(bytes)) {
    // The task is dropped and the coroutine carries on by itself; shows() keeps its earlier value
    // until the decoder has answered.
    showImage(bytes);
  } else {
    setContent(new UnsupportedFilePanel(item_, this), Shows::Unsupported);
  }
}

QCoro::Task<> FilePage::showImage(QByteArray bytes) {
  QPointer<FilePage> self(this);
  const QPixmap pixmap = co_await image_decoder::load(bytes);
  if (!self) co_return;
  // Bytes that do not decode count as an unsupported file, not as a load error, so no "Try again"
  // is offered.
  if (pixmap.isNull()) {
    setContent(new UnsupportedFilePanel(item_, this), Shows::Unsupported);
    co_return;
  }
  auto *view = new ZoomImageView(this);
  view->setObjectName(QStringLiteral("fileViewerImage"));
  view->setPixmap(pixmap);
  setContent(view, Shows::Image);
}

}  // namespace file_viewer
