#include "core/media/decoded_images.h"

#include <QMultiHash>
#include <QPixmapCache>

QString decodedImageKey(const QByteArray &bytes) {
  // The buffers are the very ones the media cache hands out and never copies, so the address
  // and length name one buffer for as long as the cache holds it.
  return QStringLiteral("media-bytes:%1:%2")
      .arg(reinterpret_cast<quintptr>(bytes.constData()), 0, 16)
      .arg(bytes.size());
}

namespace {

// The sized keys made per buffer key, so that they go with it.
QMultiHash<QString, QString> &sizedKeys() {
  static QMultiHash<QString, QString> keys;
  return keys;
}

}  // namespace

QString decodedImageKey(const QByteArray &bytes, QSize size) {
  const QString base = decodedImageKey(bytes);
  const QString key = base + QStringLiteral("@%1x%2").arg(size.width()).arg(size.height());
  if (!sizedKeys().contains(base, key)) sizedKeys().insert(base, key);
  return key;
}

void evictDecodedImage(const QByteArray &bytes) {
  if (bytes.isEmpty()) return;
  const QString base = decodedImageKey(bytes);
  QPixmapCache::remove(base);
  for (const QString &key : sizedKeys().values(base)) QPixmapCache::remove(key);
  sizedKeys().remove(base);
}

void clearDecodedImages() {
  QPixmapCache::clear();
  sizedKeys().clear();
}
