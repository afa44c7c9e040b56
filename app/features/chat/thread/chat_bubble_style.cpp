/*
 * Prepares what the bubbles paint with: a snapshot of theme colours and scaled fonts, and pixmaps
 * at the screen's pixel ratio. Icons and round buttons are looked up by a text key and drawn on a
 * miss, and a round button takes its icon from the icon function. Cropped pictures are not stored
 * here, so the caller has to keep the result.
 */
#include "features/chat/thread/chat_bubble_style.h"

#include "shared/icons.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QHash>
#include <QPainter>
#include <QWidget>

// Without a host the style falls back to a pixel ratio of 1, the default font and the default
// typography. The colours come from the current theme in either case.
BubbleStyle BubbleStyle::of(const QWidget *host) {
  const VemtorTheme &theme = VemtorTheme::current();
  BubbleStyle style;
  style.dark = theme.dark;
  style.dpr = host ? host->devicePixelRatioF() : 1.0;
  style.content = theme.dark ? QColor(Qt::white) : theme.scheme.onSurface;
  style.primary = theme.scheme.primary;
  style.surface = theme.scheme.surface;
  style.surfaceHighest = theme.scheme.surfaceContainerHighest;
  style.divider = theme.scheme.outlineVariant;
  const QFont base = host ? host->font() : QFont();
  const AppTypography typography = host ? AppTypography::of(host) : AppTypography::defaults();
  const DesktopPreferenceTextScaler scaler = host ? MediaData::of(host).textScaler : DesktopPreferenceTextScaler();
  style.text = typography.messageText.font(scaler, base);
  style.meta = typography.messageMeta.font(scaler, base);
  style.semiBold = typography.bodySmall.font(scaler, base);
  style.semiBold.setWeight(QFont::DemiBold);
  style.small = typography.footnote.font(scaler, base);
  return style;
}

namespace {

// A store of our own for the bubbles' drawn pieces: the shared pixmap cache also holds the photos,
// which would push them out and have them drawn again at every paint. The icons, buttons, sizes
// and colours of the bubbles are few; the store starts afresh should a theme change ever fill it.
template <typename Render>
QPixmap storedPiece(const QString &key, Render render) {
  // A static in a template exists once per instantiation, and each caller passes its own lambda
  // type. Icons and round buttons therefore fill separate stores, each with its own limit of 256.
  static QHash<QString, QPixmap> pieces;
  constexpr qsizetype kMaxPieces = 256;
  if (const auto found = pieces.constFind(key); found != pieces.cend()) return *found;
  // Clearing does not harm pixmaps already handed out, since they were returned by value and share
  // their data by reference count.
  if (pieces.size() >= kMaxPieces) pieces.clear();
  const QPixmap pixmap = render();
  pieces.insert(key, pixmap);
  return pixmap;
}

}  // namespace

QPixmap bubbleIcon(const QString &name, int size, const QColor &color, qreal dpr) {
  // Everything that changes the drawing must be part of the key, or a piece drawn for another
  // colour or screen would be returned.
  const QString key = name + QLatin1Char(':') + QString::number(size) + QLatin1Char(':') +
                      QString::number(color.rgba()) + QLatin1Char(':') + QString::number(dpr);
  return storedPiece(key, [&] { return tintedIcon(name, size, color, dpr); });
}

QPixmap bubbleRoundButton(const QString &name, QSize size, const QColor &fill, const QColor &ink, qreal dpr) {
  const QString key = QStringLiteral("round:") + name + QLatin1Char(':') + QString::number(size.width()) +
                      QLatin1Char('x') + QString::number(size.height()) + QLatin1Char(':') +
                      QString::number(fill.rgba()) + QLatin1Char(':') + QString::number(ink.rgba()) + QLatin1Char(':') +
                      QString::number(dpr);
  return storedPiece(key, [&] {
    // The pixmap is sized in device pixels and then told its ratio, so the painter below works in
    // logical ones: 36 by 36 at 1.5 gives 54 by 54.
    QPixmap button((QSizeF(size) * dpr).toSize());
    button.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content; without this the corners outside the disc could show it.
    button.fill(Qt::transparent);
    QPainter p(&button);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(QPointF(0, 0), QSizeF(size)));
    // Where a QRect of this size has its centre.
    const QPointF middle((size.width() - 1) / 2, (size.height() - 1) / 2);
    // For a 36 by 36 button the whole-number division gives a middle of 17, so the 18-wide icon
    // starts at 8.5.
    p.drawPixmap(middle - QPointF(8.5, 8.5), bubbleIcon(name, 18, ink, dpr));
    return button;
  });
}

// Scales until both sides reach the target, then cuts the surplus evenly. A 400 by 200 picture for
// 100 by 100 at ratio 2 needs 200 by 200 device pixels: it stays 400 by 200 and is copied from x =
// 100, y = 0.
QPixmap coverPixmap(const QPixmap &picture, QSize size, qreal dpr) {
  if (picture.isNull() || size.isEmpty()) return {};
  const QSize device = (QSizeF(size) * dpr).toSize();
  const QPixmap scaled = picture.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap out = scaled.copy((scaled.width() - device.width()) / 2, (scaled.height() - device.height()) / 2,
                            device.width(), device.height());
  // Set last, because the scaling and cropping above count in device pixels.
  out.setDevicePixelRatio(dpr);
  return out;
}
