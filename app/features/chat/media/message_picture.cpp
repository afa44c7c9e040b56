/*
 * Brings one picture from its bytes to a pixmap and keeps the state its owner paints by. The
 * constructor tries what is already cached, then starts load as a detached coroutine, which
 * fetches, decodes and emits changed on success or failure.
 */
#include "features/chat/media/message_picture.h"

#include "core/errors.h"
#include "core/media/attachment_cache.h"
#include "core/net/api_client.h"
#include "core/task_util.h"
#include "shared/image_decoder.h"

MessagePicture::MessagePicture(ApiClient *api, const QString &cacheKey, Fetch fetch, QString what, QObject *parent)
    : QObject(parent), what_(std::move(what)) {
  // A picture shown before is drawn at once; the load below then only confirms it.
  if (const std::optional<QByteArray> held = AttachmentCache::instance().peek(cacheKey); held && !held->isEmpty()) {
    if (std::optional<QPixmap> decoded = image_decoder::cached(*held)) {
      pixmap_ = *decoded;
      state_ = State::Ready;
    }
  }
  runDetached(load(QPointer<ApiClient>(api), std::move(fetch)), QStringLiteral("show ") + what_);
}

QCoro::Task<> MessagePicture::load(QPointer<ApiClient> api, Fetch fetch) {
  // The object may be destroyed during either await, since nothing holds it for the coroutine;
  // self is therefore checked after each one before a member is touched.
  QPointer<MessagePicture> self(this);
  QByteArray bytes;
  try {
    if (!api) throw AppError(QStringLiteral("Unable to download this file."));
    bytes = co_await fetch(*api);
  } catch (const std::exception &e) {
    if (!self) co_return;
    qDebug().noquote() << "Unable to load" << what_ + QLatin1Char(':') << errorText(e);
    state_ = State::Failed;
    Q_EMIT changed();
    co_return;
  }
  if (!self || bytes.isEmpty()) co_return;  // nothing yet: keeps loading
  const QPixmap pixmap = co_await image_decoder::load(bytes);
  if (!self) co_return;
  // Bytes that arrived but did not decode to a picture count as a failure, unlike empty bytes.
  if (pixmap.isNull()) {
    state_ = State::Failed;
  } else {
    pixmap_ = pixmap;
    state_ = State::Ready;
  }
  Q_EMIT changed();
}
