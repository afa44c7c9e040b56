#include "shared/icons.h"

#include <QImageReader>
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

QPixmap brandIconPixmap(int size, qreal devicePixelRatio) {
  const int device = qMax(1, qRound(size * devicePixelRatio));
  QImageReader reader(QString::fromLatin1(kBrandIconResource));
  reader.setScaledSize(QSize(device, device));
  QPixmap pixmap = QPixmap::fromImage(reader.read());
  if (pixmap.isNull()) {
    // The PNG is made at build time; the vector source is the fallback should it be missing.
    pixmap = QPixmap(device, device);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(QStringLiteral(":/brand/favicon.svg")).render(&painter, QRectF(0, 0, device, device));
  }
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}
