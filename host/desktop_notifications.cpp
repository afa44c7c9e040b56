#include "host/desktop_notifications.h"

#include "host/reply_dialog.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDebug>
#include <QFile>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action key under which servers that offer a reply field report the typed text.
const QString kInlineReply = QStringLiteral("inline-reply");

QDBusMessage serverCall(const QString &method) {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

void deleteImage(const QString &path) {
  if (!path.isEmpty()) QFile::remove(path);
}

// Calls `done` with the reply once it arrives.
void whenAnswered(QDBusConnection &bus, const QDBusMessage &call, QObject *context,
                  std::function<void(const QDBusMessage &)> done) {
  auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
    watcher->deleteLater();
    done(watcher->reply());
  });
}

}  // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent),
      bus_(std::move(bus)),
      watcher_(new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this)) {
  qRegisterMetaType<NotificationResponse>();
  // Every sender is heard here and checked against the service's owner, so that no other
  // program on the bus can click our notifications for the user.
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(onActionInvoked(uint, QString, QDBusMessage)));
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationReplied"), this,
               SLOT(onReplied(uint, QString, QDBusMessage)));
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(onClosed(uint, uint, QDBusMessage)));
  connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString &, const QString &, const QString &newOwner) {
            // A new server knows none of our notifications and may speak differently.
            owner_ = newOwner;
            capabilities_.reset();
            forgetAll();
          });
  QDBusMessage ownerCall =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
  ownerCall << kService;
  whenAnswered(bus_, ownerCall, this, [this](const QDBusMessage &reply) {
    if (reply.type() == QDBusMessage::ReplyMessage && owner_.isEmpty() && !reply.arguments().isEmpty())
      owner_ = reply.arguments().constFirst().toString();
  });
}

DesktopNotifications::~DesktopNotifications() {
  for (const Entry &entry : std::as_const(entries_)) {
    deleteImage(entry.imagePath);
    if (entry.queued) deleteImage(entry.queued->imagePath);
  }
}

void DesktopNotifications::requestAuthorization(std::function<void(QString)> done) {
  whenAnswered(bus_, serverCall(QStringLiteral("GetServerInformation")), this,
               [done = std::move(done)](const QDBusMessage &reply) {
                 done(reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString());
               });
}

void DesktopNotifications::withCapabilities(std::function<void(const QStringList &)> then) {
  if (capabilities_) {
    then(*capabilities_);
    return;
  }
  whenAnswered(bus_, serverCall(QStringLiteral("GetCapabilities")), this,
               [this, then = std::move(then)](const QDBusMessage &reply) {
                 QStringList capabilities;
                 if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                   capabilities = reply.arguments().constFirst().toStringList();
                   capabilities_ = capabilities;
                 }
                 then(capabilities);
               });
}

void DesktopNotifications::add(const QString &identifier, NotificationContent content) {
  Entry &entry = entries_[identifier];
  if (entry.inFlight) {
    // The server has not told us the number of the notification to replace yet.
    if (entry.queued) deleteImage(entry.queued->imagePath);
    entry.queued = std::move(content);
    entry.removeQueued = false;
    return;
  }
  entry.inFlight = true;
  withCapabilities([this, identifier, content = std::move(content)](const QStringList &capabilities) mutable {
    send(identifier, std::move(content));
    Q_UNUSED(capabilities);
  });
}

void DesktopNotifications::send(const QString &identifier, NotificationContent content) {
  const QStringList capabilities = capabilities_.value_or(QStringList());
  const bool markup = capabilities.contains(QStringLiteral("body-markup"));
  const bool inlineReply = capabilities.contains(kInlineReply);

  QStringList actions{QString::fromLatin1(kDefaultAction), tr("Open")};
  if (content.categoryIdentifier == QLatin1String("CHAT_MESSAGE")) {
    actions << (inlineReply ? kInlineReply : QString::fromLatin1(kReplyAction)) << tr("Reply");
    actions << QString::fromLatin1(kMarkReadAction) << tr("Mark as read");
  }
  QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("vemtor")},
                    {QStringLiteral("category"), QStringLiteral("im.received")}};
  if (content.sound)
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
  else
    hints.insert(QStringLiteral("suppress-sound"), true);
  if (!content.imagePath.isEmpty()) hints.insert(QStringLiteral("image-path"), content.imagePath);
  if (inlineReply) hints.insert(QStringLiteral("x-kde-reply-placeholder-text"), tr("Reply"));

  const Entry &entry = entries_[identifier];
  QDBusMessage call = serverCall(QStringLiteral("Notify"));
  call << QStringLiteral("Vemtor") << entry.serverId << QStringLiteral("vemtor") << content.title
       << (markup ? content.body.toHtmlEscaped() : content.body) << actions << hints << qint32(-1);

  whenAnswered(bus_, call, this, [this, identifier, content](const QDBusMessage &reply) {
    auto it = entries_.find(identifier);
    if (it == entries_.end()) {  // the server went away meanwhile
      deleteImage(content.imagePath);
      return;
    }
    Entry &entry = *it;
    entry.inFlight = false;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      qWarning().noquote() << "Unable to post notification:" << reply.errorMessage();
      deleteImage(content.imagePath);
    } else {
      owner_ = reply.service();
      const uint id = reply.arguments().constFirst().toUInt();
      if (entry.serverId != id) identifiers_.remove(entry.serverId);
      if (entry.imagePath != content.imagePath) deleteImage(entry.imagePath);
      entry.serverId = id;
      entry.imagePath = content.imagePath;
      entry.userInfo = content.userInfo;
      entry.title = content.title;
      identifiers_.insert(id, identifier);
    }
    if (entry.removeQueued) {
      entry.removeQueued = false;
      remove(identifier);
    } else if (entry.queued) {
      NotificationContent next = std::move(*entry.queued);
      entry.queued.reset();
      add(identifier, std::move(next));
    } else if (entry.serverId == 0) {
      entries_.remove(identifier);
    }
  });
}

void DesktopNotifications::remove(const QString &identifier) {
  auto it = entries_.find(identifier);
  if (it == entries_.end()) return;
  if (it->inFlight) {
    if (it->queued) deleteImage(it->queued->imagePath);
    it->queued.reset();
    it->removeQueued = true;
    return;
  }
  if (it->serverId != 0) {
    QDBusMessage call = serverCall(QStringLiteral("CloseNotification"));
    call << it->serverId;
    bus_.asyncCall(call);
  }
  forget(identifier);
}

void DesktopNotifications::forget(const QString &identifier) {
  auto it = entries_.find(identifier);
  if (it == entries_.end()) return;
  deleteImage(it->imagePath);
  identifiers_.remove(it->serverId);
  entries_.erase(it);
}

void DesktopNotifications::forgetAll() {
  const QStringList identifiers = entries_.keys();
  for (const QString &identifier : identifiers) {
    if (entries_.value(identifier).inFlight) continue;  // its answer cleans up
    forget(identifier);
  }
}

bool DesktopNotifications::fromServer(const QDBusMessage &message) const {
  return !owner_.isEmpty() && message.service() == owner_;
}

void DesktopNotifications::onActionInvoked(uint id, const QString &action, const QDBusMessage &message) {
  if (!fromServer(message) || !identifiers_.contains(id)) return;
  const Entry &entry = entries_.value(identifiers_.value(id));
  if (action == QLatin1String(kReplyAction)) {
    askForReply(entry);  // this server has no reply field of its own
    return;
  }
  if (action == kInlineReply) return;  // the text follows as NotificationReplied
  emit responded({action, entry.userInfo, std::nullopt});
}

void DesktopNotifications::onReplied(uint id, const QString &text, const QDBusMessage &message) {
  if (!fromServer(message) || !identifiers_.contains(id)) return;
  const Entry &entry = entries_.value(identifiers_.value(id));
  emit responded({QString::fromLatin1(kReplyAction), entry.userInfo, text});
}

void DesktopNotifications::onClosed(uint id, uint, const QDBusMessage &message) {
  if (!fromServer(message) || !identifiers_.contains(id)) return;
  forget(identifiers_.value(id));
}

void DesktopNotifications::askForReply(const Entry &entry) {
  auto *dialog = new ReplyDialog(entry.title);
  const QVariantMap userInfo = entry.userInfo;
  connect(dialog, &ReplyDialog::replied, this, [this, userInfo](const QString &text) {
    emit responded({QString::fromLatin1(kReplyAction), userInfo, text});
  });
  dialog->open();
}
