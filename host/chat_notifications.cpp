/*
 * Turns a chat message into a desktop notification, at once or after its image has been fetched.
 * Notifications of one conversation share an identifier, and generations_ remembers the latest
 * pending request for each identifier. A fetch that finishes late finds a different generation or
 * none and is discarded, so it can't replace newer content or bring back a withdrawn notification.
 */
#include "host/chat_notifications.h"

#include "host/notification_image.h"
#include "host/notification_text.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUuid>

namespace {

QString orNewMessage(const QString &text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? ChatNotifications::tr("New message") : trimmed;
}

}  // namespace

ChatNotifications::ChatNotifications(DesktopNotifications *center, QObject *parent)
    : QObject(parent), center_(center), network_(new QNetworkAccessManager(this)) {}

QString ChatNotifications::requestIdentifier(const QString &conversationId) {
  return QStringLiteral("conversation-") + conversationId;
}

void ChatNotifications::showNotification(QString title, QString body, QString mediaUrl, QString deepLink,
                                         QString conversationId, QString messageId, bool sound) {
  // Trimmed first because the id goes into the thread, the user info and the identifier: " 42 "
  // and "42" must both give "conversation-42".
  conversationId = conversationId.trimmed();
  NotificationContent content;
  content.title = notification_text::titleOf(orNewMessage(title));
  content.body = notification_text::bodyOf(orNewMessage(body));
  content.categoryIdentifier = QString::fromLatin1(kCategory);
  content.threadIdentifier = conversationId;
  content.userInfo = {{QStringLiteral("deep_link"), deepLink.trimmed()},
                      {QStringLiteral("conversation_id"), conversationId},
                      {QStringLiteral("message_id"), messageId.trimmed()}};
  content.sound = sound;

  // Without a conversation a random identifier keeps unrelated notifications from replacing each
  // other.
  const QString identifier =
      conversationId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : requestIdentifier(conversationId);
  const quint64 generation = ++nextGeneration_;
  generations_.insert(identifier, generation);

  const QUrl url(mediaUrl.trimmed(), QUrl::StrictMode);
  if (mediaUrl.trimmed().isEmpty() || !NotificationImageFetch::acceptsUrl(url)) {
    addNotification(content, identifier, generation);
    return;
  }
  // The callback needs the fetch that is still being constructed, so it captures a shared holder
  // that is filled afterwards.
  auto fetch = std::make_shared<QPointer<NotificationImageFetch>>();
  *fetch = new NotificationImageFetch(
      network_, url,
      [this, content, identifier, generation, fetch](QString path) mutable {
        // Deleted later, not directly, since the fetch may still be running this callback.
        if (*fetch) (*fetch)->deleteLater();
        content.imagePath = path;
        addNotification(content, identifier, generation);
      },
      this);
}

void ChatNotifications::addNotification(const NotificationContent &content, const QString &identifier,
                                        quint64 generation) {
  // Say a message with an image took generation 5 and the next one 6: when 5 arrives, the table
  // holds 6, or nothing once 6 was delivered, and 5 is dropped along with its image file.
  if (generations_.value(identifier) != generation) {
    // A newer notification of the conversation, or its withdrawal, came first.
    if (!content.imagePath.isEmpty()) QFile::remove(content.imagePath);
    return;
  }
  generations_.remove(identifier);
  center_->add(identifier, content);
}

void ChatNotifications::cancelConversation(const QString &conversationId) {
  const QString identifier = requestIdentifier(conversationId);
  // Dropping the entry stops a notification still waiting for its image; the call below withdraws
  // one already handed over.
  generations_.remove(identifier);
  center_->remove(identifier);
}
