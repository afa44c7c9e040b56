#include "shared/icons.h"

#include "theme/theme.h"

#include <QApplication>
#include <QCache>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace {

// Enough for every icon of a few screens at two ratios; the least recently used go first.
constexpr int kTintCacheKiB = 4 * 1024;

QCache<QString, QPixmap> &tintCache() {
  static QCache<QString, QPixmap> cache(kTintCacheKiB);
  return cache;
}

QPixmap renderTinted(const QString &name, int device, const QColor &color) {
  QPixmap pixmap(device, device);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // A placeholder whose icon is chosen later has no name yet: it draws nothing.
  if (!name.isEmpty())
    QSvgRenderer(QStringLiteral(":/icons/%1.svg").arg(name)).render(&painter, QRectF(0, 0, device, device));
  // Keep the drawn shape, take the colour.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(pixmap.rect(), color);
  painter.end();
  return pixmap;
}

// Draws the tinted SVG at whatever size is asked, in the colour of the moment.
class ThemedIconEngine : public QIconEngine {
 public:
  ThemedIconEngine(QString name, int size, IconColour colour)
      : name_(std::move(name)), size_(size), colour_(std::move(colour)) {}

  QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
    const int side = qMin(qMin(size.width(), size.height()), size_);
    return QSize(side, side);
  }

  // `size` is in device pixels: QIcon asks for the logical size times the ratio.
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override {
    QPixmap tinted = tintedIcon(name_, qMin(size.width(), size.height()), colour_());
    if (mode == QIcon::Normal || mode == QIcon::Active) return tinted;
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, tinted, &option);
  }

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize logical = actualSize(rect.size(), mode, state);
    QPixmap drawn = pixmap(logical * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, logical, rect).topLeft(), drawn);
  }

  QIconEngine *clone() const override { return new ThemedIconEngine(name_, size_, colour_); }
  QString key() const override { return QStringLiteral("VemtorThemedIcon"); }

 private:
  QString name_;
  int size_;
  IconColour colour_;
};

}  // namespace

QPixmap tintedIcon(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
  const int device = qMax(1, qRound(size * devicePixelRatio));
  const QString key =
      QStringLiteral("%1/%2/%3/%4").arg(name).arg(device).arg(color.rgba(), 8, 16).arg(devicePixelRatio);
  QCache<QString, QPixmap> &cache = tintCache();
  if (const QPixmap *hit = cache.object(key)) return *hit;
  QPixmap pixmap = renderTinted(name, device, color);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  cache.insert(key, new QPixmap(pixmap), qMax(1, device * device * 4 / 1024));
  return pixmap;
}

QIcon tintedIconSet(const QString &name, int size, const QColor &color, qreal devicePixelRatio) {
  QIcon icon;
  icon.addPixmap(tintedIcon(name, size, color, devicePixelRatio));
  return icon;
}

QIcon themedIcon(const QString &name, int size, IconColour colour) {
  return QIcon(new ThemedIconEngine(name, size, std::move(colour)));
}

namespace icon_colour {
QColor ink() { return VemtorTheme::current().ink; }
QColor muted() { return VemtorTheme::current().muted; }
QColor primary() { return VemtorTheme::current().scheme.primary; }
QColor onPrimary() { return VemtorTheme::current().scheme.onPrimary; }
IconColour role(QColor ColorScheme::*member) {
  return [member] { return VemtorTheme::current().scheme.*member; };
}
}  // namespace icon_colour

namespace {

// The brand icon drawn from its vector source at the size asked for: sharper than a scaled-down
// bitmap, and a fraction of the cost of decoding and shrinking a large one, which matters as the
// launch screen shows it first. Kept per size in the pixmap cache, as the QR code paints it.
QPixmap brandIcon(int device) {
  const QString key = QStringLiteral("vemtor-brand-icon-%1").arg(device);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QSvgRenderer(QStringLiteral(":/brand/favicon.svg")).render(&painter, QRectF(image.rect()));
  painter.end();
  pixmap = QPixmap::fromImage(image);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

}  // namespace

QPixmap brandIconPixmap(int size, qreal devicePixelRatio) {
  QPixmap pixmap = brandIcon(qMax(1, qRound(size * devicePixelRatio)));
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}
