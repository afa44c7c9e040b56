// How a company picture is framed and cut for upload: the area the crop dialog's three sliders
// choose, and the cut of that area scaled to the upload's size and encoded as JPEG. Pure image
// work, safe on any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>

// What the cut must give: the frame's proportions (width over height) and the exact output size.
struct CropTarget {
  double aspect = 1;
  QSize output;
};

// The sliders: zoom from 1 to 3, offsets from -1 (left, top) to 1 (right, bottom).
struct CropPlacement {
  double zoom = 1;
  double horizontal = 0;
  double vertical = 0;
  bool operator==(const CropPlacement &) const = default;
};

namespace image_crop {

inline constexpr int kJpegQuality = 90;

// The area of a picture of `size` that the placement frames, in real pixels: the largest area
// of the aspect that fits, divided by the zoom, placed by the offsets.
QRectF area(QSizeF size, double aspect, CropPlacement placement);

// The same area in whole pixels as it is cut: position and size rounded, and kept inside the
// picture even where rounding both would pass its edge.
QRect cutRect(QSize size, double aspect, CropPlacement placement);

// The framed area of the decoded picture scaled to exactly the output size with smooth
// (area-averaging) scaling.
QImage cutAndScale(const QImage &picture, const CropTarget &target, CropPlacement placement);
// Baseline JPEG of quality 90; a transparent part goes onto white.
QByteArray encodeJpeg(const QImage &image);

// Cuts the framed area out of the decoded picture, scales it to exactly the output size with
// smooth (area-averaging) scaling and encodes it as baseline JPEG. Throws AppError
// "Unsupported image file." for a null picture.
QByteArray cropImage(const QImage &picture, const CropTarget &target, CropPlacement placement);

// The same for encoded bytes: decoded once with their orientation applied, then cut.
QByteArray cropImage(const QByteArray &bytes, const CropTarget &target, CropPlacement placement);

}  // namespace image_crop
