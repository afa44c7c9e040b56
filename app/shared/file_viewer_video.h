// The video page of the file viewer: the player streams the item's address through a relay
// of ours that adds the item's request headers, and the surface shows the frames with a play
// badge and a seek bar. Nothing plays by itself and nothing loops.
#pragma once

#include "core/media/video_stream_relay.h"
#include "shared/app_file_viewer.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QWidget>

class QVariantAnimation;
class QVideoSink;

namespace file_viewer {

// Frames on black in a box of the video's aspect ratio; a click plays or pauses; the badge
// shows while paused; the bar at the bottom shows played and buffered parts and seeks.
class VideoSurface : public QWidget {
  Q_OBJECT
 public:
  explicit VideoSurface(QMediaPlayer *player, QWidget *parent = nullptr);
  QVideoSink *sink() const { return sink_; }
  bool hasFrame() const { return !frame_.isNull(); }
  qreal badgeOpacity() const { return badgeOpacity_; }
  QRectF seekBarRect() const;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  QRectF videoRect() const;
  void seekTo(qreal x);
  void followState();

  QMediaPlayer *player_;
  QVideoSink *sink_;
  QImage frame_;
  qreal badgeOpacity_ = 1.0;
  QVariantAnimation *fade_;
  bool seeking_ = false;
  bool pressedOnVideo_ = false;
};

class VideoPage : public QWidget {
  Q_OBJECT
 public:
  enum class State { Preparing, Ready, Failed };
  VideoPage(const AppFileViewerItem &item, QWidget *parent = nullptr);
  ~VideoPage() override;

  State state() const { return state_; }
  QMediaPlayer *player() const { return player_; }
  VideoSurface *surface() const { return surface_; }
  VideoStreamRelay *relay() const { return relay_; }

 Q_SIGNALS:
  void stateChanged();

 protected:
  // A page paged away (hidden beside the shown one, or the viewer closing) stops playing.
  void hideEvent(QHideEvent *event) override;

 private:
  void prepare();
  void fail(const QString &reason);
  void show(QWidget *content);

  AppFileViewerItem item_;
  State state_ = State::Preparing;
  QPointer<QMediaPlayer> player_;
  QPointer<VideoStreamRelay> relay_;
  VideoSurface *surface_ = nullptr;
  QWidget *content_ = nullptr;
};

// Chooses the FFmpeg backend of Qt Multimedia (it decodes H.264 and WebM with the system's
// libavcodec) unless the environment already chose one; before the first player is made.
void chooseMediaBackend();

}  // namespace file_viewer
