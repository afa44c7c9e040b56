/*
 * Shows a list of files one page at a time, with a title bar above, thumbnails when there are at
 * least two files, and Share and Download below. The bytes of an item sit in one ItemBytes, made
 * on first demand by bytesAt, shared by the page, the thumbnail and both buttons, and kept until a
 * retry replaces it. Page changes reported by the pager move the current index, and the strip and
 * header follow it. Share and Download run one at a time through runFileAction, and their
 * coroutines watch the viewer through a QPointer because it can be closed while they wait.
 */
#include "shared/app_file_viewer.h"

#include "core/platform/save_downloaded_file.h"
#include "core/platform/vemtor_share_service.h"
#include "core/task_util.h"
#include "shared/await_dialog.h"
#include "shared/escape_to_close.h"
#include "shared/file_kind.h"
#include "shared/file_viewer_parts.h"
#include "shared/icons.h"
#include "shared/image_decoder.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/page_stack.h"
#include "shared/plain_text.h"
#include "shared/swipe_page_view.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace file_viewer;

// ---- Items

namespace {

// Only the name is lowered, so the extensions have to be given in lower case.
bool nameEndsWith(const AppFileViewerItem &item, std::initializer_list<const char *> extensions) {
  const QString name = item.name.toLower();
  for (const char *extension : extensions)
    if (name.endsWith(QLatin1String(extension))) return true;
  return false;
}

}  // namespace

// One sign is enough: a file called CLIP.MP4 counts as a video even when its MIME type is missing
// or says something else.
bool isVideoFile(const QString &messageType, const std::optional<QString> &mimeType, const QString &name) {
  if (messageType.compare(QLatin1String("video"), Qt::CaseInsensitive) == 0) return true;
  if (mimeType.value_or(QString()).toLower().startsWith(QLatin1String("video/"))) return true;
  const QString lowerName = name.toLower();
  for (const char *extension : {".mp4", ".mov", ".m4v", ".webm"})
    if (lowerName.endsWith(QLatin1String(extension))) return true;
  return false;
}

bool AppFileViewerItem::isVideo() const { return isVideoFile(messageType, mimeType, name); }

bool AppFileViewerItem::isPdf(const QByteArray &content) const {
  // A name ending in .pdf settles it even when file_kind finds no PDF in the type or the content.
  return file_kind::isPdf(mimeType, name, content) || nameEndsWith(*this, {".pdf"});
}

bool AppFileViewerItem::isImage(const QByteArray &content) const { return file_kind::isImage(mimeType, name, content); }

QString formatFileSize(qint64 bytes) {
  constexpr qint64 kKilo = 1024;
  constexpr qint64 kMega = 1024 * 1024;
  constexpr qint64 kGiga = 1024 * 1024 * 1024;
  if (bytes < kKilo) return QStringLiteral("%1 B").arg(bytes);
  if (bytes < kMega) return QStringLiteral("%1 KB").arg(double(bytes) / kKilo, 0, 'f', 1);
  if (bytes >= kGiga) return QStringLiteral("%1 GB").arg(double(bytes) / kGiga, 0, 'f', 1);
  return QStringLiteral("%1 MB").arg(double(bytes) / kMega, 0, 'f', 1);
}

namespace file_viewer {

// ---- The title of the top bar

class ViewerTitle : public QWidget {
 public:
  explicit ViewerTitle(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  void set(const QString &title, const QString &subtitle) {
    title_ = title;
    subtitle_ = subtitle;
    // The text is painted rather than held in labels, so the accessible name is what gives it to a
    // screen reader.
    setAccessibleName(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
    updateGeometry();
    update();
  }
  QString subtitle() const { return subtitle_; }
  QSize sizeHint() const override { return {200, 48}; }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    QFont titleFont = font();
    titleFont.setWeight(QFont::DemiBold);
    const QFont small = scaledFont(font(), 0.85);
    const QFontMetrics tm(titleFont), sm(small);
    // Centres the two lines as one block: with line heights of 20 and 16 in the 56 high bar the
    // block is 38 high, the title starts at 9 and the subtitle at 31. Without a subtitle the title
    // is centred alone.
    const int total = tm.height() + (subtitle_.isEmpty() ? 0 : 2 + sm.height());
    int y = (height() - total) / 2;
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRect(0, y, width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               long_text::elided(tm, title_, width()));
    if (subtitle_.isEmpty()) return;
    y += tm.height() + 2;
    p.setFont(small);
    p.setPen(white(0.7));
    p.drawText(QRect(0, y, width(), sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               long_text::elided(sm, subtitle_, width()));
  }

 private:
  QString title_;
  QString subtitle_;
};

// ---- Thumbnails

class Thumbnail : public QAbstractButton {
 public:
  Thumbnail(const AppFileViewerItem &item, int index, ItemBytes *bytes, QWidget *parent)
      : QAbstractButton(parent), item_(item), bytes_(bytes) {
    setObjectName(QStringLiteral("file-thumbnail-%1").arg(index));
    setAccessibleName(item.name);
    setPlainToolTip(this, item.name);
    setFixedSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    if (item_.isImage() && bytes_) {
      // A failed load keeps the small spinner; the page itself shows the error.
      spinner_ = new Spinner(15, this);
      spinner_->move((48 - 15) / 2, (48 - 15) / 2);
      // The bytes are shared with the page and may have finished already, in which case the signal
      // would not come for this thumbnail; then they are shown at once.
      if (bytes_->state() == ItemBytes::State::Loading)
        connect(bytes_, &ItemBytes::finished, this, [this] { showBytes(); });
      else
        showBytes();
    }
  }
  void setCurrent(bool current) {
    current_ = current;
    update();
  }
  bool hasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(box, 5, 5);
    p.fillPath(clip, QColor(0x20, 0x25, 0x26));
    if (!picture_.isNull()) {
      p.save();
      p.setClipPath(clip);
      // Fills the square and lets the clip cut the rest: a picture of 400 by 200 is drawn 92 by 46
      // over the 46 by 46 box, losing 23 at the left and at the right.
      const QSizeF size = picture_.deviceIndependentSize().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
      p.drawPixmap(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), picture_,
                   QRectF(picture_.rect()));
      p.restore();
    } else if (!item_.isImage()) {
      const QString icon = item_.isVideo() ? QStringLiteral("play_circle") : QStringLiteral("description");
      p.drawPixmap(QPointF(12, 12), tintedIcon(icon, 24, white(0.7), devicePixelRatioF()));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(current_ ? QPen(kAccent, 2) : QPen(white(0.24), 1));
    // The 2 wide pen centred on the box edge covers whole pixels as it is; the 1 wide pen has to
    // move in by half a pixel to do the same instead of blurring over two.
    p.drawRoundedRect(current_ ? box : box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  }

 private:
  QCoro::Task<> showBytes() {
    QPointer<Thumbnail> self(this);
    if (!bytes_ || bytes_->state() != ItemBytes::State::Ready) co_return;
    const QPixmap pixmap = co_await image_decoder::load(bytes_->bytes());
    // The strip can be gone by the time the picture is decoded, so no member is touched before
    // this check. A picture that cannot be decoded leaves the spinner in place.
    if (!self || pixmap.isNull()) co_return;
    picture_ = pixmap;
    delete spinner_;
    spinner_ = nullptr;
    update();
  }

  AppFileViewerItem item_;
  QPointer<ItemBytes> bytes_;
  QPointer<Spinner> spinner_;
  QPixmap picture_;
  bool current_ = false;
};

class ThumbnailStrip : public QScrollArea {
 public:
  // Calls back into the viewer for the bytes while the viewer is still in its own constructor, so
  // the viewer's items must be set before the strip is made.
  ThumbnailStrip(AppFileViewer *viewer, const QList<AppFileViewerItem> &items, QWidget *parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("fileViewerThumbnails"));
    setFixedHeight(58);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    auto *row = new DarkGround(Qt::black);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 5, 8, 5);
    layout->setSpacing(5);
    for (int i = 0; i < items.size(); ++i) {
      // Every picture's bytes are asked for as soon as the strip is made.
      ItemBytes *bytes = items[i].isImage() ? viewer->bytesAt(i) : nullptr;
      auto *thumb = new Thumbnail(items[i], i, bytes, row);
      connect(thumb, &QAbstractButton::clicked, viewer, [viewer, i] { viewer->showPage(i); });
      layout->addWidget(thumb);
      thumbs_.append(thumb);
    }
    layout->addStretch(1);
    setWidget(row);
  }
  void setCurrent(int index) {
    for (int i = 0; i < thumbs_.size(); ++i) thumbs_[i]->setCurrent(i == index);
    // Scrolls 24 pixels further than the thumbnail needs: past the gap of 5, 19 pixels of the
    // neighbour show that the row goes on. An index outside the list unmarks every thumbnail and
    // scrolls nowhere.
    if (index >= 0 && index < thumbs_.size()) ensureWidgetVisible(thumbs_[index], 24, 0);
  }
  QWidget *thumbnail(int index) const { return thumbs_.value(index); }

 private:
  QList<Thumbnail *> thumbs_;
};

}  // namespace file_viewer

// ---- The page

AppFileViewer::AppFileViewer(QList<AppFileViewerItem> items, int initialIndex, QString title,
                             QList<AppFileViewerAction> actions, QWidget *parent)
    : QWidget(parent), items_(std::move(items)), actions_(std::move(actions)), title_(std::move(title)) {
  setObjectName(QStringLiteral("appFileViewer"));
  // With three items an index of 7 becomes 2 and -1 becomes 0. The inner qMax keeps the upper
  // bound from dropping below the lower one when the list is empty.
  currentIndex_ = qBound(0, initialIndex, qMax(0, count() - 1));

  auto *content = new QWidget;
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new EscapeToClose(content, this));
  auto *layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto *bar = new QWidget(content);
  bar->setFixedHeight(56);
  auto *barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 0, 0, 0);
  barLayout->setSpacing(4);
  auto *closeButton = new ViewerButton(QStringLiteral("close"), QStringLiteral("Close"), bar);
  connect(closeButton, &QAbstractButton::clicked, this, [this] { close(); });
  barLayout->addWidget(closeButton);
  titleView_ = new ViewerTitle(bar);
  barLayout->addWidget(titleView_, 1);
  for (const AppFileViewerAction &action : actions_) {
    auto *button = new ViewerButton(action.icon, action.label, bar);
    if (action.destructive) button->setIconColor(QColor(0xFF, 0x6B, 0x6B));
    // Not held back while Share or Download runs. The page goes first, so what the callback
    // opens appears over the page below the viewer.
    connect(button, &QAbstractButton::clicked, this, [this, onPressed = action.onPressed] {
      close();
      // An action without a callback just closes the viewer.
      if (onPressed) onPressed();
    });
    barLayout->addWidget(button);
    actionButtons_.append(button);
  }
  barLayout->addSpacing(6);
  layout->addWidget(bar);

  pages_ = new SwipePageView(
      count(), [this](int index) { return buildPage(index); }, currentIndex_, content);
  connect(pages_, &SwipePageView::currentPageChanged, this, [this](int index) {
    preparePreview(index);
    setCurrent(index);
  });
  layout->addWidget(pages_, 1);

  // A single file gets no strip, so strip_ stays null and its users check for that.
  if (count() >= 2) {
    strip_ = new ThumbnailStrip(this, items_, content);
    layout->addWidget(strip_);
  }

  auto *bottom = new QWidget(content);
  auto *bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(8, 6, 8, 10);
  auto *share = new ViewerButton(QStringLiteral("share"), QStringLiteral("Share"), bottom);
  auto *download = new ViewerButton(QStringLiteral("download"), QStringLiteral("Download"), bottom);
  share->setShowsText(true);
  download->setShowsText(true);
  share_ = share;
  download_ = download;
  connect(share_, &QAbstractButton::clicked, this,
          [this] { runDetached(shareCurrent(), QStringLiteral("share a file")); });
  connect(download_, &QAbstractButton::clicked, this,
          [this] { runDetached(downloadCurrent(), QStringLiteral("download a file")); });
  // The stretches share the spare width 1 to 2 to 1: of 400 pixels, 100 go to the outside of each
  // button and 200 between them.
  bottomLayout->addStretch(1);
  bottomLayout->addWidget(share_);
  bottomLayout->addStretch(2);
  bottomLayout->addWidget(download_);
  bottomLayout->addStretch(1);
  layout->addWidget(bottom);

  // The first page is set up by hand, without waiting for the pager to report a change. This comes
  // last because setCurrent writes to the title and the strip, which must exist by then.
  preparePreview(currentIndex_);
  setCurrent(currentIndex_);
}

AppFileViewer::~AppFileViewer() = default;

void AppFileViewer::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
}

QString AppFileViewer::pageKind() const {
  auto *page = qobject_cast<FilePage *>(pages_->page(currentIndex_));
  // A page that is not there, or is not a FilePage, is reported as loading.
  if (!page) return QStringLiteral("loading");
  switch (page->shows()) {
    case FilePage::Shows::Loading:
      return QStringLiteral("loading");
    case FilePage::Shows::Video:
      return QStringLiteral("video");
    case FilePage::Shows::Pdf:
      return QStringLiteral("pdf");
    case FilePage::Shows::Image:
      return QStringLiteral("image");
    case FilePage::Shows::Unsupported:
      return QStringLiteral("file");
    case FilePage::Shows::Error:
      return QStringLiteral("error");
  }
  return QStringLiteral("loading");
}

bool AppFileViewer::hasThumbnailStrip() const { return strip_ != nullptr; }

QWidget *AppFileViewer::thumbnail(int index) const { return strip_ ? strip_->thumbnail(index) : nullptr; }

// Returns null only for an index outside the list. The viewer is the parent of each ItemBytes, so
// they go with it.
ItemBytes *AppFileViewer::bytesAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  if (ItemBytes *bytes = bytes_.value(index)) return bytes;
  auto *bytes = new ItemBytes(items_[index], this);
  bytes_.insert(index, bytes);
  return bytes;
}

void AppFileViewer::preparePreview(int index) {
  // Videos are left out here; their bytes are asked for when buildPage makes their page.
  if (index < 0 || index >= count() || items_[index].isVideo()) return;
  bytesAt(index);
}

QWidget *AppFileViewer::buildPage(int index) {
  // Every kind asks for its bytes here: a streamed video's whole file then loads in the
  // background for Share and Download.
  return new FilePage(items_[index], bytesAt(index), [this, index] { retry(index); });
}

// The order matters. The old bytes leave the map first, or bytesAt would hand the same failed load
// back; the new ones are in place before the page is rebuilt from them. The old object is deleted
// later because the page asking for the retry was built on it.
void AppFileViewer::retry(int index) {
  if (ItemBytes *old = bytes_.take(index)) old->deleteLater();
  bytesAt(index);
  pages_->rebuild(index);
}

void AppFileViewer::setCurrent(int index) {
  // Set first, as updateHeader reads it; the signal goes out last, so listeners find the strip and
  // header already changed.
  currentIndex_ = index;
  if (strip_) strip_->setCurrent(index);
  updateHeader();
  Q_EMIT currentIndexChanged(index);
}

// For the second of three files with the caption " Invoice " this gives "Invoice  •  2 / 3". A
// single file without a caption gives an empty text, and the title then stands alone.
QString AppFileViewer::headerSubtitle() const {
  QStringList parts;
  const QString caption = items_.value(currentIndex_).subtitle.value_or(QString()).trimmed();
  if (!caption.isEmpty()) parts << caption;
  if (count() > 1) parts << QStringLiteral("%1 / %2").arg(currentIndex_ + 1).arg(count());
  return parts.join(QStringLiteral("  •  "));
}

void AppFileViewer::updateHeader() { titleView_->set(title_, headerSubtitle()); }

// Changes no state itself: the index, strip and header follow when the pager reports the new page.
void AppFileViewer::showPage(int index) { pages_->animateTo(index); }

void AppFileViewer::close() { EscapeToClose::closePageOf(this); }

// Takes the action by value on purpose: a coroutine lambda reads its captures from the closure
// object, which therefore has to live in this frame until the action has finished.
QCoro::Task<> AppFileViewer::runFileAction(std::function<QCoro::Task<>()> action) {
  if (busy_) co_return;
  QPointer<AppFileViewer> self(this);
  // Set before the first wait, so a second call made while the action runs returns at once.
  busy_ = true;
  share_->setEnabled(false);
  download_->setEnabled(false);
  Q_EMIT busyChanged(true);
  try {
    co_await action();
  } catch (const std::exception &e) {
    if (self) MessageBar::show(this, errorText(e));
  }
  // Success and a reported error both arrive here, so the buttons come back after either; if the
  // viewer has gone there is nothing left to restore.
  if (!self) co_return;
  busy_ = false;
  share_->setEnabled(true);
  download_->setEnabled(true);
  Q_EMIT busyChanged(false);
}

QCoro::Task<> AppFileViewer::shareCurrent() {
  // The index is taken at the click, so swiping on while the bytes load does not change which file
  // is shared.
  const int index = currentIndex_;
  QPointer<AppFileViewer> self(this);
  std::function<QCoro::Task<>()> action = [self, index]() -> QCoro::Task<> {
    if (!self) co_return;
    // A copy, because the name, type and share text are still needed after the wait, when the
    // viewer may be closed.
    const AppFileViewerItem item = self->items_[index];
    const QByteArray bytes = co_await self->bytesAt(index)->wait();
    co_await VemtorShareService::shareAttachment(bytes, item.name, item.mimeType.value_or(QString()), item.shareText);
  };
  co_await runFileAction(std::move(action));
}

QCoro::Task<> AppFileViewer::downloadCurrent() {
  const int index = currentIndex_;
  QPointer<AppFileViewer> self(this);
  std::function<QCoro::Task<>()> action = [self, index]() -> QCoro::Task<> {
    if (!self) co_return;
    const QString name = self->items_[index].name;
    const QByteArray bytes = co_await self->bytesAt(index)->wait();
    const bool saved = co_await saveDownloadedFile(bytes, name);
    // Confirmed only when the save reports true and the viewer is still open; a false result ends
    // the action without a message.
    if (saved && self) MessageBar::show(self, QStringLiteral("File saved."), std::chrono::seconds(4));
  };
  co_await runFileAction(std::move(action));
}

QCoro::Task<> showAppFileViewer(QWidget *context, QList<AppFileViewerItem> items, QString title,
                                QList<AppFileViewerAction> actions, int initialIndex) {
  // With nothing to show or no widget to find the page stack from, the caller's wait ends at once.
  if (items.isEmpty() || !context) co_return;
  auto *viewer = new AppFileViewer(std::move(items), initialIndex, std::move(title), std::move(actions));
  // The shared wait: a wait on the viewer's own signal is never resumed once the viewer is gone.
  QCoro::Task<> closed = awaitClosed(viewer, &QObject::destroyed);
  // The wait is set up before the push, so it is already listening when the viewer appears; the
  // caller resumes once the viewer is destroyed.
  PageStack::of(context)->push(viewer);
  co_await std::move(closed);
}
