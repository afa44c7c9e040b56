/*
 * Gathers the colours and fonts for drawing bubbles into one value and prepares their pixmaps for
 * the screen's pixel ratio. The style is a snapshot, so it has to be fetched again after a change
 * of theme, text scale or screen.
 */
#include "features/chat/chat_bubble_style.h"

#include "shared/icons.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QPixmapCache>
#include <QWidget>

// Without a host it falls back to a ratio of 1.0, the default font, typography and scaler.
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

QPixmap bubbleIcon(const QString &name, int size, const QColor &color, qreal dpr) {
  // The key holds every input of the drawing; leaving one out would return an icon in the wrong
  // colour or resolution.
  const QString key = QStringLiteral("bubble-icon:%1:%2:%3:%4").arg(name).arg(size).arg(color.rgba()).arg(dpr);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  pixmap = tintedIcon(name, size, color, dpr);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

// Fills the size and crops the overflow evenly. A 400x200 picture for 100x100 at ratio 2 needs
// 200x200 pixels, stays 400x200 when scaled, and loses 100 pixels on each side.
QPixmap coverPixmap(const QPixmap &picture, QSize size, qreal dpr) {
  if (picture.isNull() || size.isEmpty()) return {};
  const QSize device = (QSizeF(size) * dpr).toSize();
  const QPixmap scaled = picture.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap out = scaled.copy((scaled.width() - device.width()) / 2, (scaled.height() - device.height()) / 2,
                            device.width(), device.height());
  // Makes those 200 pixels draw as 100 logical ones.
  out.setDevicePixelRatio(dpr);
  return out;
}
