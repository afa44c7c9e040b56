// The video module: Qt Multimedia's player over the local relay, and the surface that shows it.
#include "shared/media_modules.h"
#include "video_stream_relay.h"
#include "video_surface.h"

#include <QMediaPlayer>
#include <QPointer>

namespace {

// The FFmpeg backend of Qt Multimedia decodes H.264 and WebM with the system's libavcodec;
// chosen before the first player is made, unless the environment already chose one.
void chooseMediaBackend() {
  // The variable is set for the whole process, so it also governs players made elsewhere later.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

// One video being played: the player reads from the relay's local address, and the outcome of
// loading goes out through the callbacks. `ready` is called at most once and not after a failure;
// `failed` is called at most once but may still follow `ready`.
class Playback : public media_modules::VideoPlayback {
 public:
  Playback(const QUrl &upstream, const media_modules::VideoModule::Headers &headers, media_modules::VideoLook look,
           media_modules::VideoModule::Callbacks callbacks)
      : relay_(upstream, headers), look_(std::move(look)), callbacks_(std::move(callbacks)) {
    player_.setLoops(1);
  }

  ~Playback() override {
    // The player stops reading before its relay goes.
    player_.stop();
  }

  bool start() {
    // The relay must run first, because the player is given its address below. A failure here is
    // told by the return value alone, without a callback.
    if (!relay_.start()) return false;
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                     [this](QMediaPlayer::Error, const QString &text) { fail(text); });
    QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_, [this](QMediaPlayer::MediaStatus status) {
      // One broken source can raise both this status and errorOccurred; fail() passes on the first
      // of them.
      if (status == QMediaPlayer::InvalidMedia) {
        fail(player_.errorString());
      } else if (status == QMediaPlayer::LoadedMedia && !ready_ && !failed_) {
        ready_ = true;
        if (callbacks_.ready) callbacks_.ready();
      }
    });
    // Set last, so that a status or error raised while the source is being set already finds its
    // handlers.
    player_.setSource(relay_.localUrl());
    return true;
  }

  QWidget *createSurface(QWidget *parent) override {
    // The surface gets `parent` as its parent and may be destroyed with it. The QPointer then
    // turns null, and hasFrame and badgeOpacity fall back to false and 1.0.
    surface_ = new VideoSurface(&player_, look_, parent);
    return surface_;
  }
  bool isPlaying() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
  void play() override { player_.play(); }
  void pause() override { player_.pause(); }
  bool hasFrame() const override { return surface_ && surface_->hasFrame(); }
  qreal badgeOpacity() const override { return surface_ ? surface_->badgeOpacity() : 1.0; }
  QUrl localUrl() const override { return relay_.localUrl(); }
  int relayedRequests() const override { return relay_.relayedRequests(); }

 private:
  void fail(const QString &reason) {
    if (failed_) return;
    failed_ = true;
    if (callbacks_.failed) callbacks_.failed(reason);
  }

  // Declared first, so that it goes last.
  VideoStreamRelay relay_;
  QMediaPlayer player_;
  media_modules::VideoLook look_;
  media_modules::VideoModule::Callbacks callbacks_;
  QPointer<VideoSurface> surface_;
  bool ready_ = false;
  bool failed_ = false;
};

class Module : public media_modules::VideoModule {
 public:
  std::unique_ptr<media_modules::VideoPlayback> open(const QUrl &upstream, const Headers &headers,
                                                     const media_modules::VideoLook &look,
                                                     Callbacks callbacks) const override {
    chooseMediaBackend();
    auto playback = std::make_unique<Playback>(upstream, headers, look, std::move(callbacks));
    // Null means that the relay did not start; later trouble arrives through the `failed`
    // callback.
    if (!playback->start()) return nullptr;
    return playback;
  }
};

}  // namespace

// The module is a static object of this library: the caller must not delete it.
extern "C" Q_DECL_EXPORT const media_modules::VideoModule *vemtorVideoModule() {
  static const Module module;
  return &module;
}
