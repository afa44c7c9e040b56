// The one image decoder of the media views (file viewer, albums, attachment previews): bytes
// are decoded off the UI thread by Qt's readers (PNG, JPEG, GIF, WebP, ...) or, for HEIC/HEIF,
// by the HEIF module (libheif), and the picture is kept in QPixmapCache under decodedImageKey(bytes), so that
// evicting the bytes from the media cache drops their picture too.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPixmap>
#include <optional>

namespace image_decoder {

// Pictures larger than this on either side are decoded scaled down to it, which bounds what
// one photo can take from the pixmap cache.
inline constexpr int kMaxSide = 4096;

// Whether the bytes are an HEIF container (HEIC photos from phones) that the HEIF module can
// read; loads the module for bytes that name a HEIF brand.
bool isHeif(const QByteArray &bytes);

// Decodes on the calling thread; a null image when the bytes are not a picture.
QImage decode(const QByteArray &bytes);

// The decoded picture already held for exactly these bytes, without decoding.
std::optional<QPixmap> cached(const QByteArray &bytes);

// The picture of the bytes: from the pixmap cache, else decoded on a worker thread (one decode
// per buffer however many views ask at once) and kept. A null pixmap for undecodable bytes.
QCoro::Task<QPixmap> load(QByteArray bytes);

// The same for a view that never shows more than `box` (device pixels): the picture is decoded
// no larger than needed to cover the box (a 12-megapixel photo of a preview holds a few hundred
// pixels a side), on a worker thread, and kept under its own key.
QCoro::Task<QPixmap> load(QByteArray bytes, QSize box);
std::optional<QPixmap> cached(const QByteArray &bytes, QSize box);

}  // namespace image_decoder
