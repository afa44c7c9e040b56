/*
 * Draws the photo of one message in whatever state its load has reached. ChatPhoto hands
 * MessagePicture a cache key and a fetch function, and the base class does the loading;
 * ChatMessageImage wraps one ChatPhoto in a widget and repaints on its changed signal.
 */
#include "features/chat/media/chat_message_image.h"

#include "core/media/chat_media_loader.h"
#include "core/media/media_cache_keys.h"
#include "shared/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kPlaceholder(0x20, 0x25, 0x26);
}

// The base constructor runs before message_ is set and already starts the load, so the fetch
// function carries its own copy of the message.
ChatPhoto::ChatPhoto(ApiClient *api, ChatMessage message, QObject *parent)
    : MessagePicture(
          api, chatAttachmentCacheKey(message),
          [message](ApiClient &client) { return loadChatAttachmentBytes(client, message); },
          QStringLiteral("a chat photo"), parent),
      message_(std::move(message)) {}

void ChatPhoto::paint(QPainter &p, const QRectF &box, bool cover, qreal dpr) const {
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  const QPixmap &shown = pixmap();
  if (state() == State::Ready && !shown.isNull()) {
    // A 400x200 photo in a 100x100 box becomes 200x100 with cover, its sides cut off by the clip
    // below, and 100x50 without.
    const QSizeF size =
        shown.deviceIndependentSize().scaled(box.size(), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // Intersecting keeps a clip the caller has set, such as the album's rounded corners.
    p.setClipRect(box, Qt::IntersectClip);
    p.drawPixmap(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), shown,
                 QRectF(shown.rect()));
  } else if (state() == State::Failed) {
    p.fillRect(box, kPlaceholder);
    // A third of the shorter side, kept within 20 to 40: a side of 90 gives 30.
    const int icon = int(qBound(20.0, qMin(box.width(), box.height()) / 3, 40.0));
    QColor ink(Qt::white);
    ink.setAlphaF(0.54f);
    p.drawPixmap(box.center() - QPointF(icon / 2.0, icon / 2.0),
                 tintedIcon(QStringLiteral("broken_image"), icon, ink, dpr));
  } else {
    p.fillRect(box, kPlaceholder);
    p.setPen(QPen(QColor(255, 255, 255, 180), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree: from the top, 270 degrees counterclockwise,
    // leaving the upper right quarter open.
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
