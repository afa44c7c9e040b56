// The conversation list of the chats screen: the filtered chats, painted by a delegate, with
// each row's room menu and swipe actions. A click opens the row's conversation; the chat
// screen's room handlers do the rest.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/list/conversation_row_delegate.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

struct ChatActionsMenuConfig;
class ConversationListModel;
class RecordActions;
class ConversationSwipe;
class ModalSheet;
class QKeyEvent;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;
class QTimer;

// The chat screen's room handlers: each takes the view that asks (for its dialogs and short
// messages) and fails when its request fails.
struct ChatRoomHandlers {
  std::function<QCoro::Task<>(QWidget *, ChatRoom, UserProfile)> report;
  std::function<QCoro::Task<>(QWidget *, UserProfile)> block;
  std::function<QCoro::Task<>(QWidget *, ChatRoom)> markUnread;
  std::function<QCoro::Task<>(QWidget *, ChatRoom)> togglePin;
  std::function<QCoro::Task<>(QWidget *, ChatRoom, bool, std::optional<int>)> setMute;
  std::function<QCoro::Task<>(QWidget *, ChatRoom)> clear;
  std::function<QCoro::Task<>(QWidget *, ChatRoom)> remove;
};

// The kit's steps for a conversation's own actions (record_actions.h), one set per view that
// offers them: the chat itself, and the block and the report of its other side. One change at a
// time per record, from any menu, swipe or sheet, wherever the chat is shown.
class ChatRoomSteps {
 public:
  explicit ChatRoomSteps(QObject *owner);
  // Runs `action` as the change of chat `chatId` (of `user` for a block or a report), waited for
  // by nobody; `what` names it in the log line of a failure.
  void onChat(qint64 chatId, std::function<QCoro::Task<>()> action, const QString &what) const;
  void onBlock(qint64 userId, std::function<QCoro::Task<>()> action, const QString &what) const;
  void onReport(qint64 userId, std::function<QCoro::Task<>()> action, const QString &what) const;
  // Gives `config` the busy marks of these changes for chat `chatId` and its participant `userId`.
  void showBusyIn(ChatActionsMenuConfig &config, qint64 chatId, qint64 userId) const;

 private:
  RecordActions *chats_;
  RecordActions *blocks_;
  RecordActions *reports_;
};

class ConversationList : public QWidget {
  Q_OBJECT
 public:
  using SwipeAction = ConversationRowDelegate::SwipeAction;
  static constexpr const char *kSwipeFailure = "Could not update this chat. Please try again.";

  explicit ConversationList(ChatRoomHandlers handlers, QWidget *parent = nullptr);

  // The filtered chats in the state's order; `searching` tells which empty text to show.
  void setChats(const QList<ChatRoom> &chats, std::optional<qint64> activeId, const std::optional<UserProfile> &user,
                bool searching);

  QListView *view() const { return view_; }
  ConversationListModel *model() const { return model_; }
  ConversationSwipe *swipe() const { return swipe_; }
  ConversationRowDelegate *delegate() const { return delegate_; }
  QLabel *emptyLabel() const { return empty_; }
  // The row's rectangle in the view's viewport; empty when it is not listed.
  QRect rowRect(qint64 chatId) const;

  // What a click on the row does: opens its conversation.
  void open(qint64 chatId);
  // The row's room menu, as its menu button opens it.
  QMenu *openRowMenu(qint64 chatId);
  // The row's actions sheet, as its "More" swipe action opens it.
  ModalSheet *showRowActions(qint64 chatId);
  // A swipe action of the row as a tap on it runs it: the pane closes, the action runs, and a
  // failure shows a short message.
  void runSwipeAction(qint64 chatId, SwipeAction action);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  ChatActionsMenuConfig rowMenuConfig(const ConversationRow &row);
  QCoro::Task<> swipeAction(ChatRoom chat, SwipeAction action);
  void retranslate();
  void restyle();
  std::optional<qint64> chatAt(const QPoint &pos) const;
  bool keyPressed(QKeyEvent *event);
  bool pressed(QMouseEvent *event);
  bool moved(QMouseEvent *event);
  bool released(QMouseEvent *event);
  bool wheeled(QWheelEvent *event);

  ChatRoomHandlers handlers_;
  ChatRoomSteps steps_;
  QStackedWidget *stack_;
  QListView *view_;
  QLabel *empty_;
  ConversationListModel *model_;
  ConversationSwipe *swipe_;
  ConversationRowDelegate *delegate_;
  QTimer *wheelEnd_;
  bool searching_ = false;
  // The press of a drag or click in progress.
  struct Press {
    std::optional<qint64> chatId;
    QPoint pos;
    SwipeAction action = SwipeAction::none;
    bool onMenu = false;
    bool swallowed = false;  // it only closed an open row
  } press_;
  bool wheelDragging_ = false;
  double wheelDx_ = 0;
  qint64 wheelAt_ = 0;
};
