#include "features/chat/thread/chat_wallpaper.h"

#include "core/records/chat_wallpapers.h"
#include "shared/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

QColor withOpacity(QColor color, qreal opacity) {
  color.setAlphaF(float(opacity));
  return color;
}

}  // namespace

void ChatWallpaperPainter::paint(QPainter &painter, const QSizeF &size) const {
  using namespace chat_wallpaper;
  const QColor ink = dark_ ? QColor(Qt::white) : QColor(0x09, 0x3D, 0x32);
  const QPen stroke(withOpacity(ink, dark_ ? 0.045 : 0.055), 1.1);
  const QColor fill = withOpacity(ink, dark_ ? 0.028 : 0.035);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (qreal y = 20; y < size.height() + 80; y += kRowStep) {
    const bool odd = qRound(y / kRowStep) % 2 == 1;
    for (qreal x = 18; x < size.width() + 80; x += kColumnStep) {
      const QPointF o(odd ? x + kOddRowShift : x, y);
      painter.setPen(stroke);
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(o, 12, 12);
      painter.drawRoundedRect(QRectF(o.x() + 28, o.y() - 10, 30, 20), 5, 5);
      painter.drawLine(QPointF(o.x() - 28, o.y() + 22), QPointF(o.x() + 8, o.y() + 46));
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill);
      painter.drawEllipse(QPointF(o.x() + 60, o.y() + 38), 4, 4);
    }
  }
  painter.restore();
}

void MapPreviewPainter::paint(QPainter &painter, const QSizeF &size) const {
  const qreal w = size.width(), h = size.height();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(QPointF(0, 0), size), dark_ ? QColor(0x24, 0x2A, 0x29) : QColor(0xE3, 0xE7, 0xE3));
  painter.setPen(QPen(dark_ ? QColor(0x49, 0x50, 0x4E) : QColor(Qt::white), 9, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(-20, 0.78 * h), QPointF(0.82 * w, -10));
  painter.setPen(QPen(dark_ ? QColor(0x36, 0x3D, 0x3B) : QColor(0xC8, 0xD0, 0xCA), 3, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(0.10 * w, -10), QPointF(0.72 * w, h + 10));
  painter.drawLine(QPointF(-10, 0.25 * h), QPointF(w + 10, 0.63 * h));
  painter.drawLine(QPointF(0.55 * w, -10), QPointF(0.95 * w, h + 10));
  painter.restore();
}

QColor chat_wallpaper::wallpaperColor(const QString &key, bool dark) {
  const ChatWallpaperOption &option = chatWallpaperByKey(key);
  return QColor::fromRgba(dark ? option.dark : option.light);
}

void paintMapPreviewFallback(QPainter &painter, const QRectF &box, bool dark, qreal devicePixelRatio) {
  using namespace chat_wallpaper;
  painter.save();
  painter.setClipRect(box, Qt::IntersectClip);
  painter.translate(box.topLeft());
  MapPreviewPainter(dark).paint(painter, box.size());
  painter.restore();
  const QPixmap pin = tintedIcon(QStringLiteral("place"), kPinSize, kPinColor, devicePixelRatio);
  const QSizeF pinSize = QSizeF(pin.size()) / pin.devicePixelRatio();
  painter.drawPixmap(QRectF(box.center() - QPointF(pinSize.width() / 2, pinSize.height() / 2), pinSize), pin,
                     QRectF(pin.rect()));
}
