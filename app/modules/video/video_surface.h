// The picture of a video page: frames on black in a box of the video's aspect ratio; a click
// plays or pauses; the badge shows while paused; the bar at the bottom shows played and
// buffered parts and seeks.
#pragma once

#include "shared/media_modules.h"

#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;
class QVideoSink;

class VideoSurface : public QWidget {
  Q_OBJECT
 public:
  VideoSurface(QMediaPlayer *player, media_modules::VideoLook look, QWidget *parent = nullptr);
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
  void keepDrag(bool keep);

  // The player may go first when its page tries again.
  QPointer<QMediaPlayer> player_;
  media_modules::VideoLook look_;
  QVideoSink *sink_;
  QImage frame_;
  qreal badgeOpacity_ = 1.0;
  QVariantAnimation *fade_;
  bool seeking_ = false;
  bool pressedOnVideo_ = false;
};
