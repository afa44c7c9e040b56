// The faint doodle pattern the chat draws over the wallpaper colour behind the thread (the
// location card's drawn map is chat_map_painters.h). A pure drawing of a given size: no data, no
// fetching, no cache.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The doodle layer for one theme brightness.
class ChatWallpaperPainter {
 public:
  explicit ChatWallpaperPainter(bool dark) : dark_(dark) {}
  bool dark() const { return dark_; }
  // Covers `size` from (0, 0); the pattern overruns the right and bottom edges so that partial
  // doodles fill the borders.
  void paint(QPainter &painter, const QSizeF &size) const;
  // Only a change of brightness draws anything different.
  bool shouldRepaint(const ChatWallpaperPainter &previous) const { return previous.dark_ != dark_; }

 private:
  bool dark_;
};

namespace chat_wallpaper {

inline constexpr qreal kRowStep = 92;
inline constexpr qreal kColumnStep = 112;
inline constexpr qreal kOddRowShift = 54;

// The wallpaper colour of the stored key under the theme (unknown keys give "default").
QColor wallpaperColor(const QString &key, bool dark);

}  // namespace chat_wallpaper
