// The media that only some screens show — HEIF photos, PDFs, video — are decoded and played by
// modules: libraries of their own beside libApp (libvemtor_heif.so, libvemtor_pdf.so,
// libvemtor_video.so) with the codecs, Qt Pdf and Qt Multimedia behind them, loaded the first
// time a screen needs one, so that a start which never shows such media maps none of them.
//
// Each module exports one C function (kHeifEntry, ...) that returns its interface below. A
// module that cannot be loaded is logged once and its function here answers null; the screen
// then shows its own failure (the viewer's unsupported page, a preview without a picture, a
// video that cannot be played).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace media_modules {

// HEIF/HEIC photos through libheif. Safe to call from any thread.
class HeifModule {
 public:
  virtual ~HeifModule() = default;
  // Whether libheif reads these bytes (a supported HEIF brand).
  virtual bool isHeif(const QByteArray &bytes) const = 0;
  // The primary image at full size; a null image when it cannot be decoded.
  virtual QImage decode(const QByteArray &bytes) const = 0;
};

// PDFs through Qt Pdf.
class PdfModule {
 public:
  virtual ~PdfModule() = default;
  // Page 1 rendered at the size `pixelsFor` gives for its size in points; a null image when the
  // bytes are no readable PDF. Safe to call from any thread: renders one document at a time.
  virtual QImage renderFirstPage(const QByteArray &bytes, const std::function<QSize(QSizeF)> &pixelsFor) const = 0;
  // A scrolling view of every page at the width of the view; its "pageCount" property holds the
  // number of pages. On the UI thread.
  virtual QWidget *createView(const QByteArray &bytes, QWidget *parent) const = 0;
};

// What the video surface draws that belongs to the program's look, and how it tells a page
// view not to take a drag along the seek bar.
struct VideoLook {
  QColor accent;
  QPixmap playIcon;              // white, for the badge on a paused video
  QByteArray keepsDragProperty;  // set true on the surface while the seek bar is dragged
};

// One video of a page: a local relay that adds the request headers (the player cannot send
// any) and a player over it. The surface exists once the media is loaded.
class VideoPlayback {
 public:
  virtual ~VideoPlayback() = default;
  // Frames on black with a play badge while paused and a seek bar; a click plays or pauses.
  virtual QWidget *createSurface(QWidget *parent) = 0;
  virtual bool isPlaying() const = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Seams for tests: whether the surface shows a frame, the badge's opacity, the relay's
  // address and how many of the player's requests went on to the real address.
  virtual bool hasFrame() const = 0;
  virtual qreal badgeOpacity() const = 0;
  virtual QUrl localUrl() const = 0;
  virtual int relayedRequests() const = 0;
};

class VideoModule {
 public:
  using Headers = QList<QPair<QByteArray, QByteArray>>;
  struct Callbacks {
    std::function<void()> ready;                  // the media is loaded: make the surface
    std::function<void(const QString &)> failed;  // the reason, possibly empty
  };
  virtual ~VideoModule() = default;
  // Starts streaming `upstream` with `headers` (sent only to its origin); null when no local
  // stream can be opened. The callbacks are called on the UI thread while the playback lives.
  virtual std::unique_ptr<VideoPlayback> open(const QUrl &upstream, const Headers &headers, const VideoLook &look,
                                              Callbacks callbacks) const = 0;
};

inline constexpr const char *kHeifEntry = "vemtorHeifModule";
inline constexpr const char *kPdfEntry = "vemtorPdfModule";
inline constexpr const char *kVideoEntry = "vemtorVideoModule";

// The modules, loaded on the first call; null when the module cannot be loaded.
const HeifModule *heif();
const PdfModule *pdf();
const VideoModule *video();

// Where the modules are looked for: the folder of the library (or program) that holds this code
// by default. Only before the first module is loaded; a seam for tests.
void setFolder(const QString &folder);

}  // namespace media_modules
