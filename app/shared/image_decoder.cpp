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

QImage decodeHeif(const QByteArray &bytes) {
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
  const QSize target = boundedSize(image.size());
  return target == image.size() ? image : image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage decodeWithQt(const QByteArray &bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid()) {
    const QSize target = boundedSize(size);
    if (target != size) reader.setScaledSize(target);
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

QImage decode(const QByteArray &bytes) {
  if (bytes.isEmpty()) return {};
  if (isHeif(bytes)) return decodeHeif(bytes);
  return decodeWithQt(bytes);
}

std::optional<QPixmap> cached(const QByteArray &bytes) {
  if (bytes.isEmpty()) return std::nullopt;
  QPixmap pixmap;
  if (QPixmapCache::find(decodedImageKey(bytes), &pixmap)) return pixmap;
  return std::nullopt;
}

QCoro::Task<QPixmap> load(QByteArray bytes) {
  if (bytes.isEmpty()) co_return QPixmap();
  if (std::optional<QPixmap> hit = cached(bytes)) co_return *hit;
  const QString key = decodedImageKey(bytes);
  QFuture<QImage> decoding = running().value(key);
  if (!decoding.isValid()) {
    decoding = QtConcurrent::run([bytes] { return decode(bytes); });
    running().insert(key, decoding);
  }
  const QImage image = co_await decoding;
  running().remove(key);
  if (image.isNull()) co_return QPixmap();
  if (std::optional<QPixmap> hit = cached(bytes)) co_return *hit;
  const QPixmap pixmap = QPixmap::fromImage(image);
  ensureCacheRoom();
  QPixmapCache::insert(key, pixmap);
  co_return pixmap;
}

}  // namespace image_decoder
