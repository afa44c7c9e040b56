// The drawings the chat makes itself instead of showing pictures: the faint doodle pattern over
// the wallpaper colour behind the thread, and the stylised street map with a red pin that a
// location card shows when it has no map image. Pure drawings of a given size: no data, no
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

// The street-map placeholder for one theme.
class MapPreviewPainter {
 public:
  explicit MapPreviewPainter(bool dark) : dark_(dark) {}
  void paint(QPainter &painter, const QSizeF &size) const;
  bool shouldRepaint(const MapPreviewPainter &previous) const { return previous.dark_ != dark_; }

 private:
  bool dark_;
};

namespace chat_wallpaper {

inline constexpr qreal kRowStep = 92;
inline constexpr qreal kColumnStep = 112;
inline constexpr qreal kOddRowShift = 54;
inline const QColor kPinColor{0xE5, 0x48, 0x4D};
inline constexpr int kPinSize = 43;

// The wallpaper colour of the stored key under the theme (unknown keys give "default").
QColor wallpaperColor(const QString &key, bool dark);

}  // namespace chat_wallpaper

// The map placeholder filling `box` with the red place pin centred on it.
void paintMapPreviewFallback(QPainter &painter, const QRectF &box, bool dark, qreal devicePixelRatio = 1.0);
