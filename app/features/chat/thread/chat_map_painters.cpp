#include "features/chat/thread/chat_map_painters.h"

#include "shared/icons.h"

#include <QPainter>
#include <QPixmapCache>

void MapPreviewPainter::paint(QPainter &p, const QRectF &box) const {
  const qreal w = box.width();
  const qreal h = box.height();
  p.save();
  p.setClipRect(box, Qt::IntersectClip);
  p.translate(box.topLeft());
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, w, h), dark_ ? QColor(0xFF242A29) : QColor(0xFFE3E7E3));
  p.setPen(QPen(dark_ ? QColor(0xFF49504E) : QColor(Qt::white), 9, Qt::SolidLine, Qt::RoundCap));
  // The street ends lie 10 or 20 outside the box, so the clip cuts them and no line stops short
  // within the picture.
  p.drawLine(QPointF(-20, 0.78 * h), QPointF(0.82 * w, -10));
  p.setPen(QPen(dark_ ? QColor(0xFF363D3B) : QColor(0xFFC8D0CA), 3, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(0.10 * w, -10), QPointF(0.72 * w, h + 10));
  p.drawLine(QPointF(-10, 0.25 * h), QPointF(w + 10, 0.63 * h));
  p.drawLine(QPointF(0.55 * w, -10), QPointF(0.95 * w, h + 10));
  p.restore();
}

void MapPreviewFallback::paint(QPainter &p, const QRectF &box, bool dark, qreal dpr) {
  MapPreviewPainter(dark).paint(p, box);
  // The pin is the same for every card: drawn from its vector once per device ratio.
  const QString key = QStringLiteral("map-fallback-pin:%1").arg(dpr);
  QPixmap pin;
  if (!QPixmapCache::find(key, &pin)) {
    pin = tintedIcon(QStringLiteral("place_filled"), kPinSize, QColor::fromRgba(kPinColor), dpr);
    QPixmapCache::insert(key, pin);
  }
  p.drawPixmap(box.center() - QPointF(kPinSize / 2.0, kPinSize / 2.0), pin);
}
