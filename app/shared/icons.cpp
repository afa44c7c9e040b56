#include "shared/icons.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

QPixmap tintedIcon(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
  const int device = qMax(1, qRound(size * devicePixelRatio));
  QPixmap pixmap(device, device);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer(QStringLiteral(":/icons/%1.svg").arg(name)).render(&painter, QRectF(0, 0, device, device));
  // Keep the drawn shape, take the colour.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(pixmap.rect(), color);
  painter.end();
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

QIcon tintedIconSet(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
  QIcon icon;
  icon.addPixmap(tintedIcon(name, size, color, devicePixelRatio));
  return icon;
}

namespace {

// The brand icon at its full resolution, decoded once for the run.
const QImage &brandIconSource() {
  static const QImage source = [] {
    QImage image(QString::fromLatin1(kBrandIconResource));
    if (!image.isNull()) return image;
    // The PNG is made at build time; the vector source is the fallback should it be missing.
    image = QImage(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(QStringLiteral(":/brand/favicon.svg")).render(&painter, QRectF(image.rect()));
    return image;
  }();
  return source;
}

}  // namespace

QPixmap brandIconPixmap(int size, qreal devicePixelRatio) {
  const int device = qMax(1, qRound(size * devicePixelRatio));
  QPixmap pixmap =
      QPixmap::fromImage(brandIconSource().scaled(device, device, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}
