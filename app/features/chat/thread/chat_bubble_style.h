// What the painted parts of a message bubble read of the theme in effect: its colours, the
// fonts at the user's text size and the device pixel ratio, taken once per layout so that paint
// only draws.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QWidget;

struct BubbleStyle {
  bool dark = false;
  qreal dpr = 1.0;
  QColor content;  // the text colour on a bubble
  QColor primary;
  QColor surface;
  QColor surfaceHighest;
  QColor divider;
  QFont text;      // the message text
  QFont meta;      // times, marks, chips
  QFont semiBold;  // names and titles
  QFont small;     // the lines under a title

  // The style for the items painted in `host` (its theme, text size and screen).
  static BubbleStyle of(const QWidget *host);
};

inline constexpr QRgb kBubbleAccent = 0xFF0F5F4C;
inline constexpr QRgb kReadTick = 0xFF53BDEB;
inline constexpr QRgb kInfoGrey = 0xFF64706A;

// `picture` scaled and cropped to cover `size` (logical pixels) at `devicePixelRatio`, made once
// so that painting it is a plain copy.
QPixmap coverPixmap(const QPixmap &picture, QSize size, qreal devicePixelRatio);

// A line icon in one colour, drawn from its vector once and then kept in the bubbles' own store, so
// that painting a bubble never renders an SVG.
QPixmap bubbleIcon(const QString &name, int size, const QColor &color, qreal devicePixelRatio);

// A round button of `size` (a disc of `fill` with the icon `name` in `ink` at its middle), drawn
// once and then kept beside the icons: painting a bubble copies it instead of filling a disc, which
// the raster engine hands to its worker threads at every paint.
QPixmap bubbleRoundButton(const QString &name, QSize size, const QColor &fill, const QColor &ink,
                          qreal devicePixelRatio);
