#include "features/chat/media/chat_message_image.h"

#include "core/errors.h"
#include "core/media/attachment_cache.h"
#include "core/media/chat_media_loader.h"
#include "core/media/media_cache_keys.h"
#include "core/net/api_client.h"
#include "shared/icons.h"
#include "shared/image_decoder.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kPlaceholder(0x20, 0x25, 0x26);
}

ChatPhoto::ChatPhoto(ApiClient *api, ChatMessage message, QObject *parent)
    : QObject(parent), message_(std::move(message)) {
  // A cached photo shows at once; the load below then only confirms it.
  const std::optional<QByteArray> held = AttachmentCache::instance().peek(chatAttachmentCacheKey(message_));
  if (held && !held->isEmpty()) {
    if (std::optional<QPixmap> decoded = image_decoder::cached(*held)) {
      pixmap_ = *decoded;
      state_ = State::Ready;
    }
  }
  load(QPointer<ApiClient>(api));
}

QCoro::Task<> ChatPhoto::load(QPointer<ApiClient> api) {
  QPointer<ChatPhoto> self(this);
  QByteArray bytes;
  try {
    if (!api) throw AppError(QStringLiteral("Unable to download this file."));
    bytes = co_await loadChatAttachmentBytes(*api, message_);
  } catch (const std::exception &e) {
    if (!self) co_return;
    qDebug().noquote() << "Unable to load a chat photo:" << errorText(e);
    state_ = State::Failed;
    Q_EMIT changed();
    co_return;
  }
  if (!self) co_return;
  co_await show(bytes);
}

QCoro::Task<> ChatPhoto::show(QByteArray bytes) {
  QPointer<ChatPhoto> self(this);
  if (bytes.isEmpty()) co_return;  // nothing yet: keeps the ring
  const QPixmap pixmap = co_await image_decoder::load(bytes);
  if (!self) co_return;
  if (pixmap.isNull()) {
    state_ = State::Failed;
  } else {
    pixmap_ = pixmap;
    state_ = State::Ready;
  }
  Q_EMIT changed();
}

void ChatPhoto::paint(QPainter &p, const QRectF &box, bool cover, qreal dpr) const {
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  if (state_ == State::Ready && !pixmap_.isNull()) {
    const QSizeF size = pixmap_.deviceIndependentSize().scaled(
        box.size(), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    p.setClipRect(box, Qt::IntersectClip);
    p.drawPixmap(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), pixmap_,
                 QRectF(pixmap_.rect()));
  } else if (state_ == State::Failed) {
    p.fillRect(box, kPlaceholder);
    const int icon = int(qBound(20.0, qMin(box.width(), box.height()) / 3, 40.0));
    QColor ink(Qt::white);
    ink.setAlphaF(0.54f);
    p.drawPixmap(box.center() - QPointF(icon / 2.0, icon / 2.0),
                 tintedIcon(QStringLiteral("broken_image"), icon, ink, dpr));
  } else {
    p.fillRect(box, kPlaceholder);
    p.setPen(QPen(QColor(255, 255, 255, 180), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(box.center() - QPointF(9, 9), QSizeF(18, 18)), 90 * 16, 270 * 16);
  }
  p.restore();
}

ChatMessageImage::ChatMessageImage(ApiClient *api, const ChatMessage &message, bool cover, QWidget *parent)
    : QWidget(parent), photo_(new ChatPhoto(api, message, this)), cover_(cover) {
  connect(photo_, &ChatPhoto::changed, this, qOverload<>(&QWidget::update));
  setAccessibleName(message.attachmentName.value_or(QStringLiteral("Photo")));
}

void ChatMessageImage::paintEvent(QPaintEvent *) {
  QPainter p(this);
  photo_->paint(p, QRectF(rect()), cover_, devicePixelRatioF());
}
