/*
 * Pairs image bytes with a media type and derives names for JPEG output. A type passed by the
 * caller wins, even an empty one; otherwise the name's ending decides.
 */
#include "core/platform/image_upload_normalizer.h"

#include <utility>

NormalizedImageUpload ImageUploadNormalizer::normalize(QByteArray bytes, QString filename,
                                                       std::optional<QString> mimeType) {
  // Must run before the return statement, which moves the filename away.
  QString type = mimeType ? *mimeType : mimeTypeFor(filename);
  return NormalizedImageUpload{std::move(filename), std::move(bytes), std::move(type)};
}

QString ImageUploadNormalizer::mimeTypeFor(const QString &filename) {
  static const std::pair<const char *, const char *> kTypes[] = {
      {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".png", "image/png"},   {".webp", "image/webp"},
      {".gif", "image/gif"},  {".bmp", "image/bmp"},   {".heic", "image/heic"}, {".heif", "image/heif"},
  };
  const QString lower = filename.toLower();
  for (const auto &[ending, type] : kTypes)
    if (lower.endsWith(QLatin1String(ending))) return QString::fromLatin1(type);
  return QStringLiteral("application/octet-stream");
}

QString ImageUploadNormalizer::jpegFilename(const QString &filename) {
  QString name = filename.trimmed();
  if (name.isEmpty()) return QStringLiteral("photo.jpg");
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot at position 0 is no extension: "a.b.heic" becomes "a.b.jpg", but ".heic" becomes
  // ".heic.jpg".
  if (dot > 0) name.truncate(dot);
  return name + QStringLiteral(".jpg");
}
