#include "shared/file_viewer_video.h"

#include "core/media/video_stream_relay.h"
#include "shared/file_viewer_parts.h"
#include "shared/icons.h"
#include "shared/swipe_page_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QVideoSink>

namespace file_viewer {

namespace {
constexpr int kBadge = 64;
constexpr int kBadgeIcon = 44;
constexpr int kFadeMs = 160;
constexpr qreal kBarHeight = 4;
constexpr qreal kBarTouch = 24;
}  // namespace

void chooseMediaBackend() {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

// ---- VideoSurface

VideoSurface::VideoSurface(QMediaPlayer *player, QWidget *parent)
    : QWidget(parent), player_(player), sink_(new QVideoSink(this)), fade_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("fileViewerVideo"));
  setAccessibleName(QStringLiteral("Video"));
  player_->setVideoSink(sink_);
  fade_->setDuration(kFadeMs);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    badgeOpacity_ = v.toReal();
    update();
  });
  connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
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
  const qreal target = player_->playbackState() == QMediaPlayer::PlayingState ? 0.0 : 1.0;
  fade_->stop();
  fade_->setStartValue(badgeOpacity_);
  fade_->setEndValue(target);
  fade_->start();
}

QRectF VideoSurface::videoRect() const {
  QSizeF aspect(16, 9);
  const QSize known = !frame_.isNull() ? frame_.size() : sink_->videoSize();
  if (known.width() > 0 && known.height() > 0) aspect = known;
  const QSizeF size = aspect.scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
}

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
    p.drawPixmap(badge.center() - QPointF(kBadgeIcon / 2.0, kBadgeIcon / 2.0),
                 tintedIcon(QStringLiteral("play_arrow"), kBadgeIcon, Qt::white, devicePixelRatioF()));
    p.setOpacity(1.0);
  }
  // The seek bar: played in the accent, buffered in white at 38 %, the rest at 24 %.
  const QRectF bar(video.left(), video.bottom() - kBarHeight - 6, video.width(), kBarHeight);
  const qreal duration = qMax<qint64>(1, player_->duration());
  const qreal played = qBound<qreal>(0, player_->position() / duration, 1);
  const qreal buffered = qMax(played, qBound<qreal>(0, player_->bufferProgress(), 1));
  p.setPen(Qt::NoPen);
  p.setBrush(white(0.24));
  p.drawRect(bar);
  p.setBrush(white(0.38));
  p.drawRect(QRectF(bar.topLeft(), QSizeF(bar.width() * buffered, bar.height())));
  p.setBrush(kAccent);
  p.drawRect(QRectF(bar.topLeft(), QSizeF(bar.width() * played, bar.height())));
}

void VideoSurface::seekTo(qreal x) {
  const QRectF bar = seekBarRect();
  if (bar.width() <= 0 || player_->duration() <= 0) return;
  const qreal share = qBound<qreal>(0, (x - bar.left()) / bar.width(), 1);
  player_->setPosition(qint64(share * player_->duration()));
}

void VideoSurface::mousePressEvent(QMouseEvent *event) {
  seeking_ = seekBarRect().contains(event->position());
  // Dragging along the bar seeks instead of turning the page.
  setProperty(SwipePageView::kKeepsDrag, seeking_);
  pressedOnVideo_ = !seeking_ && videoRect().contains(event->position());
  if (seeking_) seekTo(event->position().x());
}

void VideoSurface::mouseMoveEvent(QMouseEvent *event) {
  if (seeking_) seekTo(event->position().x());
}

void VideoSurface::mouseReleaseEvent(QMouseEvent *event) {
  if (seeking_) {
    seeking_ = false;
    setProperty(SwipePageView::kKeepsDrag, false);
    return;
  }
  if (!pressedOnVideo_ || !videoRect().contains(event->position())) return;
  pressedOnVideo_ = false;
  if (player_->playbackState() == QMediaPlayer::PlayingState)
    player_->pause();
  else
    player_->play();
}

// ---- VideoPage

VideoPage::VideoPage(const AppFileViewerItem &item, QWidget *parent) : QWidget(parent), item_(item) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  prepare();
}

VideoPage::~VideoPage() {
  // The player stops reading before its relay goes.
  if (player_) player_->stop();
  delete player_.data();
  delete relay_.data();
}

void VideoPage::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  if (player_ && player_->playbackState() == QMediaPlayer::PlayingState) player_->pause();
}

void VideoPage::show(QWidget *content) {
  if (content_) content_->deleteLater();
  content_ = content;
  layout()->addWidget(content);
  content->setVisible(true);
}

void VideoPage::fail(const QString &reason) {
  state_ = State::Failed;
  surface_ = nullptr;
  QString text = QStringLiteral("This video could not be played.");
  if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
  show(new LoadErrorPanel(
      text, [this] { prepare(); }, this));
  Q_EMIT stateChanged();
}

void VideoPage::prepare() {
  chooseMediaBackend();
  // The previous player and relay go after the new ones are made, as "Try again" asks.
  QPointer<QMediaPlayer> oldPlayer = player_;
  QPointer<VideoStreamRelay> oldRelay = relay_;
  state_ = State::Preparing;
  surface_ = nullptr;
  auto *holder = new QWidget(this);
  auto *holderLayout = new QVBoxLayout(holder);
  holderLayout->addWidget(new Spinner(36, holder), 0, Qt::AlignCenter);
  show(holder);

  relay_ = new VideoStreamRelay(QUrl(item_.videoUrl.value_or(QString()).trimmed()), item_.headers, this);
  player_ = new QMediaPlayer(this);
  player_->setLoops(1);
  if (oldPlayer) {
    oldPlayer->stop();
    oldPlayer->deleteLater();
  }
  if (oldRelay) oldRelay->deleteLater();
  if (!relay_->start()) {
    fail(QStringLiteral("Unable to open a local stream."));
    return;
  }
  QMediaPlayer *player = player_;
  connect(player, &QMediaPlayer::errorOccurred, this, [this, player](QMediaPlayer::Error, const QString &text) {
    if (player != player_ || state_ == State::Failed) return;
    fail(text);
  });
  connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
    if (player != player_) return;
    if (status == QMediaPlayer::InvalidMedia && state_ != State::Failed) {
      fail(player->errorString());
    } else if (status == QMediaPlayer::LoadedMedia && state_ == State::Preparing) {
      state_ = State::Ready;
      surface_ = new VideoSurface(player, this);
      show(surface_);
      Q_EMIT stateChanged();
    }
  });
  player->setSource(relay_->localUrl());
}

}  // namespace file_viewer
