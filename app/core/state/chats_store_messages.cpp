// Creating and changing chat messages: texts and files shown at once as pending messages with
// temporary negative identifiers, locations, retries, forwards, edits, deletes and reactions.
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/state/chat_order.h"
#include "core/state/list_reading.h"
#include "core/task_util.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const QString kPending = QStringLiteral("pending");
const QString kFailed = QStringLiteral("failed");

// UTC with milliseconds and a trailing "Z", as the server writes its times.
QString utcNow() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The message of a send or change answer: its "data" member, or the whole body.
std::optional<ChatMessage> messageOf(const JsonObject &answer) {
  try {
    return ChatMessage::fromJson(dataOrWhole(answer));
  } catch (...) {
    logFailure(QStringLiteral("read the message answer"), std::current_exception());
    return std::nullopt;
  }
}

// Whether the server refused a send with an error answer, after which it holds nothing. Without
// an answer (a time-out, a lost connection) or with one that could not be read, it may hold it.
bool refusedByServer(const std::exception_ptr &failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException &) {
    return true;
  } catch (...) {
    return false;
  }
}

// Whether `m` is the server's copy of this client's unsent `pending`: a message of the same
// sender, kind, text and file, stored after the newest one the chat held when the send began.
// A send carries no identifier of the client's, so this is how its copy is known.
bool isServerCopyOf(const ChatMessage &m, const ChatMessage &pending, qint64 newestBefore) {
  return m.id > newestBefore && m.sender.id == pending.sender.id && m.messageType == pending.messageType &&
         m.body.value_or(QString()).trimmed() == pending.body.value_or(QString()).trimmed() &&
         m.attachmentName == pending.attachmentName;
}

}  // namespace

std::optional<ChatMessage> ChatsStore::findMessageById(std::optional<qint64> messageId) const {
  if (!messageId) return std::nullopt;
  for (const ChatRoom &room : chats_)
    for (const ChatMessage &m : room.messages)
      if (m.id == *messageId) return m;
  return std::nullopt;
}

std::optional<std::pair<qsizetype, qsizetype>> ChatsStore::locateMessage(qint64 messageId) const {
  for (qsizetype r = 0; r < chats_.size(); ++r)
    for (qsizetype i = 0; i < chats_[r].messages.size(); ++i)
      if (chats_[r].messages[i].id == messageId) return std::make_pair(r, i);
  return std::nullopt;
}

ChatMessage ChatsStore::newOptimisticMessage(qint64 chatId, std::optional<QString> body,
                                             std::optional<qint64> replyToMessageId) {
  ChatMessage message;
  message.id = nextTemporaryMessageId_--;
  message.chatRoomId = chatId;
  message.sender = signedInUser().value_or(UserProfile());
  if (const std::optional<ChatMessage> quoted = findMessageById(replyToMessageId))
    message.replyTo = std::make_shared<const ChatMessage>(*quoted);
  message.body = std::move(body);
  message.status = kPending;
  message.createdAt = utcNow();
  return message;
}

void ChatsStore::showOptimisticMessage(const ChatMessage &message) {
  const qsizetype at = indexOfChat(message.chatRoomId);
  if (at < 0) return;
  const ChatRoom &room = chats_[at];
  chats_[at] = room.copyWith({.messages = mergeMessages(room.messages, {message}), .lastMessageAt = message.createdAt});
  sortChats(at);
  notify(StateArea::ChatList | StateChanges::thread(message.chatRoomId));
}

void ChatsStore::replaceOptimisticMessage(qint64 temporaryId, const JsonObject &answer) {
  const std::optional<ChatMessage> message = messageOf(answer);
  if (!message || message->id == 0 || message->chatRoomId == 0) return;
  const qsizetype at = indexOfChat(message->chatRoomId);
  if (at >= 0) {
    const ChatRoom &room = chats_[at];
    bool hasTemporary = false;
    bool hasServerCopy = false;
    ChatMessageList without;
    without.reserve(room.messages.size());
    for (qsizetype i = 0; i < room.messages.size(); ++i) {
      const qint64 id = room.messages[i].id;
      if (id == temporaryId) {
        hasTemporary = true;
        continue;
      }
      if (id == message->id) hasServerCopy = true;
      without.append(room.messages.record(i));
    }
    if (hasTemporary) {
      // The server's copy takes the pending one's place in the shared order; when the realtime
      // copy came first, the answer replaces it and the pending one goes.
      chats_[at] = room.copyWith({.messages = mergeMessages(without, {*message}), .lastMessageAt = message->createdAt});
      sortChats(at);
      notify(StateArea::ChatList | StateChanges::thread(message->chatRoomId));
      return;
    }
    if (hasServerCopy) return;
  }
  mergeIncomingMessage(*message);
}

qint64 ChatsStore::newestMessageId(qint64 chatId) const {
  const qsizetype at = indexOfChat(chatId);
  qint64 newest = 0;
  if (at >= 0)
    for (const ChatMessage &m : chats_[at].messages) newest = std::max(newest, m.id);
  return newest;
}

void ChatsStore::giveWayToServerCopies(qsizetype at) {
  if (unanswered_.isEmpty() || at < 0) return;
  const ChatRoom &room = chats_[at];
  // Two unanswered sends of the same text are two messages: each takes a copy of its own, the
  // oldest unsent one the oldest copy.
  QSet<qint64> claimed;
  QSet<qint64> gone;
  for (const ChatMessage &pending : room.messages) {
    const auto waiting = unanswered_.constFind(pending.id);
    if (pending.id >= 0 || waiting == unanswered_.cend()) continue;
    for (const ChatMessage &m : room.messages) {
      if (claimed.contains(m.id) || !isServerCopyOf(m, pending, *waiting)) continue;
      claimed.insert(m.id);
      gone.insert(pending.id);
      break;
    }
  }
  if (gone.isEmpty()) return;
  ChatMessageList kept;
  kept.reserve(room.messages.size() - gone.size());
  for (qsizetype i = 0; i < room.messages.size(); ++i)
    if (!gone.contains(room.messages[i].id)) kept.append(room.messages.record(i));
  for (const qint64 id : std::as_const(gone)) unanswered_.remove(id);
  chats_[at] = room.copyWith({.messages = std::move(kept)});
  notify(StateArea::ChatList | StateChanges::thread(chats_[at].id));
}

void ChatsStore::setOptimisticStatus(qint64 temporaryId, const QString &status) {
  const auto place = locateMessage(temporaryId);
  if (!place) return;
  const ChatRoom &room = chats_[place->first];
  ChatMessageList messages = room.messages;
  messages.replace(place->second, messages[place->second].copyWith({.status = status}));
  chats_[place->first] = room.copyWith({.messages = std::move(messages)});
  notify(StateArea::ChatList | StateChanges::thread(room.id));
}

QCoro::Task<bool> ChatsStore::settleFailedSend(qint64 chatId, qint64 temporaryId, qint64 newestBefore, bool refused) {
  const auto place = locateMessage(temporaryId);
  if (!place) co_return false;
  // The realtime copy of this very message came while the answer failed: it was sent.
  unanswered_.insert(temporaryId, newestBefore);
  giveWayToServerCopies(place->first);
  if (!unanswered_.contains(temporaryId)) co_return true;
  if (refused) {
    unanswered_.remove(temporaryId);
  } else {
    // No answer tells nothing of what the server did: the message stays pending while the
    // messages stored since it began are fetched, and its copy among them takes its place.
    QCoro::Task<> lookup = syncChatMessages(chatId, newestBefore);
    co_await guard().tolerate(std::move(lookup), QStringLiteral("look for an unanswered message"));
    if (!unanswered_.contains(temporaryId)) co_return true;
  }
  setOptimisticStatus(temporaryId, kFailed);
  co_return false;
}

std::optional<double> ChatsStore::uploadProgress(qint64 messageId) const {
  const auto found = uploads_.constFind(messageId);
  return found == uploads_.cend() ? std::nullopt : std::optional<double>(*found);
}

void ChatsStore::updateOptimisticUploadProgress(qint64 temporaryId, double fraction) {
  // Nothing once the upload has ended (answered, failed, or its session gone).
  const auto found = uploads_.find(temporaryId);
  if (found == uploads_.end()) return;
  const double value = std::clamp(fraction, 0.0, 1.0);
  // About a hundred updates for a whole upload, and always the last one.
  if (value < 1.0 && std::abs(value - *found) < 0.01) return;
  *found = value;
  notify(StateArea::Uploads);
}

void ChatsStore::removeMessage(qint64 messageId) {
  unanswered_.remove(messageId);
  const auto place = locateMessage(messageId);
  if (!place) return;
  const ChatRoom &room = chats_[place->first];
  ChatMessageList messages = room.messages;
  messages.removeAt(place->second);
  chats_[place->first] = room.copyWith({.messages = std::move(messages)});
  notify(StateArea::ChatList | StateChanges::thread(room.id));
}

QCoro::Task<> ChatsStore::sendMessage(qint64 chatId, QString text, std::optional<qint64> replyToMessageId) {
  const ChatMessage pending = newOptimisticMessage(chatId, text, replyToMessageId);
  const qint64 newestBefore = newestMessageId(chatId);
  showOptimisticMessage(pending);
  QJsonObject body{{QStringLiteral("message_type"), QStringLiteral("text")}, {QStringLiteral("body"), text}};
  if (replyToMessageId) body.insert(QStringLiteral("reply_to_message_id"), *replyToMessageId);
  JsonObject answer;
  std::exception_ptr failure;
  try {
    QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/chats/%1/messages").arg(chatId), body);
    answer = co_await std::move(request);
  } catch (const SessionEnded &) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    QCoro::Task<bool> settling = settleFailedSend(chatId, pending.id, newestBefore, refusedByServer(failure));
    const bool held = co_await std::move(settling);
    if (held) co_return;
    std::rethrow_exception(failure);
  }
  replaceOptimisticMessage(pending.id, answer);
  scheduleChatRefresh();
}

QCoro::Task<> ChatsStore::sendAttachment(qint64 chatId, ApiUpload upload, std::optional<QString> mediaType,
                                         std::optional<QString> caption, QString messageType,
                                         std::optional<qint64> replyToMessageId,
                                         std::optional<qint64> voiceDurationSeconds) {
  const QString trimmed = caption.value_or(QString()).trimmed();
  ChatMessage pending = newOptimisticMessage(chatId, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed),
                                             replyToMessageId);
  pending.messageType = messageType;
  pending.attachmentName = upload.filename;
  pending.attachmentMime = mediaType;
  pending.attachmentSize = upload.bytes.size();
  pending.localBytes = upload.bytes;
  pending.uploadProgress = 0.0;
  pending.voiceDurationSeconds = voiceDurationSeconds;
  const qint64 newestBefore = newestMessageId(chatId);
  showOptimisticMessage(pending);
  uploads_.insert(pending.id, 0.0);

  QueryMap fields{{QStringLiteral("message_type"), messageType}};
  if (!trimmed.isEmpty()) fields.insert(QStringLiteral("body"), trimmed);
  if (replyToMessageId) fields.insert(QStringLiteral("reply_to_message_id"), QString::number(*replyToMessageId));
  if (voiceDurationSeconds)
    fields.insert(QStringLiteral("voice_duration_seconds"), QString::number(*voiceDurationSeconds));
  const qint64 temporaryId = pending.id;
  QPointer<AppState> owner(&state());
  ChatsStore *self = this;
  // The steps of one event-loop turn are applied once, with the latest fraction, and the last
  // step at once, so that nothing older follows it.
  struct Steps {
    double latest = 0;
    bool queued = false;
    bool finished = false;
  };
  const auto steps = std::make_shared<Steps>();
  ProgressCallback onProgress = [owner, self, temporaryId, steps](double fraction) {
    if (!owner || steps->finished) return;
    steps->latest = fraction;
    if (fraction >= 1.0) {
      steps->finished = true;
      self->updateOptimisticUploadProgress(temporaryId, fraction);
      return;
    }
    if (steps->queued) return;
    steps->queued = true;
    QTimer::singleShot(0, owner, [owner, self, temporaryId, steps] {
      steps->queued = false;
      if (owner && !steps->finished) self->updateOptimisticUploadProgress(temporaryId, steps->latest);
    });
  };
  JsonObject answer;
  std::exception_ptr failure;
  try {
    QCoro::Task<JsonObject> request = guard().multipartPost(QStringLiteral("/chats/%1/messages").arg(chatId),
                                                            {std::move(upload)}, fields, std::move(onProgress));
    answer = co_await std::move(request);
  } catch (const SessionEnded &) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  uploads_.remove(temporaryId);
  if (failure) {
    QCoro::Task<bool> settling = settleFailedSend(chatId, temporaryId, newestBefore, refusedByServer(failure));
    const bool held = co_await std::move(settling);
    if (held) co_return;
    std::rethrow_exception(failure);
  }
  replaceOptimisticMessage(temporaryId, answer);
  scheduleChatRefresh();
}

QCoro::Task<> ChatsStore::sendLocation(qint64 chatId, QString address, QString label,
                                       std::optional<qint64> replyToMessageId, double latitude, double longitude) {
  QJsonObject body{{QStringLiteral("message_type"), QStringLiteral("location")},
                   {QStringLiteral("location_latitude"), latitude},
                   {QStringLiteral("location_longitude"), longitude},
                   {QStringLiteral("location_label"), label},
                   {QStringLiteral("location_address"), address}};
  if (replyToMessageId) body.insert(QStringLiteral("reply_to_message_id"), *replyToMessageId);
  QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/chats/%1/messages").arg(chatId), body);
  const JsonObject answer = co_await std::move(request);
  if (const std::optional<ChatMessage> message = messageOf(answer)) mergeIncomingMessage(*message);
  scheduleChatRefresh();
}

QCoro::Task<> ChatsStore::retryMessage(ChatMessage message) {
  // The thread's own copy decides: a second press while a retry runs, or one on a message that
  // has gone meanwhile, sends nothing.
  const auto place = locateMessage(message.id);
  if (!place || chats_[place->first].messages[place->second].status != kFailed) co_return;
  if (const auto waiting = unanswered_.constFind(message.id); waiting != unanswered_.cend()) {
    // Its send got no answer, so the server may hold it since: look before sending it again,
    // and send nothing when the server cannot say.
    const qint64 newestBefore = *waiting;
    setOptimisticStatus(message.id, kPending);
    QCoro::Task<> lookup = syncChatMessages(message.chatRoomId, newestBefore);
    const std::exception_ptr failure = co_await guard().attempt(std::move(lookup));
    if (!unanswered_.contains(message.id)) co_return;
    setOptimisticStatus(message.id, kFailed);
    if (failure) std::rethrow_exception(failure);
  }
  const std::optional<qint64> replyTo = message.replyTo ? std::optional<qint64>(message.replyTo->id) : std::nullopt;
  if (message.hasAttachment() && message.localBytes && !message.localBytes->isEmpty()) {
    removeMessage(message.id);
    ApiUpload upload{.name = QStringLiteral("attachment"),
                     .filename = message.attachmentName.value_or(QStringLiteral("attachment")),
                     .bytes = *message.localBytes};
    co_await sendAttachment(message.chatRoomId, std::move(upload), message.attachmentMime, message.body,
                            message.messageType, replyTo, message.voiceDurationSeconds);
    co_return;
  }
  const QString body = message.body.value_or(QString()).trimmed();
  if (body.isEmpty()) co_return;
  removeMessage(message.id);
  co_await sendMessage(message.chatRoomId, body, replyTo);
}

QCoro::Task<> ChatsStore::forwardMessages(qint64 targetChatId, QList<qint64> sourceMessageIds) {
  for (const qint64 source : sourceMessageIds) {
    QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/chats/%1/messages/forward").arg(targetChatId),
                                                   QJsonObject{{QStringLiteral("source_message_id"), source}});
    const JsonObject answer = co_await std::move(request);
    if (const std::optional<ChatMessage> message = messageOf(answer)) mergeIncomingMessage(*message);
  }
  scheduleChatRefresh();
}

QCoro::Task<> ChatsStore::editMessage(qint64 messageId, QString body) {
  QCoro::Task<JsonObject> request =
      guard().put(QStringLiteral("/messages/%1").arg(messageId), QJsonObject{{QStringLiteral("body"), body}});
  const JsonObject answer = co_await std::move(request);
  if (const std::optional<ChatMessage> message = messageOf(answer)) mergeUpdatedMessage(*message);
}

QCoro::Task<> ChatsStore::reactToMessage(qint64 messageId, QString reaction) {
  QCoro::Task<JsonObject> request = guard().post(QStringLiteral("/messages/%1/reactions").arg(messageId),
                                                 QJsonObject{{QStringLiteral("reaction"), reaction}});
  const JsonObject answer = co_await std::move(request);
  if (const std::optional<ChatMessage> message = messageOf(answer)) mergeUpdatedMessage(*message);
}

QCoro::Task<> ChatsStore::deleteMessage(qint64 messageId) {
  const std::optional<ChatMessage> previous = findMessageById(messageId);
  QCoro::Task<JsonObject> request = guard().del(QStringLiteral("/messages/%1").arg(messageId));
  co_await std::move(request);
  removeMessage(messageId);
  co_await evictMessageMedia(previous);
}

QCoro::Task<> ChatsStore::deleteMessageForEveryone(qint64 messageId) {
  const std::optional<ChatMessage> previous = findMessageById(messageId);
  QCoro::Task<JsonObject> request = guard().del(QStringLiteral("/messages/%1/everyone").arg(messageId));
  const JsonObject answer = co_await std::move(request);
  if (const std::optional<ChatMessage> message = messageOf(answer)) mergeUpdatedMessage(*message, false);
  co_await evictMessageMedia(previous);
}
