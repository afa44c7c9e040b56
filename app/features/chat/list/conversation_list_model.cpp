#include "features/chat/list/conversation_list_model.h"

#include "features/chat/common/chat_display.h"
#include "features/chat/list/conversation_row_delegate.h"
#include "l10n/app_localizations_scope.h"

#include <QSet>

namespace {

// What the row shows of its last message, not the whole record.
bool sameLastMessageLook(const std::optional<ChatMessage> &a, const std::optional<ChatMessage> &b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->id == b->id && a->body == b->body && a->messageType == b->messageType && a->createdAt == b->createdAt &&
         a->isDeletedForEveryone == b->isDeletedForEveryone && a->attachmentName == b->attachmentName &&
         a->location == b->location;
}

bool sameParticipant(const UserProfile &a, const UserProfile &b) {
  return a.id == b.id && a.name == b.name && a.company.companyName == b.company.companyName &&
         a.company.profilePictureUrl == b.company.profilePictureUrl;
}

// Whether the two rows look the same: what the row paints and what its swipe panes depend on.
bool sameLook(const ConversationRow &a, const ConversationRow &b) {
  const ChatRoom &x = a.chat;
  const ChatRoom &y = b.chat;
  return a.open == b.open && a.typing == b.typing && sameParticipant(a.other, b.other) &&
         x.unreadCount == y.unreadCount && x.isMarkedUnread == y.isMarkedUnread && x.isMuted == y.isMuted &&
         x.isPinned == y.isPinned && x.isArchived == y.isArchived && x.lastMessageAt == y.lastMessageAt &&
         x.draft == y.draft && x.latestReference == y.latestReference &&
         chat_display::chatContextLabel(x) == chat_display::chatContextLabel(y) &&
         sameLastMessageLook(chat_display::lastMessage(x), chat_display::lastMessage(y)) &&
         chat_display::isAdvertisementChat(x) == chat_display::isAdvertisementChat(y);
}

}  // namespace

UserProfile conversationPartner(const ChatRoom &chat, const std::optional<UserProfile> &user) {
  for (const UserProfile &p : chat.participants)
    if (!user || p.id != user->id) return p;
  return chat.startedBy;
}

ConversationListModel::ConversationListModel(QObject *parent) : QAbstractListModel(parent) {}

int ConversationListModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int ConversationListModel::rowOf(qint64 chatId) const {
  for (qsizetype i = 0; i < rows_.size(); ++i)
    if (rows_[i].chat.id == chatId) return int(i);
  return -1;
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const ConversationRow &row = rows_[index.row()];
  if (role == ChatIdRole) return row.chat.id;
  if (role == Qt::AccessibleTextRole || role == Qt::AccessibleDescriptionRole) {
    // Read in the language of the moment, as the row is painted.
    const AppLocalizations *texts = AppLocalizationsScope::nearest(this);
    if (!texts) return row.other.name;
    const ConversationRowLook look = conversationRowLook(row, *texts, chat_display::ChatClock::system());
    return role == Qt::AccessibleTextRole ? look.title : conversationRowDescription(look, *texts);
  }
  return {};
}

void ConversationListModel::replaceAt(int index, const ConversationRow &next) {
  const bool changed = !sameLook(rows_[index], next);
  const ConversationRow before = changed ? rows_[index] : ConversationRow{};
  rows_[index] = next;
  if (!changed) return;
  Q_EMIT dataChanged(this->index(index), this->index(index));
  Q_EMIT rowReplaced(before, next);
}

void ConversationListModel::setRows(QList<ConversationRow> next) {
  // One row per chat: the merge below relies on it.
  QSet<qint64> nextIds;
  nextIds.reserve(next.size());
  next.removeIf([&nextIds](const ConversationRow &r) {
    if (nextIds.contains(r.chat.id)) return true;
    nextIds.insert(r.chat.id);
    return false;
  });
  bool shared = false;
  for (const ConversationRow &r : rows_)
    if (nextIds.contains(r.chat.id)) {
      shared = true;
      break;
    }
  if (!shared) {
    // Nothing in common (the first list, the archived view): row-by-row merging buys nothing.
    if (rows_.isEmpty() && next.isEmpty()) return;
    beginResetModel();
    rows_ = std::move(next);
    endResetModel();
    return;
  }

  // Gone chats, in runs from the bottom so the indices above stay valid.
  for (qsizetype end = rows_.size() - 1; end >= 0;) {
    if (nextIds.contains(rows_[end].chat.id)) {
      --end;
      continue;
    }
    qsizetype start = end;
    while (start > 0 && !nextIds.contains(rows_[start - 1].chat.id)) --start;
    beginRemoveRows({}, int(start), int(end));
    rows_.remove(start, end - start + 1);
    endRemoveRows();
    end = start - 1;
  }

  QSet<qint64> heldIds;
  heldIds.reserve(rows_.size());
  for (const ConversationRow &r : rows_) heldIds.insert(r.chat.id);
  // Walk the new order: a held chat further down moves up into place, new chats insert in runs.
  for (qsizetype i = 0; i < next.size();) {
    const qint64 id = next[i].chat.id;
    if (i < rows_.size() && rows_[i].chat.id == id) {
      replaceAt(int(i), next[i]);
      ++i;
      continue;
    }
    if (heldIds.contains(id)) {
      qsizetype from = i + 1;
      while (from < rows_.size() && rows_[from].chat.id != id) ++from;
      if (from == rows_.size()) {
        // Not below after all: a held row is never looked for past the end.
        beginInsertRows({}, int(i), int(i));
        rows_.insert(i, next[i]);
        endInsertRows();
        ++i;
        continue;
      }
      beginMoveRows({}, int(from), int(from), {}, int(i));
      rows_.move(from, i);
      endMoveRows();
      replaceAt(int(i), next[i]);
      ++i;
      continue;
    }
    qsizetype end = i + 1;
    while (end < next.size() && !heldIds.contains(next[end].chat.id)) ++end;
    beginInsertRows({}, int(i), int(end - 1));
    for (qsizetype k = i; k < end; ++k) rows_.insert(k, next[k]);
    endInsertRows();
    i = end;
  }
}
