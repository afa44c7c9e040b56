#include "shared/image_decoder.h"

#include "core/media/decoded_images.h"
#include "shared/media_modules.h"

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
  const media_modules::HeifModule *heif = media_modules::heif();
  if (!heif) return {};
  const QImage image = heif->decode(bytes);
  if (image.isNull()) return {};
  const QSize target = targetSize(image.size(), box);
  return target == image.size() ? image : image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Whether the bytes open with an ISO media "ftyp" box that names a HEIF brand (HEVC or AV1
// stills, the generic image brands): only those load the HEIF module. Video files have the same
// box with brands of their own.
bool hasHeifBrand(const QByteArray &bytes) {
  if (bytes.size() < 16 || bytes.mid(4, 4) != "ftyp") return false;
  static const QByteArrayList kBrands{"heic", "heix", "heim", "heis", "hevc", "hevx",
                                      "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
  const qsizetype boxSize = qsizetype(uchar(bytes[0])) << 24 | qsizetype(uchar(bytes[1])) << 16 |
                            qsizetype(uchar(bytes[2])) << 8 | qsizetype(uchar(bytes[3]));
  // The major brand, then the compatible brands after the minor version.
  if (kBrands.contains(bytes.mid(8, 4))) return true;
  for (qsizetype at = 16; at + 4 <= qMin(boxSize, bytes.size()); at += 4)
    if (kBrands.contains(bytes.mid(at, 4))) return true;
  return false;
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
  if (!hasHeifBrand(bytes)) return false;
  const media_modules::HeifModule *heif = media_modules::heif();
  return heif && heif->isHeif(bytes);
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
