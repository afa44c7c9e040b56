// Prepares a picked image for upload: the name and bytes as they are, with a media type. No
// conversion takes place; HEIC and HEIF go up as they are.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct NormalizedImageUpload {
  QString filename;
  QByteArray bytes;
  QString mimeType;

  bool operator==(const NormalizedImageUpload &) const = default;
};

class ImageUploadNormalizer {
 public:
  static NormalizedImageUpload normalize(QByteArray bytes, QString filename,
                                         std::optional<QString> mimeType = std::nullopt);
  // The media type by the name's ending; "application/octet-stream" for anything else.
  static QString mimeTypeFor(const QString &filename);
  // The name to give JPEG bytes made from a picture called `filename`.
  static QString jpegFilename(const QString &filename);
};
