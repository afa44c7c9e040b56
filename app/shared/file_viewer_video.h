// The video page of the file viewer: the video module streams the item's address through a
// local relay of its own that adds the item's request headers, and its surface shows the frames
// with a play badge and a seek bar. Nothing plays by itself and nothing loops.
#pragma once

#include "shared/app_file_viewer.h"
#include "shared/media_modules.h"

#include <QWidget>
#include <memory>

namespace file_viewer {

class VideoPage : public QWidget {
  Q_OBJECT
 public:
  enum class State { Preparing, Ready, Failed };
  VideoPage(const AppFileViewerItem &item, QWidget *parent = nullptr);
  ~VideoPage() override;

  State state() const { return state_; }
  // The video being played; null when the video module is missing or no stream could open.
  media_modules::VideoPlayback *playback() const { return playback_.get(); }
  // The picture, once ready.
  QWidget *surface() const { return surface_; }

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
  std::unique_ptr<media_modules::VideoPlayback> playback_;
  QWidget *surface_ = nullptr;
  QWidget *content_ = nullptr;
};

}  // namespace file_viewer
