// The chats screen: the conversation list beside the open conversation of the application state.
// Standalone (the chats section) it shows both columns; embedded (the board's 430-wide pane) one
// at a time, with a back arrow and a close action that hides the pane and leaves the
// conversation open. The screen keeps its own marks of messages (reply target, local pin,
// stars, selection, notes) for its lifetime only; nothing of them is stored or sent.
#pragma once

#include "core/records/chat_records.h"
#include "core/state/state_changes.h"
#include "features/chat/actions/message_selection_toolbar.h"
#include "features/chat/composer/message_composer.h"
#include "features/chat/list/conversation_list.h"
#include "features/chat/screen/chat_slots.h"
#include "features/chat/thread/message_thread.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class ChatActionsMenu;
class ChatContextStrip;
class ChatFilterChips;
class ChatSearchField;
class ChatEmptyState;
class ChatIconButton;
class ChatPaneBoundary;
class ChatParticipantAvatar;
class ElidedText;
class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class RecordActions;
class PinnedMessageBar;

class ChatScreen : public QWidget {
  Q_OBJECT
 public:
  enum class DeleteChoice { ForMe, ForEveryone };
  // The dialogs of the message actions: the message operations' own unless replaced (tests). An
  // empty hook (or an empty answer) means the action does nothing.
  struct MessageDialogs {
    // The edited text, or none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *, ChatMessage)> editText;
    // How to delete the messages, or none when dismissed.
    std::function<QCoro::Task<std::optional<DeleteChoice>>(QWidget *, QList<ChatMessage>)> chooseDelete;
    // Forwards the messages (picking the target); true when they were forwarded.
    std::function<QCoro::Task<bool>(QWidget *, QList<ChatMessage>)> forward;
    // Reports the message's sender.
    std::function<void(QWidget *, ChatRoom, ChatMessage)> report;
  };
  static MessageDialogs &messageDialogs();

  explicit ChatScreen(std::function<void()> onClose = {}, bool embedded = false, QWidget *parent = nullptr);
  ~ChatScreen() override;

  std::function<void()> onClose;
  const bool embedded;

  // The marks.
  const std::optional<ChatMessage> &replyTarget() const { return replyTarget_; }
  const std::optional<ChatMessage> &pinnedMessage() const { return pinnedMessage_; }
  const QSet<qint64> &starredMessageIds() const { return starred_; }
  const QSet<qint64> &selectedMessageIds() const { return selected_; }
  const QMap<qint64, QString> &messageNotes() const { return notes_; }
  const QString &chatFilter() const { return chatFilter_; }
  bool messageSearchOpen() const { return messageSearchOpen_; }
  QString messageSearchText() const;
  // The state's chats that pass the filter chip, in the state's order.
  QList<ChatRoom> filteredChats() const;

  // The message actions of the thread.
  void replyTo(const ChatMessage &message);
  void copyMessage(const ChatMessage &message);
  void forwardMessage(const ChatMessage &message);
  void pinMessage(const ChatMessage &message);
  void toggleStar(const ChatMessage &message);
  QCoro::Task<> editMessage(ChatMessage message);
  QCoro::Task<> addMessageNote(ChatMessage message);
  void toggleSelected(const ChatMessage &message);
  void reportMessage(const ChatMessage &message);
  QCoro::Task<> deleteMessage(ChatMessage message);
  void retryMessage(const ChatMessage &message);

  // The selection toolbar's actions.
  void clearSelection();
  void copySelectedMessages();
  QCoro::Task<> forwardSelectedMessages();
  void starSelectedMessages();
  QCoro::Task<> deleteSelectedMessages();

  // Clearing a conversation forgets every mark, also those of other conversations.
  void resetMarks();
  void selectChatFilter(const QString &key);

  // The room actions (chat_screen_rooms.cpp). `context` is the view that asks: dialogs open over
  // it and the short confirmations show over it while it is still there. A failed request
  // fails the task and shows nothing; the state keeps or restores the list.
  QCoro::Task<> setMuteChat(QWidget *context, ChatRoom chat, bool mute, std::optional<int> minutes);
  QCoro::Task<> togglePinChat(QWidget *context, ChatRoom chat);
  QCoro::Task<> markUnread(QWidget *context, ChatRoom chat);
  QCoro::Task<> confirmClearChat(QWidget *context, ChatRoom chat);
  QCoro::Task<> confirmDeleteChat(QWidget *context, ChatRoom chat);
  QCoro::Task<> confirmBlock(QWidget *context, UserProfile participant);
  // Completes when the dialog has closed.
  QCoro::Task<> showReportDialog(QWidget *context, ChatRoom chat, UserProfile participant);
  QCoro::Task<> reportChatMessage(QWidget *context, ChatRoom chat, ChatMessage message);
  ChatRoomHandlers roomHandlers();
  void toggleMessageSearch();
  // Closes the search, else the open conversation; false when there was neither.
  bool dismissDesktopChatLayer();

  // Views for tests and the board.
  QWidget *listColumn() const { return listColumn_; }
  ChatPaneBoundary *conversationColumn() const { return boundary_; }
  ChatEmptyState *emptyState() const { return empty_; }
  ConversationList *conversationList() const { return list_; }
  ChatSearchField *chatSearchField() const { return chatSearch_; }
  ChatFilterChips *filterChips() const { return chips_; }
  ChatActionsMenu *headerActions() const { return actions_; }
  Messages *thread() const { return thread_; }
  MessageComposer *composer() const { return composer_; }
  MessageSelectionToolbar *selectionToolbar() const { return toolbar_; }
  ChatContextStrip *contextStrip() const { return context_; }
  PinnedMessageBar *pinnedBar() const { return pinnedBar_; }
  QLineEdit *messageSearchField() const { return search_; }
  QLabel *countLabel() const { return count_; }
  QString headerTitle() const;
  QString headerSubtitle() const;
  // How often the screen was rebuilt from the state (tests and benchmarks count it).
  int rebuildCount() const { return rebuilds_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  QWidget *buildListColumn();
  QWidget *buildConversationColumn();
  void retranslate();
  // Follows the state: the conversation check, then every view from the marks and the state.
  void rebuild();
  // An announcement of the state: the list, or the open chat's thread or typing marks.
  void stateChanged(const StateChanges &changes);
  void closeMessageSearch();
  // Whether a dialog, a menu or a layer over the window is above the screen for a key sent to
  // `receiver`, so that Escape is that layer's.
  bool coveredByLayer(const QObject *receiver) const;
  std::optional<ChatRoom> openChat() const;
  // The selected messages of the open conversation, by id (those only on this computer first).
  QList<ChatMessage> selectedMessages() const;
  void showShortMessage(const QString &text);
  // Puts the focus into the composer's field, where the next typed characters belong.
  void focusComposer();
  ChatMessageActions messageActions();
  // Runs `change` as the one change of `messages` through the kit's step, so that it stays their
  // change until its answer comes: pressed again meanwhile (the dialog opened again, the other
  // pane), nothing is sent and the screen says that the earlier change is on its way.
  QCoro::Task<> changeMessages(QList<ChatMessage> messages, std::function<QCoro::Task<>()> change);
  // The same for one message, whose change `now` makes.
  QCoro::Task<> changeMessage(ChatMessage message, QCoro::Task<> (ChatScreen::*now)(ChatMessage));
  QCoro::Task<> editMessageNow(ChatMessage message);
  QCoro::Task<> deleteMessageNow(ChatMessage message);
  // Forwards `messages` (the selection's, which a forward clears, when `selected`).
  static QCoro::Task<> forwardNow(QPointer<ChatScreen> self, QList<ChatMessage> messages, bool selected);
  // The header menu's actions for the open conversation.
  void configureHeaderActions(const ChatRoom &chat, const UserProfile &participant);

  QPointer<AppState> state_;
  RecordActions *messageChanges_ = nullptr;
  std::optional<ChatMessage> replyTarget_;
  std::optional<ChatMessage> pinnedMessage_;
  bool messageSearchOpen_ = false;
  QString chatFilter_ = QStringLiteral("all");
  QSet<qint64> starred_;
  QSet<qint64> selected_;
  QMap<qint64, QString> notes_;

  QStackedWidget *stack_ = nullptr;
  QWidget *listColumn_ = nullptr;
  QLabel *title_ = nullptr;
  QLabel *count_ = nullptr;
  ChatIconButton *newChat_ = nullptr;
  ChatIconButton *closeList_ = nullptr;
  ConversationList *list_ = nullptr;
  ChatPaneBoundary *boundary_ = nullptr;
  ChatEmptyState *empty_ = nullptr;
  ChatIconButton *back_ = nullptr;
  ChatParticipantAvatar *avatar_ = nullptr;
  ElidedText *headerTitle_ = nullptr;
  ElidedText *headerSubtitle_ = nullptr;
  ChatIconButton *searchButton_ = nullptr;
  ChatActionsMenu *actions_ = nullptr;
  // The header menu's changes of the open chat, through the kit's step.
  ChatRoomSteps roomSteps_{this};
  ChatSearchField *chatSearch_ = nullptr;
  ChatFilterChips *chips_ = nullptr;
  ChatIconButton *closePane_ = nullptr;
  ChatContextStrip *context_ = nullptr;
  QWidget *searchRow_ = nullptr;
  QLineEdit *search_ = nullptr;
  ChatIconButton *searchClose_ = nullptr;
  PinnedMessageBar *pinnedBar_ = nullptr;
  Messages *thread_ = nullptr;
  MessageComposer *composer_ = nullptr;
  MessageSelectionToolbar *toolbar_ = nullptr;
  int rebuilds_ = 0;
};
