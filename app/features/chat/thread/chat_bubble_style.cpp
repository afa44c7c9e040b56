#include "features/chat/thread/chat_bubble_style.h"

#include "shared/icons.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QPixmapCache>
#include <QWidget>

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
  // A store of our own: the shared pixmap cache also holds the photos, which would push the
  // icons out and have them drawn from their vectors again at every paint. The icons, sizes and
  // colours of the bubbles are few; the store starts afresh should a theme change ever fill it.
  static QHash<QString, QPixmap> icons;
  constexpr qsizetype kMaxIcons = 256;
  const QString key = name + QLatin1Char(':') + QString::number(size) + QLatin1Char(':') +
                      QString::number(color.rgba()) + QLatin1Char(':') + QString::number(dpr);
  if (const auto found = icons.constFind(key); found != icons.cend()) return *found;
  if (icons.size() >= kMaxIcons) icons.clear();
  const QPixmap pixmap = tintedIcon(name, size, color, dpr);
  icons.insert(key, pixmap);
  return pixmap;
}

QPixmap coverPixmap(const QPixmap &picture, QSize size, qreal dpr) {
  if (picture.isNull() || size.isEmpty()) return {};
  const QSize device = (QSizeF(size) * dpr).toSize();
  const QPixmap scaled = picture.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap out = scaled.copy((scaled.width() - device.width()) / 2, (scaled.height() - device.height()) / 2,
                            device.width(), device.height());
  out.setDevicePixelRatio(dpr);
  return out;
}
