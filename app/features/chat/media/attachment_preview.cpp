/*
 * Shows a chat attachment inside its bubble and fetches its bytes for both the preview and the
 * file viewer. An AttachmentPreview starts from a picture already decoded, if there is one, loads
 * the bytes through a shared AttachmentBytes, and turns them into a pixmap outside of painting.
 * layout() must run before paint(), because it sets the rectangles that paint() relies on and has
 * the picture scaled to them. After waiting for bytes, a load is compared with previewBytes_ to
 * see whether it still belongs to the message.
 */
#include "features/chat/media/attachment_preview.h"

#include "core/errors.h"
#include "core/media/attachment_cache.h"
#include "core/media/chat_media_loader.h"
#include "core/media/decoded_images.h"
#include "core/media/media_cache_keys.h"
#include "core/net/api_client.h"
#include "core/task_util.h"
#include "features/chat/common/chat_display.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/file_kind.h"
#include "shared/image_decoder.h"
#include "shared/long_text.h"
#include "shared/pdf_first_page.h"
#include "theme/theme.h"

#include <QCoro/QCoroSignal>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <algorithm>

namespace attachment_preview {

namespace {

QString lower(const std::optional<QString> &text) { return text.value_or(QString()).toLower(); }

}  // namespace

// As the file viewer decides: the server's type, or by the name when that type is generic.
bool isImage(const ChatMessage &m) {
  return file_kind::isImage(m.attachmentMime, m.attachmentName.value_or(QString()));
}

// Either sign is enough, so a PDF sent with a generic type is still found by its name; lower()
// makes both tests ignore case.
bool isPdf(const ChatMessage &m) {
  return lower(m.attachmentMime).contains(QLatin1String("pdf")) ||
         lower(m.attachmentName).endsWith(QLatin1String(".pdf"));
}

bool isVideo(const ChatMessage &m) {
  return isVideoFile(m.messageType, m.attachmentMime, m.attachmentName.value_or(QString()));
}

bool hasVisualPreview(const ChatMessage &m) { return isImage(m) || isPdf(m) || isVideo(m); }

// Units change at 1024 and 1048576 bytes, and only the larger ones get a decimal: 1000 gives "1000
// B", 1536 gives "1.5 KB" and 5242880 gives "5.0 MB".
QString formatBytes(qint64 n) {
  if (n < 1024) return QStringLiteral("%1 B").arg(n);
  if (n >= 1048576) return QStringLiteral("%1 MB").arg(QString::number(n / 1048576.0, 'f', 1));
  return QStringLiteral("%1 KB").arg(QString::number(n / 1024.0, 'f', 1));
}

// The order decides: the message type speaks first, so a voice note keeps the microphone whatever
// its mime type, and a photo sent as a document gets the general file icon.
QString attachmentIcon(const ChatMessage &m) {
  const QString &type = m.messageType;
  const QString mime = m.attachmentMime.value_or(QString());
  if (type == QLatin1String("voice")) return QStringLiteral("mic");
  if (type == QLatin1String("image")) return QStringLiteral("image");
  if (type == QLatin1String("video") || mime.startsWith(QLatin1String("video/")))
    return QStringLiteral("video_library");
  if (mime.contains(QLatin1String("pdf"))) return QStringLiteral("picture_as_pdf");
  return QStringLiteral("description");
}

// The parts go from size to duration to kind, and absent ones leave no separator. A voice note of
// 1536 bytes and 12 seconds reads "1.5 KB - 12s - " followed by the word for a voice note. Without
// texts the English ones are used.
QString informationLine(const ChatMessage &m, const AppLocalizations *texts) {
  QStringList parts;
  if (m.attachmentSize) parts.append(formatBytes(*m.attachmentSize));
  if (m.voiceDurationSeconds) parts.append(QStringLiteral("%1s").arg(*m.voiceDurationSeconds));
  const QString &type = m.messageType;
  const AppLocalizations &l10n = texts ? *texts : AppLocalizationsScope::english();
  if (type == QLatin1String("image"))
    parts.append(l10n.image());
  else if (type == QLatin1String("video"))
    parts.append(l10n.videoMessage());
  else if (type == QLatin1String("voice"))
    parts.append(l10n.voiceNote());
  else if (type == QLatin1String("document"))
    parts.append(l10n.document());
  else
    parts.append(l10n.attachment());
  parts.removeAll(QString());
  return parts.join(QStringLiteral(" - "));
}

int uploadPercent(const ChatMessage &m) { return qRound(qBound(0.0, m.uploadProgress.value_or(0.0), 1.0) * 100); }

}  // namespace attachment_preview

using namespace attachment_preview;

// ---- AttachmentBytes

std::shared_ptr<AttachmentBytes> AttachmentBytes::start(ApiClient *api, const ChatMessage &message) {
  auto load = std::make_shared<AttachmentBytes>();
  runDetached(run(load, QPointer<ApiClient>(api), message), QStringLiteral("load a chat attachment"));
  return load;
}

// Takes its arguments by value because they have to outlive the caller's while the coroutine is
// suspended. The state is set before finished() is emitted, on success and on failure alike, so
// whoever wakes up on the signal finds the result in place.
QCoro::Task<> AttachmentBytes::run(std::shared_ptr<AttachmentBytes> self, QPointer<ApiClient> api,
                                   ChatMessage message) {
  try {
    if (!api) throw AppError(QStringLiteral("Unable to download this file."));
    self->bytes_ = co_await loadChatAttachmentBytes(*api, message);
    self->state_ = State::Ready;
  } catch (const std::exception &e) {
    qDebug().noquote() << "Unable to load a chat attachment:" << errorText(e);
    self->error_ = errorText(e);
    self->state_ = State::Failed;
  }
  Q_EMIT self->finished();
}

QCoro::Task<QByteArray> AttachmentBytes::wait(std::shared_ptr<AttachmentBytes> load) {
  // finished() comes once. A load already over, which can happen before start() returns when there
  // is no api, would never wake a waiter, so the signal is awaited only while loading.
  if (load->state_ == State::Loading) co_await qCoro(load.get(), &AttachmentBytes::finished);
  if (load->state_ == State::Failed) throw AppError(load->error_);
  // A copy: QCoro moves from an lvalue given to co_return, which would empty the shared bytes.
  const QByteArray copy = load->bytes_;
  co_return copy;
}

// ---- AttachmentPreview

namespace {

constexpr int kRadius = 7;
constexpr int kInfoPadding = 8;
constexpr int kIconBox = 36;
constexpr int kMinVisualWidth = 220;
constexpr int kMaxVisualWidth = 310;
constexpr int kMaxPlainWidth = 360;

QString pdfPageKey(const QByteArray &bytes, int width) {
  return QStringLiteral("pdf-first-page:%1:%2").arg(decodedImageKey(bytes)).arg(width);
}

QColor loadingGround(bool dark) { return dark ? QColor(0xFF26332F) : QColor(0xFFF1F4F2); }

// The most a photo preview shows, in device pixels: what it is decoded to, never the whole photo.
QSize photoBox() {
  const qreal dpr = qMax<qreal>(1.0, qApp->devicePixelRatio());
  return QSize(qRound(kMaxVisualWidth * dpr), qRound(kImageHeight * dpr));
}

}  // namespace

AttachmentPreview::AttachmentPreview(ApiClient *api, ChatMessage message, QObject *parent)
    : QObject(parent), api_(api), message_(std::move(message)) {
  takeHeldPicture();
  ensureLoaded();
}

// A message for the same file, say with new upload progress, keeps the picture and the load; the
// keys have to be compared before message_ is overwritten. For another file, dropping
// previewBytes_ also marks a load still waiting for its bytes as outdated, which showBytes()
// notices.
void AttachmentPreview::setMessage(ChatMessage message) {
  const bool sameFile = chatAttachmentCacheKey(message) == chatAttachmentCacheKey(message_);
  message_ = std::move(message);
  if (!sameFile) {
    previewBytes_.reset();
    pixmap_ = QPixmap();
    failed_ = false;
    takeHeldPicture();
  }
  ensureLoaded();
}

// The picture that can be drawn in the first frame: an upload's own photo or a cached photo
// whose preview was decoded before. Nothing is decoded here: that runs on a worker thread.
void AttachmentPreview::takeHeldPicture() {
  if (!isImage(message_) || isVideo(message_)) return;
  if (message_.localBytes && !message_.localBytes->isEmpty()) {
    if (std::optional<QPixmap> decoded = image_decoder::cached(*message_.localBytes, photoBox())) pixmap_ = *decoded;
    return;
  }
  if (const std::optional<QByteArray> held = AttachmentCache::instance().peek(chatAttachmentCacheKey(message_));
      held && !held->isEmpty())
    if (std::optional<QPixmap> decoded = image_decoder::cached(*held, photoBox())) pixmap_ = *decoded;
}

// Starts a load only when the file has none yet. A failed one stays in previewBytes_ and so isn't
// repeated here at each new message; attachmentBytes() is what tries again. Videos and plain files
// load nothing until their bytes are asked for.
void AttachmentPreview::ensureLoaded() {
  if (isVideo(message_) || !(isImage(message_) || isPdf(message_))) return;
  const bool hasUrl = !message_.attachmentUrl.value_or(QString()).trimmed().isEmpty();
  const bool hasLocal = message_.localBytes && !message_.localBytes->isEmpty();
  if ((hasUrl || hasLocal) && !previewBytes_) startLoad();
}

void AttachmentPreview::startLoad() {
  previewBytes_ = AttachmentBytes::start(api_, message_);
  runDetached(showBytes(previewBytes_), QStringLiteral("show a chat attachment"));
}

// Waits for the bytes, then for the decoding, and may find its owner gone after either; each wait
// is followed by a look at self before a member is touched. The load is passed in so that it can
// be told from a later one.
QCoro::Task<> AttachmentPreview::showBytes(std::shared_ptr<AttachmentBytes> load) {
  QPointer<AttachmentPreview> self(this);
  QByteArray bytes;
  try {
    bytes = co_await AttachmentBytes::wait(load);
  } catch (const std::exception &) {
    if (!self || previewBytes_ != load) co_return;
    // A picture found earlier outlives a failed load; only an empty preview turns to the
    // unavailable look.
    if (pixmap_.isNull()) failed_ = true;
    Q_EMIT changed();
    co_return;
  }
  if (!self || previewBytes_ != load || bytes.isEmpty()) co_return;             // nothing yet: keeps the loading look
  if (isVideo(message_) || !(isImage(message_) || isPdf(message_))) co_return;  // bytes for the viewer only
  if (isPdf(message_) && !isImage(message_)) {
    // The widest the picture can be, as the load may end before the first layout.
    const int width = qRound(kMaxVisualWidth * qMax<qreal>(1.0, qApp->devicePixelRatio()));
    QPixmap page;
    if (!QPixmapCache::find(pdfPageKey(bytes, width), &page)) {
      // Keeps the shape of the area at its widest: at a pixel ratio of 2 the box is 620 wide and
      // twice kPdfHeight high.
      const QSize box(width, qRound(kPdfHeight * width / qreal(kMaxVisualWidth)));
      const QImage image = co_await pdf_first_page::render(bytes, box);
      if (!self) co_return;
      page = QPixmap::fromImage(image);
      if (!page.isNull()) QPixmapCache::insert(pdfPageKey(bytes, width), page);
    }
    pixmap_ = page;
  } else {
    const QPixmap decoded = co_await image_decoder::load(bytes, photoBox());
    if (!self) co_return;
    // A new picture replaces the old one without a blank frame.
    if (!decoded.isNull()) pixmap_ = decoded;
  }
  failed_ = pixmap_.isNull();
  // Comes before changed(), so the repaint finds a fitted picture. If the load ends before the
  // first layout, the area is still empty and layout() does the scaling.
  scalePicture();
  Q_EMIT changed();
}

void AttachmentPreview::scalePicture() {
  shown_ = QPixmap();
  if (pixmap_.isNull() || pictureRect_.isEmpty()) return;
  if (isImage(message_)) {
    shown_ = coverPixmap(pixmap_, pictureRect_.size(), dpr_);
  } else {
    // A page is fitted whole into the area less 4 pixels at each edge. In an area 310 wide at a
    // pixel ratio of 2 it gets (310 - 8) * 2 = 604 device pixels. The ratio is set after scaling,
    // so that paint() sees logical sizes.
    const QSize room = (QSizeF(pictureRect_.size() - QSize(8, 8)) * dpr_).toSize();
    shown_ = pixmap_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown_.setDevicePixelRatio(dpr_);
  }
}

// The tests run from kind to state: a video never waits for a picture, and a held pixmap counts as
// ready even while bytes are still loading.
AttachmentPreview::Picture AttachmentPreview::picture() const {
  if (!hasVisualPreview(message_)) return Picture::None;
  if (isVideo(message_)) return Picture::Video;
  if (!pixmap_.isNull()) return Picture::Ready;
  return failed_ ? Picture::Unavailable : Picture::Loading;
}

QString AttachmentPreview::title() const {
  const QString name = message_.attachmentName.value_or(QString());
  return name.isEmpty() ? chat_display::messagePreview(message_) : name;
}

QString AttachmentPreview::ringAccessibleName() const {
  if (ringRect_.isEmpty()) return {};
  return QStringLiteral("Uploading %1 percent").arg(uploadPercent(message_));
}

QString AttachmentPreview::ringKey() const { return QStringLiteral("attachment-upload-progress-%1").arg(message_.id); }

// Decides all geometry from top to bottom, picture first and file row below, and returns the size.
// Photos get no file row, so their upload ring lies in the picture's lower right corner; other
// kinds have it at the row's right end.
QSize AttachmentPreview::layout(int maxWidth, const BubbleStyle &style, const AppLocalizations *texts) {
  const bool pending = message_.status == QLatin1String("pending");
  const bool visual = hasVisualPreview(message_);
  const bool image = isImage(message_) && !isVideo(message_);
  const bool showInfo = !image;
  const QFontMetricsF titleMetrics(style.semiBold);
  const QFontMetricsF infoMetrics(style.small);
  info_ = informationLine(message_, texts);
  const QString &info = info_;
  int width;
  if (visual) {
    // The lower bound wins: 500 gives 310, 280 stays 280, but 180 gives 220, wider than asked for.
    width = qMax(kMinVisualWidth, qMin(kMaxVisualWidth, maxWidth));
  } else {
    // A file's name stands on one line: only a line's worth of it is measured.
    const qreal text =
        qMax(titleMetrics.horizontalAdvance(long_text::lineOf(title())), infoMetrics.horizontalAdvance(info));
    const int ring = pending ? kRingInset + kRingSize : 0;
    // Padding 16, icon 36 and gap 9 make 61 before the text; a text of 120.3 gives 181.3, rounded
    // up to 182 so that its end isn't cut for a fraction of a pixel.
    width = std::min({kMaxPlainWidth, maxWidth, int(std::ceil(kInfoPadding * 2 + kIconBox + 9 + text + ring))});
  }
  int y = 0;
  pictureRect_ = QRect();
  if (visual) {
    const int h = isVideo(message_) ? kVideoHeight : (isPdf(message_) && !image ? kPdfHeight : kImageHeight);
    pictureRect_ = QRect(0, 0, width, h);
    y = h;
  }
  infoRect_ = QRect();
  ringRect_ = QRect();
  if (showInfo) {
    const int textHeight = int(std::ceil(titleMetrics.height() + (info.isEmpty() ? 0 : infoMetrics.height() + 2)));
    const int rowHeight = std::max({kIconBox, textHeight, pending ? kRingSize : 0});
    infoRect_ = QRect(kInfoPadding, y + kInfoPadding, width - 2 * kInfoPadding, rowHeight);
    y = infoRect_.bottom() + 1 + kInfoPadding;
    if (pending)
      ringRect_ =
          QRect(infoRect_.right() + 1 - kRingSize, infoRect_.center().y() - kRingSize / 2, kRingSize, kRingSize);
  } else if (pending) {
    ringRect_ = QRect(pictureRect_.right() + 1 - kRingInset - kRingSize,
                      pictureRect_.bottom() + 1 - kRingInset - kRingSize, kRingSize, kRingSize);
  }
  size_ = QSize(width, y);
  if (shown_.isNull() || shown_.deviceIndependentSize().toSize() != pictureRect_.size() || dpr_ != style.dpr ||
      !isImage(message_)) {
    dpr_ = style.dpr;
    scalePicture();
  }
  return size_;
}

namespace {

void paintSpinner(QPainter &p, QPointF centre, const QColor &colour) {
  p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(centre - QPointF(11, 11), QSizeF(22, 22)), 90 * 16, 270 * 16);
}

void paintRing(QPainter &p, const QRectF &area, int percent, bool overMedia, const BubbleStyle &style) {
  const QRectF disc = area.adjusted(5, 5, -5, -5);
  const QColor ink = overMedia ? QColor(Qt::white) : style.primary;
  p.setPen(Qt::NoPen);
  p.setBrush(overMedia ? QColor(0, 0, 0, qRound(0.54 * 255)) : withOpacity(style.primary, 0.10));
  p.drawEllipse(disc);
  const QRectF track = disc.adjusted(3, 3, -3, -3);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(withOpacity(ink, 0.24), 3));
  p.drawEllipse(track);
  p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::FlatCap));
  // The negative span runs clockwise from the top: 25 percent is -1440 sixteenths of a degree, a
  // quarter turn. Flat caps keep the arc from looking longer than the share it shows.
  p.drawArc(track, 90 * 16, -qRound(percent / 100.0 * 360 * 16));
  QFont number = style.meta;
  number.setPointSizeF(12);
  number.setBold(true);
  p.setFont(number);
  p.setPen(ink);
  p.drawText(disc, Qt::AlignCenter, QString::number(percent));
}

}  // namespace

void AttachmentPreview::paint(QPainter &p, QPointF origin, const BubbleStyle &style) const {
  p.save();
  p.translate(origin);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, size_.width(), size_.height());
  QPainterPath shape;
  // The half pixel inset puts the 1 pixel border, drawn along this same path at the end, onto
  // whole pixels.
  shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  p.fillPath(shape, style.dark ? QColor(0xFF31413D) : QColor(255, 255, 255, qRound(0.70 * 255)));
  p.save();
  p.setClipPath(shape);
  const QRectF area(pictureRect_);
  switch (picture()) {
    case Picture::None:
      break;
    case Picture::Video: {
      p.fillRect(area, style.dark ? QColor(0xFF1C2623) : QColor(0xFFE7ECEA));
      const QRectF disc(area.center() - QPointF(29, 29), QSizeF(58, 58));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, qRound(0.58 * 255)));
      p.drawEllipse(disc);
      p.drawPixmap(area.center() - QPointF(19, 19), bubbleIcon(QStringLiteral("play_arrow"), 38, Qt::white, style.dpr));
      break;
    }
    case Picture::Ready: {
      // Made to the area's size beforehand: a plain copy here.
      if (!isImage(message_)) p.fillRect(area, Qt::white);  // the first page centred on white
      const QSizeF size = shown_.deviceIndependentSize();
      p.drawPixmap(area.center() - QPointF(size.width() / 2, size.height() / 2), shown_);
      break;
    }
    case Picture::Loading:
      p.fillRect(area, loadingGround(style.dark));
      paintSpinner(p, area.center(), style.primary);
      break;
    case Picture::Unavailable:
      p.fillRect(area, loadingGround(style.dark));
      p.drawPixmap(area.center() - QPointF(19, 19), bubbleIcon(attachmentIcon(message_), 38, style.primary, style.dpr));
      break;
  }
  if (!infoRect_.isEmpty()) {
    const QRectF icon(infoRect_.left(), infoRect_.center().y() - kIconBox / 2.0, kIconBox, kIconBox);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(QColor::fromRgba(kBubbleAccent), 0.12));
    p.drawRoundedRect(icon, kRadius, kRadius);
    p.drawPixmap(icon.center() - QPointF(10, 10), bubbleIcon(attachmentIcon(message_), 20, style.primary, style.dpr));
    const qreal left = icon.right() + 9;
    const qreal right = ringRect_.isEmpty() ? infoRect_.right() + 1 : ringRect_.left() - kRingInset;
    const QString &info = info_;
    const QFontMetricsF titleMetrics(style.semiBold);
    const QFontMetricsF infoMetrics(style.small);
    const qreal textHeight = titleMetrics.height() + (info.isEmpty() ? 0 : infoMetrics.height() + 2);
    qreal y = infoRect_.center().y() - textHeight / 2;
    p.setFont(style.semiBold);
    p.setPen(style.content);
    const qreal textWidth = qMax<qreal>(0, right - left);
    p.drawText(QRectF(left, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               long_text::elided(QFontMetrics(style.semiBold), title(), int(textWidth)));
    if (!info.isEmpty()) {
      y += titleMetrics.height() + 2;
      p.setFont(style.small);
      p.setPen(QColor::fromRgba(kInfoGrey));
      p.drawText(QRectF(left, y, textWidth, infoMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 long_text::elided(QFontMetrics(style.small), info, int(textWidth)));
    }
  }
  // An empty file row means the ring lies on the photo, so it is painted in white on a dark disc
  // there.
  if (!ringRect_.isEmpty()) paintRing(p, ringRect_, uploadPercent(message_), infoRect_.isEmpty(), style);
  // Lifts the clip before the border is drawn; otherwise the outer half of the line would be cut
  // away.
  p.restore();
  QColor border = style.divider;
  p.setPen(QPen(border, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  p.restore();
}

bool AttachmentPreview::canOpen() const { return !message_.attachmentUrl.value_or(QString()).isEmpty(); }

AppFileViewerItem AttachmentPreview::viewerItem() const {
  AppFileViewerItem item;
  const QString name = message_.attachmentName.value_or(QString());
  item.name = name.isEmpty() ? QStringLiteral("message-attachment-%1").arg(message_.id) : name;
  item.mimeType = message_.attachmentMime;
  item.size = message_.attachmentSize;
  item.subtitle = chat_display::chatTime(message_.createdAt);
  item.shareText = QStringLiteral("Vemtor attachment from ") + message_.sender.name;
  item.messageType = message_.messageType;
  // A video is also given by address: the stream address is preferred and the attachment's own is
  // the fallback. With neither, videoUrl stays unset and only loadBytes remains.
  if (isVideo(message_) && api_) {
    QString address = message_.videoStreamUrl.value_or(QString()).trimmed();
    if (address.isEmpty()) address = message_.attachmentUrl.value_or(QString()).trimmed();
    if (!address.isEmpty()) {
      const QUrl resolved = api_->resolveUri(address);
      item.videoUrl = resolved.toString();
      // The token goes only to the API's own origin, never to a stream address elsewhere.
      item.headers = api_->mediaHeadersFor(resolved);
    }
  }
  QPointer<AttachmentPreview> self(const_cast<AttachmentPreview *>(this));
  QPointer<ApiClient> api = api_;
  const ChatMessage message = message_;
  // The viewer can outlive this object, hence the guarded pointer and the copies of api and
  // message. The captures are read before the first wait; code added after a co_await must not
  // count on them, as the closure may be gone by then.
  item.loadBytes = [self, api, message]() -> QCoro::Task<QByteArray> {
    if (self) co_return co_await self->attachmentBytes();
    // The bubble went away while the viewer stayed: a load of the viewer's own.
    std::shared_ptr<AttachmentBytes> load = AttachmentBytes::start(api, message);
    co_return co_await AttachmentBytes::wait(load);
  };
  return item;
}

QCoro::Task<QByteArray> AttachmentPreview::attachmentBytes() {
  // Joins a load that is running or done, so preview and viewer share one download. After a
  // failure a new load begins, and through startLoad() the preview gets its picture as well if
  // this one succeeds.
  if (!previewBytes_ || previewBytes_->state() == AttachmentBytes::State::Failed) {
    failed_ = false;
    startLoad();
  }
  // Held in a local, because previewBytes_ can be replaced, or this object destroyed, during the
  // wait.
  std::shared_ptr<AttachmentBytes> load = previewBytes_;
  co_return co_await AttachmentBytes::wait(load);
}

void AttachmentPreview::open(QWidget *context) {
  if (!canOpen() || !context) return;
  QList<AppFileViewerItem> items{viewerItem()};
  runDetached(showAppFileViewer(context, items, message_.sender.name), QStringLiteral("open a chat attachment"));
}
