/*
 * Takes one video page through preparing, ready and failed. prepare() puts up a spinner and has
 * the video module open the address; the module's callbacks then swap in the playback's surface or
 * an error panel, whose button calls prepare() again. surface_ is cleared whenever show() is about
 * to replace the player's picture.
 */
#include "shared/file_viewer_video.h"

#include "shared/file_viewer_parts.h"
#include "shared/icons.h"
#include "shared/swipe_page_view.h"

#include <QVBoxLayout>

namespace file_viewer {

namespace {
constexpr int kBadgeIcon = 44;
}  // namespace

VideoPage::VideoPage(const AppFileViewerItem &item, QWidget *parent) : QWidget(parent), item_(item) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  prepare();
}

// Left to the QWidget base destructor, the child widgets would be deleted only after the members,
// playback_ among them, are gone.
VideoPage::~VideoPage() {
  // The surface draws the player's frames: it goes before the player.
  delete content_;
  playback_.reset();
}

void VideoPage::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // Nothing here resumes the video when the page is shown again.
  if (playback_ && playback_->isPlaying()) playback_->pause();
}

void VideoPage::show(QWidget *content) {
  // The old content can be the error panel whose click is still being handled, so it must outlive
  // this call.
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
  state_ = State::Preparing;
  surface_ = nullptr;
  auto *holder = new QWidget(this);
  auto *holderLayout = new QVBoxLayout(holder);
  holderLayout->addWidget(new Spinner(36, holder), 0, Qt::AlignCenter);
  show(holder);

  const media_modules::VideoModule *video = media_modules::video();
  if (!video) {
    playback_.reset();
    fail(QString());
    return;
  }
  media_modules::VideoLook look;
  look.accent = kAccent;
  look.playIcon = tintedIcon(QStringLiteral("play_arrow"), kBadgeIcon, Qt::white, devicePixelRatioF());
  look.keepsDragProperty = SwipePageView::kKeepsDrag;
  media_modules::VideoModule::Callbacks callbacks;
  callbacks.ready = [this] {
    // A ready signal that repeats or follows a failure is dropped, so one attempt makes at most
    // one surface.
    if (state_ != State::Preparing) return;
    state_ = State::Ready;
    // playback_ is assigned only after open() has returned, so this callback must not run inside
    // open().
    surface_ = playback_->createSurface(this);
    show(surface_);
    Q_EMIT stateChanged();
  };
  callbacks.failed = [this](const QString &reason) {
    if (state_ != State::Failed) fail(reason);
  };
  const QUrl url(item_.videoUrl.value_or(QString()).trimmed());
  // The previous playback goes after the new one is made, as "Try again" asks.
  std::unique_ptr<media_modules::VideoPlayback> next = video->open(url, item_.headers, look, std::move(callbacks));
  playback_ = std::move(next);
  if (!playback_) fail(QStringLiteral("Unable to open a local stream."));
}

}  // namespace file_viewer
