// The conversations the list shows, one row per chat in the order it is given (the filtered
// order of the application state). A new list is merged row by row: a chat that changed
// updates its row, one that moved moves its row, new and gone chats insert and remove rows, so
// the view keeps its scroll position and its open swipe row; only a wholly different list (the
// archived view) resets.
#pragma once

#include "core/records/chat_records.h"

#include <QAbstractListModel>
#include <QStringList>
#include <optional>

// One row: the chat, its other participant, who types in it and whether it is the open chat.
struct ConversationRow {
  ChatRoom chat;
  UserProfile other;
  QStringList typing;
  bool open = false;
};

// The other participant of a listed chat: the first participant who is not the signed-in user,
// else the user who started it. Without a signed-in user every participant counts as other.
UserProfile conversationPartner(const ChatRoom &chat, const std::optional<UserProfile> &user);

class ConversationListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { ChatIdRole = Qt::UserRole + 1 };

  explicit ConversationListModel(QObject *parent = nullptr);

  void setRows(QList<ConversationRow> rows);
  const ConversationRow &row(int index) const { return rows_[index]; }
  int rowOf(qint64 chatId) const;
  const QList<ConversationRow> &rows() const { return rows_; }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;

 Q_SIGNALS:
  // A row's chat now differs from what it was (flags, messages, participant...).
  void rowReplaced(const ConversationRow &before, const ConversationRow &after);

 private:
  void replaceAt(int index, const ConversationRow &next);

  QList<ConversationRow> rows_;
};
