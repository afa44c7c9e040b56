// The "Send to" picker of forwarding: the candidate conversations with a search field; the
// choice is kept in candidate order, also for chosen conversations the search hides.
#pragma once

#include "core/records/chat_records.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <optional>

class ChatIconButton;
class QLabel;
class QLineEdit;
class QAbstractListModel;
class QListView;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;

class ForwardChatPicker : public QDialog {
  Q_OBJECT
 public:
  ForwardChatPicker(QList<ChatRoom> chats, std::optional<qint64> currentUserId, QWidget *parent);

  QLineEdit *searchField() const { return search_; }
  // One painted row per candidate.
  QListView *list() const { return list_; }
  QPushButton *sendButton() const { return send_; }
  ChatIconButton *closeButton() const { return close_; }
  QLabel *emptyText() const { return empty_; }
  const QSet<qint64> &selectedChatIds() const { return selected_; }
  // The ids of the rows the search shows, in order.
  QList<qint64> shownChatIds() const;
  // Chooses or unchooses a conversation as a click on its row does.
  void toggle(qint64 chatId);
  // Every chosen candidate in candidate order.
  QList<ChatRoom> chosen() const;

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void refilter();
  void updateAction();
  // How far a candidate's choice circle is filled: 0 not chosen, 1 chosen, between while it fades.
  double markProgress(qint64 chatId) const;
  void fadeMark(qint64 chatId, double from, double to);

  QList<ChatRoom> chats_;
  std::optional<qint64> userId_;
  QSet<qint64> selected_;
  QHash<qint64, QVariantAnimation *> markFades_;
  ChatIconButton *close_;
  QLabel *title_;
  QLineEdit *search_;
  QAction *clearSearch_;
  QStackedWidget *body_;
  QAbstractListModel *model_;
  QListView *list_;
  QLabel *empty_;
  QWidget *action_;
  QPushButton *send_;
  QVariantAnimation *fade_;
};

// The chosen conversations, or none when closed without sending.
QCoro::Task<std::optional<QList<ChatRoom>>> showForwardChatPicker(QWidget *context, QList<ChatRoom> chats,
                                                                  std::optional<qint64> currentUserId);
