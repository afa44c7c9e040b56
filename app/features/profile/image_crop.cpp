#include "features/profile/image_crop.h"

#include "core/errors.h"
#include "shared/image_decoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace image_crop {

QRectF area(QSizeF size, double aspect, CropPlacement placement) {
  const double W = size.width();
  const double H = size.height();
  double baseWidth = W;
  double baseHeight = W / aspect;
  if (baseHeight > H) {
    baseHeight = H;
    baseWidth = aspect * H;
  }
  const double w = std::clamp(baseWidth / placement.zoom, std::min(1.0, W), W);
  const double h = std::clamp(baseHeight / placement.zoom, std::min(1.0, H), H);
  const double x = std::clamp((W - w) / 2 + placement.horizontal * (W - w) / 2, 0.0, W - w);
  const double y = std::clamp((H - h) / 2 + placement.vertical * (H - h) / 2, 0.0, H - h);
  return QRectF(x, y, w, h);
}

QRect cutRect(QSize size, double aspect, CropPlacement placement) {
  const QRectF real = area(QSizeF(size), aspect, placement);
  // std::lround rounds halves away from zero. Rounding the position and the size each on its
  // own may pass the far edge by a pixel (x 66.5 and width 33.5 of 100), which would cut a
  // stripe of nothing; the rounded area is moved back inside instead.
  const int width = std::clamp(int(std::lround(real.width())), 1, size.width());
  const int height = std::clamp(int(std::lround(real.height())), 1, size.height());
  const int x = std::clamp(int(std::lround(real.x())), 0, size.width() - width);
  const int y = std::clamp(int(std::lround(real.y())), 0, size.height() - height);
  return QRect(x, y, width, height);
}

QImage cutAndScale(const QImage &picture, const CropTarget &target, CropPlacement placement) {
  const QImage cut = picture.copy(cutRect(picture.size(), target.aspect, placement));
  // Qt's smooth scaling averages the covered source pixels when it shrinks.
  return cut.scaled(target.output, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray encodeJpeg(const QImage &image) {
  QImage flat = image;
  // JPEG has no transparency: a transparent part goes onto white rather than black.
  if (flat.hasAlphaChannel()) {
    flat = QImage(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(kJpegQuality);
  writer.setProgressiveScanWrite(false);
  writer.setOptimizedWrite(false);
  if (!writer.write(flat)) throw AppError(QStringLiteral("Unable to encode the picture: %1").arg(writer.errorString()));
  return out;
}

QByteArray cropImage(const QImage &picture, const CropTarget &target, CropPlacement placement) {
  if (picture.isNull()) throw AppError(QStringLiteral("Unsupported image file."));
  if (target.output.isEmpty() || !(target.aspect > 0)) throw AppError(QStringLiteral("Unable to crop the picture."));
  return encodeJpeg(cutAndScale(picture, target, placement));
}

QByteArray cropImage(const QByteArray &bytes, const CropTarget &target, CropPlacement placement) {
  return cropImage(image_decoder::decode(bytes), target, placement);
}

}  // namespace image_crop
