// The pixmaps that views decode from cached media bytes. A view keeps such a pixmap in
// QPixmapCache under decodedImageKey(bytes), so that dropping those bytes from the media cache
// drops the decoded copy at the same moment instead of leaving large images behind.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// The key of the image decoded from exactly this buffer (its identity, not its content).
QString decodedImageKey(const QByteArray &bytes);

// The key of the image decoded from this buffer at `size` (a preview that never shows more);
// dropping the buffer's image drops these too.
QString decodedImageKey(const QByteArray &bytes, QSize size);

// Drops the image decoded from this buffer; nothing happens for an empty buffer.
void evictDecodedImage(const QByteArray &bytes);

// Drops every decoded image, including those still shown.
void clearDecodedImages();
