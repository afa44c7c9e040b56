// The pixmaps that views decode from cached media bytes. A view keeps such a pixmap in
// QPixmapCache under decodedImageKey(bytes), so that dropping those bytes from the media cache
// drops the decoded copy at the same moment instead of leaving large images behind.
#pragma once

#include <QByteArray>
#include <QString>

// The key of the image decoded from exactly this buffer (its identity, not its content).
QString decodedImageKey(const QByteArray &bytes);

// Drops the image decoded from this buffer; nothing happens for an empty buffer.
void evictDecodedImage(const QByteArray &bytes);

// Drops every decoded image, including those still shown.
void clearDecodedImages();
