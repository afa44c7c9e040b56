#include "shared/image_decoder.h"

#include "core/media/decoded_images.h"

#include <libheif/heif.h>
#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QImageReader>
#include <QPixmapCache>
#include <QtConcurrent>
#include <memory>

namespace image_decoder {

namespace {

QSize boundedSize(QSize size) {
  if (size.width() <= kMaxSide && size.height() <= kMaxSide) return size;
  return size.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio);
}

// The size that covers `box` with the picture's proportions, never larger than the picture;
// no box: the bounded size.
QSize targetSize(QSize size, QSize box) {
  if (!box.isValid() || box.isEmpty()) return boundedSize(size);
  const QSize cover = size.scaled(box, Qt::KeepAspectRatioByExpanding);
  return cover.width() < size.width() ? cover.expandedTo(QSize(1, 1)) : boundedSize(size);
}

QImage decodeHeif(const QByteArray &bytes, QSize box) {
  struct Context {
    heif_context *ctx = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    heif_image *image = nullptr;
    ~Context() {
      if (image) heif_image_release(image);
      if (handle) heif_image_handle_release(handle);
      heif_context_free(ctx);
    }
  } c;
  if (!c.ctx) return {};
  if (heif_context_read_from_memory_without_copy(c.ctx, bytes.constData(), size_t(bytes.size()), nullptr).code !=
      heif_error_Ok)
    return {};
  if (heif_context_get_primary_image_handle(c.ctx, &c.handle).code != heif_error_Ok) return {};
  if (heif_decode_image(c.handle, &c.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
      heif_error_Ok)
    return {};
  int stride = 0;
  const uint8_t *plane = heif_image_get_plane_readonly(c.image, heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(c.image, heif_channel_interleaved);
  const int height = heif_image_get_height(c.image, heif_channel_interleaved);
  if (!plane || width <= 0 || height <= 0) return {};
  // The wrapped plane belongs to libheif; copy before the image is released.
  QImage image = QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
  const QSize target = targetSize(image.size(), box);
  return target == image.size() ? image : image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage decodeWithQt(const QByteArray &bytes, QSize box) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  // The reader's size is before the orientation is applied.
  if (size.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) size.transpose();
  if (size.isValid()) {
    QSize target = targetSize(size, box);
    if (target != size) {
      if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) target.transpose();
      reader.setScaledSize(target);
    }
  }
  return reader.read();
}

// Decodes that are running, by buffer, so that views asking at once share one.
QHash<QString, QFuture<QImage>> &running() {
  static QHash<QString, QFuture<QImage>> map;
  return map;
}

void ensureCacheRoom() {
  // Qt's default of 10 MB holds about one phone photo; the decoded pictures of a gallery need
  // more, and the cache still drops the least recently used beyond this bound.
  constexpr int kCacheKilobytes = 96 * 1024;
  if (QPixmapCache::cacheLimit() < kCacheKilobytes) QPixmapCache::setCacheLimit(kCacheKilobytes);
}

}  // namespace

bool isHeif(const QByteArray &bytes) {
  if (bytes.size() < 12) return false;
  const heif_filetype_result kind =
      heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()), int(qMin<qsizetype>(bytes.size(), 64)));
  return kind == heif_filetype_yes_supported;
}

namespace {

QImage decodeAt(const QByteArray &bytes, QSize box) {
  if (bytes.isEmpty()) return {};
  if (isHeif(bytes)) return decodeHeif(bytes, box);
  return decodeWithQt(bytes, box);
}

QString keyOf(const QByteArray &bytes, QSize box) {
  return box.isValid() ? decodedImageKey(bytes, box) : decodedImageKey(bytes);
}

std::optional<QPixmap> cachedAt(const QByteArray &bytes, QSize box) {
  if (bytes.isEmpty()) return std::nullopt;
  QPixmap pixmap;
  if (QPixmapCache::find(keyOf(bytes, box), &pixmap)) return pixmap;
  return std::nullopt;
}

QCoro::Task<QPixmap> loadAt(QByteArray bytes, QSize box) {
  if (bytes.isEmpty()) co_return QPixmap();
  if (std::optional<QPixmap> hit = cachedAt(bytes, box)) co_return *hit;
  const QString key = keyOf(bytes, box);
  QFuture<QImage> decoding = running().value(key);
  if (!decoding.isValid()) {
    decoding = QtConcurrent::run([bytes, box] { return decodeAt(bytes, box); });
    running().insert(key, decoding);
  }
  const QImage image = co_await decoding;
  running().remove(key);
  if (image.isNull()) co_return QPixmap();
  if (std::optional<QPixmap> hit = cachedAt(bytes, box)) co_return *hit;
  const QPixmap pixmap = QPixmap::fromImage(image);
  ensureCacheRoom();
  QPixmapCache::insert(key, pixmap);
  co_return pixmap;
}

}  // namespace

QImage decode(const QByteArray &bytes) { return decodeAt(bytes, QSize()); }

std::optional<QPixmap> cached(const QByteArray &bytes) { return cachedAt(bytes, QSize()); }

std::optional<QPixmap> cached(const QByteArray &bytes, QSize box) { return cachedAt(bytes, box); }

QCoro::Task<QPixmap> load(QByteArray bytes) { return loadAt(std::move(bytes), QSize()); }

QCoro::Task<QPixmap> load(QByteArray bytes, QSize box) { return loadAt(std::move(bytes), box); }

}  // namespace image_decoder
