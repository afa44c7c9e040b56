/*
 * Tiles the area with one group of faint shapes, an outlined circle, box and line and a filled
 * dot, on a grid with shifted odd rows, and looks up the wallpaper colour that goes behind it.
 */
#include "features/chat/thread/chat_wallpaper.h"

#include "core/records/chat_wallpapers.h"
#include "theme/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

void ChatWallpaperPainter::paint(QPainter &painter, const QSizeF &size) const {
  using namespace chat_wallpaper;
  const QColor ink = dark_ ? QColor(Qt::white) : QColor(0x09, 0x3D, 0x32);
  const QPen stroke(withOpacity(ink, dark_ ? 0.045 : 0.055), 1.1);
  const QColor fill = withOpacity(ink, dark_ ? 0.028 : 0.035);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (qreal y = 20; y < size.height() + 80; y += kRowStep) {
    // Rows start at 20, so y / 92 runs 0.22, 1.22, 2.22 and rounds to the row's number; rows 1, 3
    // and so on move right by 54.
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

QColor chat_wallpaper::wallpaperColor(const QString &key, bool dark) {
  const ChatWallpaperOption &option = chatWallpaperByKey(key);
  return QColor::fromRgba(dark ? option.dark : option.light);
}
