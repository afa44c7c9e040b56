/*
 * Paints initials circles and supplies round pictures to a view that asks for them while painting.
 * picture() never waits: it answers from memory or starts load() and returns a null pixmap, and
 * loaded() tells the view to ask again. Encoded bytes are kept per address and finished circles
 * per address, size and pixel ratio, so a new size is cut without another load.
 */
#include "features/chat/common/chat_avatar_paint.h"

#include "core/errors.h"
#include "core/media/profile_picture_cache.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/task_util.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

void paintChatInitialsAvatar(QPainter &painter, const QRectF &circle, const QString &initials, bool highlighted,
                             const QFont &base) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(highlighted ? QColor::fromRgba(0xFF0F5F4C) : QColor::fromRgba(0xFFE3EAE5));
  painter.drawEllipse(circle);
  QFont font = base;
  font.setWeight(QFont::Black);
  // A 40 px circle gives 12.4, rounded to 12; the floor keeps the size valid for tiny circles.
  font.setPixelSize(qMax(6, qRound(0.62 * circle.width() / 2)));
  painter.setFont(font);
  painter.setPen(highlighted ? QColor(Qt::white) : QColor::fromRgba(0xFF093D32));
  painter.drawText(circle, Qt::AlignCenter, initials);
  painter.restore();
}

ChatAvatarPictures::ChatAvatarPictures(QWidget *view) : QObject(view), view_(view) {}

QPixmap ChatAvatarPictures::picture(const QString &url, int diameter, qreal devicePixelRatio) {
  // Failed addresses are never removed from the set, so this object does not try them again.
  if (url.isEmpty() || failed_.contains(url)) return {};
  const QString key = QStringLiteral("%1@%2x%3").arg(url).arg(diameter).arg(devicePixelRatio);
  if (const QPixmap *held = circles_.object(key)) return *held;
  const QByteArray *bytes = bytes_.object(url);
  if (!bytes) {
    if (!loading_.contains(url)) {
      // Marked before the start, because load() can finish without suspending, as it does without
      // a client, and its removal must come after this.
      loading_.insert(url);
      runDetached(load(url), QStringLiteral("load a profile picture"));
    }
    return {};
  }
  QImage image;
  if (!image.loadFromData(*bytes)) {
    failed_.insert(url);
    return {};
  }
  // Cover the circle: scale the shorter side to the diameter and cut the middle.
  const int side = qRound(diameter * devicePixelRatio);
  // For 40 at ratio 1.5, side is 60: a 300×200 image becomes 90×60 and is drawn at x = -15, losing
  // 15 on each side.
  image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap circle(side, side);
  circle.fill(Qt::transparent);
  {
    QPainter painter(&circle);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(path);
    painter.drawImage(QPointF((side - image.width()) / 2.0, (side - image.height()) / 2.0), image);
  }
  // Set after drawing, so the coordinates above are device pixels.
  circle.setDevicePixelRatio(devicePixelRatio);
  circles_.insert(key, new QPixmap(circle));
  return circle;
}

// The address is taken by value to outlast the suspension. This object may be destroyed meanwhile,
// so no member is touched after the wait until `self` is checked.
QCoro::Task<> ChatAvatarPictures::load(QString url) {
  QPointer<ChatAvatarPictures> self(this);
  AppState *state = view_ ? AppState::of(view_) : nullptr;
  QPointer<ApiClient> client = state ? state->api() : nullptr;
  QByteArray bytes;
  bool ok = false;
  if (client) {
    try {
      const QString resolved = ProfilePictureCache::resolvedUrl(*client, url);
      QCoro::Task<QByteArray> loading = ProfilePictureCache::instance().load(*client, resolved);
      bytes = co_await std::move(loading);
      ok = true;
    } catch (...) {
      qDebug().noquote() << "Unable to load a profile picture:" << errorText(std::current_exception());
    }
  }
  if (!self) co_return;
  loading_.remove(url);
  if (ok)
    bytes_.insert(url, new QByteArray(bytes));
  else
    failed_.insert(url);
  // Sent after failures too, once the sets and bytes are updated, so a slot that calls picture()
  // at once sees the result.
  Q_EMIT loaded();
}
