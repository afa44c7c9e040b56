// The drawn map of a location card that has no map picture, or whose picture failed: a few
// streets on a plain ground with a red pin in the middle. Pure drawings of a given box.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The streets for the light or the dark theme, filling `box`.
class MapPreviewPainter {
 public:
  explicit MapPreviewPainter(bool dark) : dark_(dark) {}
  void paint(QPainter &painter, const QRectF &box) const;
  // A new painter needs to paint again only when the theme changed.
  bool shouldRepaint(const MapPreviewPainter &old) const { return old.dark_ != dark_; }

 private:
  bool dark_;
};

// The streets of the theme in effect with the red place pin centred on them.
class MapPreviewFallback {
 public:
  static constexpr QRgb kPinColor = 0xFFE5484D;
  static constexpr int kPinSize = 43;
  static void paint(QPainter &painter, const QRectF &box, bool dark, qreal devicePixelRatio);
};
