#include "shared/cached_profile_picture.h"

#include "core/errors.h"
#include "core/media/decoded_images.h"
#include "core/media/profile_picture_cache.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/task_util.h"

#include <QDebug>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

namespace {

// The picture decoded from exactly this buffer, shared through QPixmapCache so that the media
// cache can drop it together with the bytes.
QPixmap decode(const QByteArray &bytes) {
  const QString key = decodedImageKey(bytes);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  QImage image;
  if (!image.loadFromData(bytes)) return {};
  pixmap = QPixmap::fromImage(std::move(image));
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

ApiClient *clientAbove(const QWidget *widget) {
  AppState *state = AppState::of(widget);
  return state ? state->api() : nullptr;
}

}  // namespace

CachedProfilePicture::CachedProfilePicture(const std::optional<QString> &url, QWidget *fallback, QSize size,
                                           QWidget *parent)
    : QWidget(parent), url_(url), fallback_(fallback) {
  setObjectName(QStringLiteral("cachedProfilePicture"));
  setFixedSize(size);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!fallback_) fallback_ = new QWidget;
  layout->addWidget(fallback_);
  configure();
}

void CachedProfilePicture::setOvalClip(bool oval) {
  oval_ = oval;
  scaled_ = QPixmap();
  update();
}

void CachedProfilePicture::setUrl(const std::optional<QString> &url) {
  if (url == url_) return;
  url_ = url;
  configure();
}

bool CachedProfilePicture::event(QEvent *event) {
  // The client comes from the root above, which a view placed later only finds once it is
  // part of the window.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) configure();
  return QWidget::event(event);
}

void CachedProfilePicture::configure() {
  const QString trimmed = url_.value_or(QString()).trimmed();
  ApiClient *client = trimmed.isEmpty() ? nullptr : clientAbove(this);
  const QString resolved = client ? ProfilePictureCache::resolvedUrl(*client, trimmed) : QString();
  if (resolved.isEmpty()) {
    if (!resolved_.isEmpty() || client_) ++generation_;
    client_ = nullptr;
    resolved_.clear();
    loading_ = false;
    showFallback();
    return;
  }
  if (client == client_ && resolved == resolved_) return;
  ++generation_;
  client_ = client;
  resolved_ = resolved;
  if (const std::optional<QByteArray> held = ProfilePictureCache::instance().peek(*client, resolved); held) {
    loading_ = false;
    showBytes(*held);
    return;
  }
  // Until the load ends the previous picture, if any, gives way to the fallback: it belongs to
  // another address.
  showFallback();
  loading_ = true;
  runDetached(load(client_, resolved_, generation_), QStringLiteral("load a profile picture"));
}

QCoro::Task<> CachedProfilePicture::load(QPointer<ApiClient> client, QString resolved, quint64 generation) {
  QPointer<CachedProfilePicture> self(this);
  QByteArray bytes;
  try {
    QCoro::Task<QByteArray> loading = ProfilePictureCache::instance().load(*client, resolved);
    bytes = co_await std::move(loading);
  } catch (const std::exception &error) {
    // A failed picture keeps the fallback; it is tried again only for another address.
    qDebug().noquote() << "Unable to load a profile picture:" << errorText(error);
  }
  if (!self || generation != self->generation_) co_return;
  loading_ = false;
  if (bytes.isEmpty()) {
    showFallback();
    co_return;
  }
  showBytes(bytes);
}

void CachedProfilePicture::showBytes(const QByteArray &bytes) {
  if (bytes.constData() == bytes_.constData() && bytes.size() == bytes_.size() && !decoded_.isNull()) return;
  const QPixmap pixmap = decode(bytes);
  if (pixmap.isNull()) {
    showFallback();
    return;
  }
  bytes_ = bytes;
  decoded_ = pixmap;
  scaled_ = QPixmap();
  fallback_->hide();
  update();
}

void CachedProfilePicture::showFallback() {
  bytes_.clear();
  decoded_ = QPixmap();
  scaled_ = QPixmap();
  fallback_->show();
  update();
}

void CachedProfilePicture::paintEvent(QPaintEvent *) {
  if (decoded_.isNull()) return;
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (scaled_.isNull() || scaled_.size() != pixels) {
    // Cover the box: scale until both sides fill it, then crop the overflow evenly.
    const QPixmap filled = decoded_.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((filled.width() - pixels.width()) / 2, (filled.height() - pixels.height()) / 2, pixels.width(),
                     pixels.height());
    if (oval_) {
      // Painted through an antialiased oval rather than clipped, which would leave a jagged rim.
      QImage round(pixels, QImage::Format_ARGB32_Premultiplied);
      round.fill(Qt::transparent);
      QPainter mask(&round);
      mask.setRenderHint(QPainter::Antialiasing);
      mask.setPen(Qt::NoPen);
      mask.setBrush(Qt::black);
      mask.drawEllipse(QRectF(QPointF(0, 0), QSizeF(pixels)));
      mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
      mask.drawPixmap(QPoint(0, 0), filled, crop);
      mask.end();
      scaled_ = QPixmap::fromImage(std::move(round));
    } else {
      scaled_ = filled.copy(crop);
    }
    scaled_.setDevicePixelRatio(ratio);
  }
  QPainter(this).drawPixmap(QPointF(0, 0), scaled_);
}
