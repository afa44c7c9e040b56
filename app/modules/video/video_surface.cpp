/*
 * Paints a player's video and turns mouse input into playback control. Frames arrive through
 * sink_, are kept as an image in frame_ and trigger a repaint, while paintEvent reads position,
 * duration and buffering from the player each time. Playback changes reach followState, which
 * fades the badge. Painting and hit testing both start from videoRect, so they agree on where the
 * picture and the bar are. After construction player_ may turn null, so each use checks it first.
 */
#include "video_surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
constexpr int kBadge = 64;
constexpr int kFadeMs = 160;
constexpr qreal kBarHeight = 4;
constexpr qreal kBarTouch = 24;

QColor white(qreal opacity) {
  QColor c(Qt::white);
  c.setAlphaF(float(opacity));
  return c;
}
}  // namespace

VideoSurface::VideoSurface(QMediaPlayer *player, media_modules::VideoLook look, QWidget *parent)
    : QWidget(parent),
      player_(player),
      look_(std::move(look)),
      sink_(new QVideoSink(this)),
      fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("fileViewerVideo"));
  setAccessibleName(QStringLiteral("Video"));
  player_->setVideoSink(sink_);
  fade_->setDuration(kFadeMs);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    badgeOpacity_ = v.toReal();
    update();
  });
  connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
    // An empty frame is skipped, so the last picture stays on screen.
    if (!frame.isValid()) return;
    frame_ = frame.toImage();
    update();
  });
  connect(player_, &QMediaPlayer::playbackStateChanged, this, &VideoSurface::followState);
  connect(player_, &QMediaPlayer::positionChanged, this, qOverload<>(&QWidget::update));
  connect(player_, &QMediaPlayer::bufferProgressChanged, this, qOverload<>(&QWidget::update));
  connect(player_, &QMediaPlayer::durationChanged, this, qOverload<>(&QWidget::update));
}

void VideoSurface::followState() {
  const qreal target = player_ && player_->playbackState() == QMediaPlayer::PlayingState ? 0.0 : 1.0;
  fade_->stop();
  // Starts from the opacity now shown, so a change in mid-fade does not jump: pausing 80 ms into a
  // fade-out goes from about 0.5 back to 1, over a full 160 ms.
  fade_->setStartValue(badgeOpacity_);
  fade_->setEndValue(target);
  fade_->start();
}

// Takes the shape from the last frame, else from the sink, else 16:9. An 800 x 600 widget at 16:9
// gives a box of 800 x 450 whose top is at 75.
QRectF VideoSurface::videoRect() const {
  QSizeF aspect(16, 9);
  const QSize known = !frame_.isNull() ? frame_.size() : sink_->videoSize();
  if (known.width() > 0 && known.height() > 0) aspect = known;
  const QSizeF size = aspect.scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
}

// The zone that takes the mouse is 24 high, while the painted bar is 4. With the video's bottom at
// 525 it spans 501 to 525 and the bar 515 to 519.
QRectF VideoSurface::seekBarRect() const {
  const QRectF video = videoRect();
  return QRectF(video.left(), video.bottom() - kBarTouch, video.width(), kBarTouch);
}

void VideoSurface::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF video = videoRect();
  p.fillRect(video, Qt::black);
  if (!frame_.isNull()) p.drawImage(video, frame_);
  if (badgeOpacity_ > 0.01) {
    p.setOpacity(badgeOpacity_);
    const QRectF badge(video.center() - QPointF(kBadge / 2.0, kBadge / 2.0), QSizeF(kBadge, kBadge));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(0.58 * 255)));
    p.drawEllipse(badge);
    const QSizeF icon = look_.playIcon.deviceIndependentSize();
    p.drawPixmap(badge.center() - QPointF(icon.width() / 2.0, icon.height() / 2.0), look_.playIcon);
    p.setOpacity(1.0);
  }
  // The seek bar: played in the accent, buffered in white at 38 %, the rest at 24 %.
  const QRectF bar(video.left(), video.bottom() - kBarHeight - 6, video.width(), kBarHeight);
  // At least 1, so an unknown duration of 0 does not divide by zero; as a qreal it also keeps the
  // division below from dropping the fraction.
  const qreal duration = player_ ? qMax<qint64>(1, player_->duration()) : 1;
  const qreal played = player_ ? qBound<qreal>(0, player_->position() / duration, 1) : 0;
  const qreal buffered = player_ ? qMax(played, qBound<qreal>(0, player_->bufferProgress(), 1)) : 0;
  p.setPen(Qt::NoPen);
  p.setBrush(white(0.24));
  p.drawRect(bar);
  p.setBrush(white(0.38));
  p.drawRect(QRectF(bar.topLeft(), QSizeF(bar.width() * buffered, bar.height())));
  p.setBrush(look_.accent);
  p.drawRect(QRectF(bar.topLeft(), QSizeF(bar.width() * played, bar.height())));
}

// Clamps x to the bar, so a drag past either end seeks to the start or the end. On a bar 800 wide
// starting at 0, x = 200 in a 120000 ms video gives 30000 ms.
void VideoSurface::seekTo(qreal x) {
  const QRectF bar = seekBarRect();
  if (!player_ || bar.width() <= 0 || player_->duration() <= 0) return;
  const qreal share = qBound<qreal>(0, (x - bar.left()) / bar.width(), 1);
  player_->setPosition(qint64(share * player_->duration()));
}

void VideoSurface::keepDrag(bool keep) {
  if (!look_.keepsDragProperty.isEmpty()) setProperty(look_.keepsDragProperty.constData(), keep);
}

void VideoSurface::mousePressEvent(QMouseEvent *event) {
  // The bar's zone lies inside the video box, so it is tested first; otherwise a press on it would
  // also count as a click that plays or pauses.
  seeking_ = seekBarRect().contains(event->position());
  // Dragging along the bar seeks instead of turning the page.
  keepDrag(seeking_);
  pressedOnVideo_ = !seeking_ && videoRect().contains(event->position());
  if (seeking_) seekTo(event->position().x());
}

void VideoSurface::mouseMoveEvent(QMouseEvent *event) {
  if (seeking_) seekTo(event->position().x());
}

void VideoSurface::mouseReleaseEvent(QMouseEvent *event) {
  if (seeking_) {
    seeking_ = false;
    keepDrag(false);
    return;
  }
  // A click needs both press and release on the video; sliding off before letting go changes
  // nothing.
  if (!pressedOnVideo_ || !videoRect().contains(event->position())) return;
  pressedOnVideo_ = false;
  if (!player_) return;
  if (player_->playbackState() == QMediaPlayer::PlayingState)
    player_->pause();
  else
    player_->play();
}
