#include "core/media/decoded_images.h"

#include <QPixmapCache>

QString decodedImageKey(const QByteArray &bytes) {
  // The buffers are the very ones the media cache hands out and never copies, so the address
  // and length name one buffer for as long as the cache holds it.
  return QStringLiteral("media-bytes:%1:%2")
      .arg(reinterpret_cast<quintptr>(bytes.constData()), 0, 16)
      .arg(bytes.size());
}

void evictDecodedImage(const QByteArray &bytes) {
  if (bytes.isEmpty()) return;
  QPixmapCache::remove(decodedImageKey(bytes));
}

void clearDecodedImages() { QPixmapCache::clear(); }
