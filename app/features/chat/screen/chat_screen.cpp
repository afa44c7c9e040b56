/*
 * Shows the list of chats beside or in place of the open conversation, and keeps the user's marks
 * (reply target, pin, stars, selection, notes) in its own fields. Most actions change a field and
 * end in rebuild(), which reads the open chat afresh and hands the data down to the child views;
 * these answer through callbacks given to them when they are built. Edits, forwards and deletions
 * of a single message pass through changeMessages(), which refuses a second change of the same
 * messages while the first runs. Code that resumes after a wait tests a guarded pointer before it
 * touches the screen.
 */
#include "features/chat/screen/chat_screen.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/actions/chat_actions_menu.h"
#include "features/chat/actions/chat_note_dialog.h"
#include "features/chat/actions/message_operations.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/common/chat_widgets.h"
#include "features/chat/list/chat_filter_chips.h"
#include "features/chat/list/chat_search_field.h"
#include "features/chat/list/conversation_list.h"
#include "features/chat/screen/chat_empty_state.h"
#include "features/chat/screen/chat_pane_bounds.h"
#include "l10n/app_localizations.h"
#include "shared/elided_text.h"
#include "shared/find_shortcut.h"
#include "shared/icons.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/window_overlay.h"
#include "theme/theme.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Applies to the side-by-side layout; in the embedded one the list fills the card.
constexpr int kListWidth = 380;

// A one-pixel line in the theme's border colour.
class Divider : public QWidget {
 public:
  // The fixed side is the thickness; the layout stretches the other to the length of the column or
  // row.
  explicit Divider(Qt::Orientation orientation) {
    if (orientation == Qt::Vertical)
      setFixedWidth(1);
    else
      setFixedHeight(1);
  }

 protected:
  // The colour is read at each paint, so a changed theme needs no more than a repaint.
  void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), VemtorTheme::current().border); }
};

// Qt's own text for a close button, in the language of the installed Qt translations.
QString standardCloseText() { return QCoreApplication::translate("QPlatformTheme", "Close").remove(QLatin1Char('&')); }

}  // namespace

namespace {

// Leaves `report` unset; while it is empty, reportMessage() calls reportChatMessage() itself.
ChatScreen::MessageDialogs operationDialogs() {
  ChatScreen::MessageDialogs dialogs;
  dialogs.editText = showEditMessageDialog;
  // Captures nothing and takes the list by value: the coroutine goes on after the call that
  // started it, and its parameters live in its own frame.
  dialogs.chooseDelete = [](QWidget *context,
                            QList<ChatMessage> messages) -> QCoro::Task<std::optional<ChatScreen::DeleteChoice>> {
    const std::optional<MessageDeleteAction> action = co_await chooseDeleteAction(context, messages);
    // No answer is passed on as no answer, and the delete methods then change nothing.
    if (!action) co_return std::nullopt;
    co_return *action == MessageDeleteAction::everyone ? ChatScreen::DeleteChoice::ForEveryone
                                                       : ChatScreen::DeleteChoice::ForMe;
  };
  dialogs.forward = forwardChatMessages;
  return dialogs;
}

}  // namespace

// One table for all screens, made on first use and returned by reference, so an entry replaced
// here holds for later actions of every screen. An empty edit, delete or forward entry turns that
// action off.
ChatScreen::MessageDialogs &ChatScreen::messageDialogs() {
  static MessageDialogs dialogs = operationDialogs();
  return dialogs;
}

// Builds both columns first and then places them. Embedded, the stack swaps list and conversation;
// otherwise the list stands at the left and the stack swaps conversation and empty pane.
// retranslate() and rebuild() come last because they write to the widgets made before them.
ChatScreen::ChatScreen(std::function<void()> onClose, bool embedded, QWidget *parent)
    : QWidget(parent), onClose(std::move(onClose)), embedded(embedded), state_(AppState::of(this)) {
  setObjectName(QStringLiteral("chatScreen"));
  // Keeps track of message changes still under way: changeMessages() starts them through it, and
  // the thread's `changing` callback asks it.
  messageChanges_ = new RecordActions(record_kind::kChatMessage, {}, this);
  listColumn_ = buildListColumn();
  QWidget *conversation = buildConversationColumn();
  boundary_ = new ChatPaneBoundary(conversation);
  stack_ = new QStackedWidget;
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (embedded) {
    // One column at a time inside a card.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("chatPaneCard"));
    card->setProperty("card", true);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    cardLayout->addWidget(stack_);
    stack_->addWidget(listColumn_);
    stack_->addWidget(boundary_);
    layout->addWidget(card);
  } else {
    // Made in this layout only, so retranslate() tests it first and rebuild() reaches for it only
    // when not embedded.
    empty_ = new ChatEmptyState;
    listColumn_->setFixedWidth(kListWidth);
    layout->addWidget(listColumn_);
    layout->addWidget(new Divider(Qt::Vertical));
    stack_->addWidget(boundary_);
    stack_->addWidget(empty_);
    layout->addWidget(stack_, 1);
    // Takes the focus when nothing has it (so Escape reaches it), never as a stop of Tab.
    setFocusPolicy(Qt::ClickFocus);
    // Put off to the event loop because the screen is not visible yet while it is being
    // constructed. With `this` as context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
      if (isVisible() && !QApplication::focusWidget()) setFocus();
    });
  }
  // Escape anywhere in the application while the screen exists.
  qApp->installEventFilter(this);
  // The screen can also be built without a state, and then shows an empty list and no
  // conversation. stateChanged() uses state_ untested, which holds because it is connected only
  // here.
  if (state_) connect(state_, &AppState::changed, this, &ChatScreen::stateChanged);
  retranslate();
  rebuild();
}

// The filter goes before the members and child widgets do, so no event reaches eventFilter() of a
// half-destroyed screen.
ChatScreen::~ChatScreen() { qApp->removeEventFilter(this); }

// Builds the header, search field, chips and list from top to bottom. The labels stay empty here;
// retranslate() fills the fixed texts and rebuild() the count.
QWidget *ChatScreen::buildListColumn() {
  auto *column = new QWidget;
  column->setObjectName(QStringLiteral("chatListColumn"));
  auto *layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *header = new QWidget;
  auto *row = new QHBoxLayout(header);
  row->setContentsMargins(20, 16, 12, 12);
  auto *titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = plainLabel();
  title_->setObjectName(QStringLiteral("chatListTitle"));
  applyTextStyle(title_, &AppTypography::screenTitle);
  count_ = plainLabel();
  count_->setObjectName(QStringLiteral("chatListCount"));
  applyTextStyle(count_, &AppTypography::bodySmall, TextTone::muted);
  titles->addWidget(title_);
  titles->addWidget(count_);
  row->addLayout(titles, 1);
  // One of the two buttons is made and the other pointer stays unset, so retranslate() tests each
  // before it sets a label.
  if (embedded) {
    closeList_ = new ChatIconButton(QStringLiteral("close"));
    closeList_->setObjectName(QStringLiteral("chatPaneClose"));
    // Tested at the click, since an embedded screen may have been given no onClose.
    connect(closeList_, &QToolButton::clicked, this, [this] {
      if (onClose) onClose();
    });
    row->addWidget(closeList_, 0, Qt::AlignTop);
  } else {
    newChat_ = new ChatIconButton(QStringLiteral("add"));
    newChat_->setObjectName(QStringLiteral("newChat"));
    // Conversations start from a post's contact action; the button only says so.
    connect(newChat_, &QToolButton::clicked, this,
            [this] { showShortMessage(AppLocalizations::of(this).startFromPost()); });
    row->addWidget(newChat_, 0, Qt::AlignTop);
  }
  layout->addWidget(header);
  chatSearch_ = new ChatSearchField;
  focusOnFind(chatSearch_->field());
  layout->addWidget(chatSearch_);
  // A chip only reports its key: selectChatFilter() stores it, and rebuild() hands it back to the
  // chips as the current choice.
  chips_ = new ChatFilterChips([this](const QString &key) { selectChatFilter(key); });
  layout->addWidget(chips_);
  layout->addWidget(new Divider(Qt::Horizontal));
  list_ = new ConversationList(roomHandlers());
  layout->addWidget(list_, 1);
  return column;
}

// Stacks the parts of the conversation from header to selection toolbar. The search row, the
// pinned bar and the toolbar start hidden, and rebuild() shows them when their fields call for it.
QWidget *ChatScreen::buildConversationColumn() {
  auto *column = new QWidget;
  column->setObjectName(QStringLiteral("conversationColumn"));
  auto *layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto *header = new QWidget;
  header->setObjectName(QStringLiteral("conversationHeader"));
  auto *row = new QHBoxLayout(header);
  row->setContentsMargins(12, 10, 8, 10);
  row->setSpacing(10);
  // The way back is needed only where the conversation covers the list; beside the list, the
  // avatar takes its place in the header.
  if (embedded) {
    back_ = new ChatIconButton(QStringLiteral("arrow_back"));
    back_->setObjectName(QStringLiteral("backToChats"));
    // The stack is not turned here: rebuild() goes back to the list once no chat is active.
    connect(back_, &QToolButton::clicked, this, [this] {
      if (state_) state_->chats().clearActiveChat();
    });
    row->addWidget(back_);
  } else {
    avatar_ = new ChatParticipantAvatar(20);
    row->addWidget(avatar_);
  }
  auto *titles = new QVBoxLayout;
  titles->setSpacing(0);
  headerTitle_ = new ElidedText(1);
  headerTitle_->setObjectName(QStringLiteral("conversationTitle"));
  applyTextStyle(headerTitle_, &AppTypography::chatTitle);
  headerSubtitle_ = new ElidedText(1);
  headerSubtitle_->setObjectName(QStringLiteral("conversationSubtitle"));
  applyTextStyle(headerSubtitle_, &AppTypography::captionText, TextTone::muted);
  titles->addWidget(headerTitle_);
  titles->addWidget(headerSubtitle_);
  row->addLayout(titles, 1);
  searchButton_ = new ChatIconButton(QStringLiteral("search"));
  searchButton_->setObjectName(QStringLiteral("conversationSearch"));
  connect(searchButton_, &QToolButton::clicked, this, &ChatScreen::toggleMessageSearch);
  row->addWidget(searchButton_);
  actions_ = new ChatActionsMenu(QStringLiteral("more_vert"));
  actions_->setObjectName(QStringLiteral("conversationActions"));
  row->addWidget(actions_);
  // Depends on onClose and not on the layout, so any screen that can be closed this way gets the
  // button.
  if (onClose) {
    closePane_ = new ChatIconButton(QStringLiteral("close"));
    closePane_->setObjectName(QStringLiteral("conversationClosePane"));
    connect(closePane_, &QToolButton::clicked, this, [this] {
      if (onClose) onClose();
    });
    row->addWidget(closePane_);
  }
  layout->addWidget(header);
  layout->addWidget(new Divider(Qt::Horizontal));
  context_ = new ChatContextStrip;
  layout->addWidget(context_);

  searchRow_ = new QWidget;
  auto *searchLayout = new QHBoxLayout(searchRow_);
  searchLayout->setContentsMargins(16, 4, 8, 8);
  search_ = plainField();
  search_->setObjectName(QStringLiteral("desktop-conversation-message-search"));
  search_->addAction(themedIcon(QStringLiteral("search"), 18, icon_colour::muted), QLineEdit::LeadingPosition);
  searchLayout->addWidget(search_, 1);
  searchClose_ = new ChatIconButton(QStringLiteral("close"));
  searchClose_->setObjectName(QStringLiteral("desktop-conversation-message-search-close"));
  connect(searchClose_, &QToolButton::clicked, this, &ChatScreen::toggleMessageSearch);
  searchLayout->addWidget(searchClose_);
  // Each change of the text rebuilds the screen, which passes the new text to the thread.
  // closeMessageSearch() has to silence this signal when it empties the field.
  connect(search_, &QLineEdit::textChanged, this, &ChatScreen::rebuild);
  searchRow_->hide();
  layout->addWidget(searchRow_);

  // Taking the pin away changes only this screen's own field; nothing is sent.
  pinnedBar_ = new PinnedMessageBar([this] {
    pinnedMessage_.reset();
    rebuild();
  });
  pinnedBar_->hide();
  layout->addWidget(pinnedBar_);
  layout->addWidget(new Divider(Qt::Horizontal));
  thread_ = new Messages(messageActions());
  layout->addWidget(thread_, 1);
  // `sent` below copies this lambda instead of referring to it, since the composer keeps the
  // callbacks after these locals are gone.
  const auto dropReplyTarget = [this] {
    replyTarget_.reset();
    rebuild();
  };
  // An own send shows the newest message, wherever the reader was.
  const auto sent = [this, dropReplyTarget] {
    // Offset 0 is the end with the newest message. Dropping the target afterwards keeps the next
    // message from answering the same one again.
    thread_->setScrollOffset(0);
    dropReplyTarget();
  };
  composer_ = new MessageComposer(dropReplyTarget, sent);
  layout->addWidget(composer_);
  MessageSelectionToolbar::Actions selection;
  selection.onClear = [this] { clearSelection(); };
  selection.onCopy = [this] { copySelectedMessages(); };
  // Forwarding and deleting wait for the user and the server, so they run detached and the click
  // returns at once. Clearing, copying and starring finish within the call.
  selection.onForward = [this] { runDetached(forwardSelectedMessages(), QStringLiteral("forward messages")); };
  selection.onStar = [this] { starSelectedMessages(); };
  selection.onDelete = [this] { runDetached(deleteSelectedMessages(), QStringLiteral("delete messages")); };
  toolbar_ = new MessageSelectionToolbar(selection);
  toolbar_->hide();
  layout->addWidget(toolbar_);
  return column;
}

// The thread's way back to this screen. The callbacks hold a plain `this`, because the thread that
// keeps them is a child widget of the screen.
ChatMessageActions ChatScreen::messageActions() {
  ChatMessageActions a;
  a.reply = [this](const ChatMessage &m) { replyTo(m); };
  a.copy = [this](const ChatMessage &m) { copyMessage(m); };
  a.forward = [this](const ChatMessage &m) { forwardMessage(m); };
  a.pin = [this](const ChatMessage &m) { pinMessage(m); };
  a.star = [this](const ChatMessage &m) { toggleStar(m); };
  a.edit = [this](const ChatMessage &m) { runDetached(editMessage(m), QStringLiteral("edit message")); };
  a.note = [this](const ChatMessage &m) { runDetached(addMessageNote(m), QStringLiteral("add note")); };
  a.select = [this](const ChatMessage &m) { toggleSelected(m); };
  a.report = [this](const ChatMessage &m) { reportMessage(m); };
  a.remove = [this](const ChatMessage &m) { runDetached(deleteMessage(m), QStringLiteral("delete message")); };
  a.retry = [this](const ChatMessage &m) { retryMessage(m); };
  // Uses the bare id as the key, the same form changeMessages() builds for a list of one message.
  a.changing = [this](const ChatMessage &m) { return messageChanges_->isBusy(QString::number(m.id)); };
  return a;
}

// Sets the fixed texts in the current language. Texts that depend on data, such as the count and
// the conversation's header, come from rebuild(), so a language change has to run both. Widgets
// that belong to one layout are tested first.
void ChatScreen::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  title_->setText(texts.chats());
  // The list of conversations is read out by the screen's title.
  list_->view()->setAccessibleName(texts.chats());
  if (newChat_) newChat_->setLabel(texts.newChat());
  if (closeList_) closeList_->setLabel(standardCloseText());
  if (back_) back_->setLabel(texts.backToChats());
  searchButton_->setLabel(texts.searchChat());
  actions_->retranslate();
  chatSearch_->retranslate();
  chips_->retranslate();
  if (closePane_) closePane_->setLabel(standardCloseText());
  search_->setPlaceholderText(texts.searchChat());
  search_->setAccessibleName(texts.searchChat());
  searchClose_->setLabel(standardCloseText());
  pinnedBar_->retranslate();
  composer_->retranslate();
  toolbar_->retranslate();
  if (empty_) empty_->retranslate();
}

void ChatScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    rebuild();
  }
  QWidget::changeEvent(event);
}

// Having no state gives the same result as having no open chat, so callers need a single test for
// both.
std::optional<ChatRoom> ChatScreen::openChat() const { return state_ ? state_->chats().activeChat() : std::nullopt; }

QString ChatScreen::messageSearchText() const { return search_->text(); }

// Applies the chosen chip to the state's list and keeps its order. A key without a branch here,
// such as "archived", keeps every chat; for that one selectChatFilter() asks the state to switch
// what it shows.
QList<ChatRoom> ChatScreen::filteredChats() const {
  QList<ChatRoom> out;
  if (!state_) return out;
  for (const ChatRoom &chat : state_->chats().list()) {
    bool keep = true;
    // "favorite" goes by the chat's own isPinned, which is unrelated to the pinned message of this
    // screen.
    if (chatFilter_ == QLatin1String("unread"))
      keep = chat_display::isChatUnread(chat);
    else if (chatFilter_ == QLatin1String("favorite"))
      keep = chat.isPinned;
    else if (chatFilter_ == QLatin1String("ads"))
      keep = chat_display::isAdvertisementChat(chat);
    if (keep) out.append(chat);
  }
  return out;
}

namespace {

// The other party: the first participant who is not the signed-in user, else the starter.
// Without a signed-in user every participant counts as other.
UserProfile otherOf(const ChatRoom &chat, const std::optional<UserProfile> &user) {
  // With participants 3 and 8 and user 3 signed in, the result is 8. If 3 is the only participant,
  // the loop finds nobody and the starter is returned.
  for (const UserProfile &p : chat.participants)
    if (!user || p.id != user->id) return p;
  return chat.startedBy;
}

// The conversation's current version of the marked message (edited, deleted for everyone), or
// none when the conversation does not hold it.
std::optional<ChatMessage> currentIn(const ChatRoom &chat, const std::optional<ChatMessage> &message) {
  if (!message) return std::nullopt;
  // Compared by id alone, since the text and the rest of the message may have changed.
  for (const ChatMessage &m : chat.messages)
    if (m.id == message->id) return m;
  return std::nullopt;
}

}  // namespace

// Refreshes no more than the change requires. With chat 5 open, a new message or typing in chat 5
// rebuilds the screen, while typing in chat 9 updates only the list. Uploads are tested apart from
// that chain, because one signal can carry them together with the rest, and they come last so that
// the progress lands on the messages just set.
void ChatScreen::stateChanged(const StateChanges &changes) {
  const std::optional<qint64> open = state_->chats().activeChatId();
  if (changes.touches(StateArea::Session | StateArea::Preferences | StateArea::ChatList) ||
      (open && (changes.touchesThread(*open) || changes.touchesTyping(*open)))) {
    rebuild();
  } else if (changes.touches(StateArea::Typing)) {
    // Who is typing in another chat shows only in that chat's row of the list.
    list_->setChats(filteredChats(), open, state_->session().user(), !state_->chats().chatSearch().isEmpty());
  }
  // An upload step moves only the rings of the open chat's pending messages.
  if (open && changes.touches(StateArea::Uploads)) thread_->updateUploadProgress();
}

// Brings the child views in line with the state and this screen's fields. It renews the marks,
// fills the list side, turns the stack to the right page and, if a chat is open, fills the
// conversation. The order matters at the start: the reply target and the pin must be renewed
// before they are handed to the composer and the bar.
void ChatScreen::rebuild() {
  ++rebuilds_;
  const std::optional<ChatRoom> chat = openChat();
  // The reply target and the pin belong to the conversation that holds them: a switch drops
  // them in the very update that shows the other conversation.
  if (chat) {
    // Replacing the stored copy lets an edited text show in the reply and the pin. With no chat
    // open both stay as they are, until the next open chat confirms or drops them.
    replyTarget_ = currentIn(*chat, replyTarget_);
    pinnedMessage_ = currentIn(*chat, pinnedMessage_);
  }
  const std::optional<UserProfile> user = state_ ? state_->session().user() : std::nullopt;
  const QList<ChatRoom> filtered = filteredChats();
  const bool searching = state_ && !state_->chats().chatSearch().isEmpty();
  const AppLocalizations &texts = AppLocalizations::of(this);
  // Counted after the chip filter: of 12 chats with 3 unread, "unread" shows 3.
  const int shown = int(filtered.size());
  count_->setText(searching ? texts.matchingConversations(shown) : texts.privateConversations(shown));
  chatSearch_->setAppliedSearch(state_ ? state_->chats().chatSearch() : QString());
  chips_->setChats(state_ ? state_->chats().list() : QList<ChatRoom>{}, chatFilter_);
  list_->setChats(filtered, state_ ? state_->chats().activeChatId() : std::nullopt, user, searching);

  // The pages have different pointer types, and the cast gives both arms the common QWidget
  // pointer.
  if (embedded)
    stack_->setCurrentWidget(chat ? static_cast<QWidget *>(boundary_) : listColumn_);
  else
    stack_->setCurrentWidget(chat ? static_cast<QWidget *>(boundary_) : empty_);
  // Comes before the early return, so that the composer also learns when no chat is open.
  composer_->setChat(chat);
  // The header and the context strip keep their last contents, out of sight behind the other page;
  // the thread is told to let its chat go.
  if (!chat) {
    thread_->forgetChat();
    return;
  }

  // From here on state_ is set, since an open chat can come only from it. That is why the typing
  // names below are read without a test.
  const UserProfile participant = otherOf(*chat, user);
  if (avatar_) avatar_->setParticipant(participant);
  configureHeaderActions(*chat, participant);
  headerTitle_->setText(chat_display::chatDisplayTitle(participant, texts));
  QString subtitle = chat_display::chatContextLabel(*chat);
  // A missing or blank role adds nothing: "Bike" stays "Bike", and with the role "Agent" it
  // becomes "Bike - Agent".
  if (const QString role = participant.companyRoleLabel.value_or(QString()).trimmed(); !role.isEmpty())
    subtitle += QStringLiteral(" - ") + role;
  headerSubtitle_->setText(subtitle);
  // Without a signed-in user the starter is named, even if that is the person reading.
  const QString started = user && chat->startedBy.id == user->id
                              ? QStringLiteral("You started this conversation")
                              : chat->startedBy.name + QStringLiteral(" started this conversation");
  context_->setTexts(chat_display::chatContextLabel(*chat),
                     chat_display::typingText(state_->chats().typingNamesForChat(chat->id)), started);
  searchRow_->setVisible(messageSearchOpen_);
  pinnedBar_->setVisible(pinnedMessage_.has_value());
  if (pinnedMessage_) pinnedBar_->setMessage(*pinnedMessage_);
  // While the search is closed the thread gets an empty text, whatever the field holds.
  thread_->setMessages(*chat, messageSearchOpen_ ? search_->text() : QString(), starred_, selected_, notes_);
  composer_->setReplyTarget(replyTarget_);
  // The composer and the toolbar share the bottom of the column: one is shown exactly when the
  // other is hidden.
  composer_->setVisible(selected_.isEmpty());
  toolbar_->setVisible(!selected_.isEmpty());
  toolbar_->setSelectedCount(int(selected_.size()));
}

// Reads back the last title set. Once the chat is closed it still gives that chat's title, because
// rebuild() returns before the header.
QString ChatScreen::headerTitle() const { return headerTitle_->text(); }
QString ChatScreen::headerSubtitle() const { return headerSubtitle_->text(); }

// ---- Search and Escape.

void ChatScreen::toggleMessageSearch() {
  if (messageSearchOpen_) {
    closeMessageSearch();
    return;
  }
  messageSearchOpen_ = true;
  // The rebuild makes the search row visible, and a hidden field would not take the focus at once.
  rebuild();
  search_->setFocus();
}

void ChatScreen::closeMessageSearch() {
  messageSearchOpen_ = false;
  // Emptying the field would emit textChanged and run a rebuild of its own. Blocked until the
  // method ends, the signal leaves just the one rebuild below.
  const QSignalBlocker quiet(search_);
  search_->clear();
  rebuild();
}

// Closes one thing per call, the innermost first: with a search open in a chat, the first Escape
// ends the search and the second leaves the chat. False means there was nothing to close, and the
// key then goes on to the focused widget.
bool ChatScreen::dismissDesktopChatLayer() {
  if (messageSearchOpen_) {
    closeMessageSearch();
    return true;
  }
  if (state_ && state_->chats().activeChatId()) {
    state_->chats().clearActiveChat();
    return true;
  }
  return false;
}

bool ChatScreen::coveredByLayer(const QObject *receiver) const {
  // Modal windows and popups such as menus are known to Qt itself, so they are asked for apart
  // from the overlays below.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return true;
  // Another window's key (a dialog of its own) is that window's.
  if (const auto *widget = qobject_cast<const QWidget *>(receiver); widget && widget->window() != window()) return true;
  // A layer over the window (the file viewer's and the gallery's page stack, a posting dialog, a
  // bottom sheet, an overlay) that does not hold this screen is above it.
  for (const WindowOverlay *layer : window()->findChildren<WindowOverlay *>(QString(), Qt::FindDirectChildrenOnly))
    if (layer->isVisible() && !layer->isAncestorOf(this)) return true;
  return false;
}

bool ChatScreen::eventFilter(QObject *watched, QEvent *event) {
  // This runs for every event of the application, so the cheap test of the type stands first.
  if (event->type() == QEvent::KeyPress) {
    // A held key sends repeats; leaving them out keeps one long press from closing the search and
    // then the chat as well. Returning true consumes the key.
    const auto *key = static_cast<QKeyEvent *>(event);
    // The topmost layer takes Escape first: the screen's own comes after every layer over it.
    if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && isVisible() && !coveredByLayer(watched))
      return dismissDesktopChatLayer();
  }
  return QWidget::eventFilter(watched, event);
}

// Filters the chats at hand first, so that the chip answers at once, and leaves the switch of
// archived chats to run detached. The call is made for every key, so choosing another chip also
// turns the archived chats off.
void ChatScreen::selectChatFilter(const QString &key) {
  chatFilter_ = key;
  rebuild();
  if (state_)
    runDetached(state_->chats().setArchivedChatsVisible(key == QLatin1String("archived")),
                QStringLiteral("switch archived chats"));
}

// ---- Marks and message actions.

void ChatScreen::showShortMessage(const QString &text) { MessageBar::show(this, text); }

// The rebuild checks the target against the open chat and shows it in the composer before the
// focus moves there.
void ChatScreen::replyTo(const ChatMessage &message) {
  replyTarget_ = message;
  rebuild();
  focusComposer();
}

void ChatScreen::focusComposer() {
  composer_->field()->setFocus();
  // Again once the layer the action came from (the overlay, a dialog) has handed focus back.
  QPointer<ComposerTextField> field = composer_->field();
  // By then a selection or a closed chat may have hidden the composer, and a hidden field should
  // not claim the focus.
  QTimer::singleShot(0, field, [field] {
    if (field && field->isVisible()) field->setFocus();
  });
}

void ChatScreen::copyMessage(const ChatMessage &message) {
  QGuiApplication::clipboard()->setText(chat_display::messageCopyText(message));
  showShortMessage(AppLocalizations::of(this).messageCopied());
}

// Starts `change` unless one with the same key is still running, in which case the user is told
// and nothing starts. The parameters are values because the coroutine can outlast the caller's
// arguments.
QCoro::Task<> ChatScreen::changeMessages(QList<ChatMessage> messages, std::function<QCoro::Task<>()> change) {
  QStringList ids;
  for (const ChatMessage &m : messages) ids.append(QString::number(m.id));
  // Messages 5 and 7 give the key "5,7", message 5 alone gives "5". The order of the list counts.
  const QString key = ids.join(QLatin1Char(','));
  if (messageChanges_->isBusy(key)) {
    showShortMessage(QStringLiteral("The earlier change of this message is still on its way."));
    co_return;
  }
  QCoro::Task<bool> running = messageChanges_->run(key, std::move(change));
  // Nothing of the screen is used after this wait, so no guarded pointer is kept.
  co_await std::move(running);
}

// Works on a guarded pointer because the screen may be gone when the change starts or when the
// forward ends. The selection is cleared only after a forward that reports success, so a cancelled
// one leaves it for another try.
QCoro::Task<> ChatScreen::forwardNow(QPointer<ChatScreen> self, QList<ChatMessage> messages, bool selected) {
  const auto forward = self ? self->messageDialogs().forward : nullptr;
  if (!forward) co_return;
  QCoro::Task<bool> forwarding = forward(self, messages);
  const bool forwarded = co_await std::move(forwarding);
  if (self && forwarded && selected) self->clearSelection();
}

void ChatScreen::forwardMessage(const ChatMessage &message) {
  // Tested before the change is registered as running; forwardNow() tests again because it starts
  // later.
  if (!messageDialogs().forward) return;
  QPointer<ChatScreen> self(this);
  const QList<ChatMessage> messages{message};
  std::function<QCoro::Task<>()> change = [self, messages] { return forwardNow(self, messages, false); };
  runDetached(changeMessages(messages, std::move(change)), QStringLiteral("forward message"));
}

// The pin belongs to this screen alone and there is one at a time: a new one replaces the old.
void ChatScreen::pinMessage(const ChatMessage &message) {
  pinnedMessage_ = message;
  rebuild();
}

void ChatScreen::toggleStar(const ChatMessage &message) {
  // remove() returns false if the id was absent, so one call both tests and clears: starring
  // message 5 twice leaves it without a star.
  if (!starred_.remove(message.id)) starred_.insert(message.id);
  rebuild();
}

// Wraps a method for one message as a change for changeMessages(). The method is called only when
// the change begins; if the screen is gone by then, nothingToDo() stands in for it.
QCoro::Task<> ChatScreen::changeMessage(ChatMessage message, QCoro::Task<> (ChatScreen::*now)(ChatMessage)) {
  QPointer<ChatScreen> self(this);
  const QList<ChatMessage> messages{message};
  std::function<QCoro::Task<>()> change = [self, message, now] {
    return self ? (self.data()->*now)(message) : nothingToDo();
  };
  QCoro::Task<> changing = changeMessages(messages, std::move(change));
  co_await std::move(changing);
}

// Not a coroutine itself: it returns the task of changeMessage(), which adds the busy test and
// then calls editMessageNow().
QCoro::Task<> ChatScreen::editMessage(ChatMessage message) {
  return changeMessage(std::move(message), &ChatScreen::editMessageNow);
}

QCoro::Task<> ChatScreen::editMessageNow(ChatMessage message) {
  // A copy of the function, so it lasts through the wait even if the shared table changes
  // meanwhile.
  const auto editText = messageDialogs().editText;
  if (!editText) co_return;
  QPointer<ChatScreen> self(this);
  // The edit has a field of its own: once it closes, the keyboard is back on the message.
  const std::optional<QString> text = co_await editText(this, message);
  if (!self) co_return;
  // state_ is a member, so it may be read only after the test of the screen above.
  if (!text || !state_) co_return;
  // Both handlers end the exception here, so the change finishes normally for changeMessages().
  // The screen is tested again in them because it may have closed during the request.
  try {
    co_await state_->chats().editMessage(message.id, *text);
  } catch (const ApiException &error) {
    if (self) MessageBar::show(self, error.message());
  } catch (...) {
    if (self) MessageBar::show(self, QStringLiteral("Message could not be edited."), std::chrono::seconds(4));
  }
}

// Notes are kept in notes_ and not sent from here, so neither the state nor the busy test is
// involved. The dialog opens with the present note, or an empty text if there is none.
QCoro::Task<> ChatScreen::addMessageNote(ChatMessage message) {
  QPointer<ChatScreen> self(this);
  const std::optional<QString> note = co_await ChatNoteDialog::ask(this, notes_.value(message.id));
  if (!self || !note) co_return;
  // An empty note deletes the entry, whereas no answer, handled above, leaves the old note in
  // place.
  if (note->isEmpty())
    notes_.remove(message.id);
  else
    notes_.insert(message.id, *note);
  rebuild();
}

// The first selected message makes the rebuild swap the composer for the toolbar, and removing the
// last one swaps them back.
void ChatScreen::toggleSelected(const ChatMessage &message) {
  if (!selected_.remove(message.id)) selected_.insert(message.id);
  rebuild();
}

void ChatScreen::reportMessage(const ChatMessage &message) {
  // A report names the conversation as well as the message, so without an open chat nothing
  // happens.
  const std::optional<ChatRoom> chat = openChat();
  if (!chat) return;
  if (const auto &report = messageDialogs().report)
    report(this, *chat, message);
  else
    runDetached(reportChatMessage(this, *chat, message), QStringLiteral("report message"));
}

// Takes the same path as editMessage() with the same key, so an edit and a deletion of one message
// cannot run at the same time.
QCoro::Task<> ChatScreen::deleteMessage(ChatMessage message) {
  return changeMessage(std::move(message), &ChatScreen::deleteMessageNow);
}

QCoro::Task<> ChatScreen::deleteMessageNow(ChatMessage message) {
  const auto choose = messageDialogs().chooseDelete;
  if (!choose || !state_) co_return;
  QPointer<ChatScreen> self(this);
  // Guarded apart from the screen, since either of the two may go away during the wait.
  QPointer<AppState> state = state_;
  // Named first: GCC 12 cannot keep a braced list alive across the suspension.
  const QList<ChatMessage> messages{message};
  const std::optional<DeleteChoice> choice = co_await choose(this, messages);
  if (!self || !choice || !state) co_return;
  // A failure here leaves the coroutine by exception, so the cleanup below runs only after a
  // deletion that went through.
  if (*choice == DeleteChoice::ForEveryone)
    co_await state->chats().deleteMessageForEveryone(message.id);
  else
    co_await state->chats().deleteMessage(message.id);
  // A screen closed during the request has no marks left to clear.
  if (!self) co_return;
  starred_.remove(message.id);
  selected_.remove(message.id);
  notes_.remove(message.id);
  if (replyTarget_ && replyTarget_->id == message.id) replyTarget_.reset();
  if (pinnedMessage_ && pinnedMessage_->id == message.id) pinnedMessage_.reset();
  rebuild();
}

void ChatScreen::retryMessage(const ChatMessage &message) {
  if (state_) runDetached(state_->chats().retryMessage(message), QStringLiteral("retry message"));
}

// ---- Selection.

QList<ChatMessage> ChatScreen::selectedMessages() const {
  const std::optional<ChatRoom> chat = openChat();
  // The leading :: reaches the free function; the plain name would find this method again.
  return chat ? ::selectedMessages(*chat, selected_) : QList<ChatMessage>();
}

void ChatScreen::clearSelection() {
  selected_.clear();
  rebuild();
}

void ChatScreen::copySelectedMessages() {
  const QList<ChatMessage> messages = selectedMessages();
  // Nothing of the open conversation is selected: the clipboard keeps what the user had there.
  if (!messages.isEmpty()) {
    QStringList previews;
    for (const ChatMessage &m : messages) previews.append(chat_display::messageCopyText(m));
    // Two messages "Hi" and "Yes" are put on the clipboard as two lines.
    QGuiApplication::clipboard()->setText(previews.join(QLatin1Char('\n')));
    showShortMessage(AppLocalizations::of(this).messageCopied());
  }
  // Runs even if nothing was copied, so the toolbar does not stay open over a selection the chat
  // does not hold.
  clearSelection();
}

// With nothing of the open chat selected, or no forward entry, it returns and leaves the selection
// alone.
QCoro::Task<> ChatScreen::forwardSelectedMessages() {
  const QList<ChatMessage> messages = selectedMessages();
  if (messages.isEmpty() || !messageDialogs().forward) co_return;
  QPointer<ChatScreen> self(this);
  // The `true` makes forwardNow() clear the selection after a successful forward.
  std::function<QCoro::Task<>()> change = [self, messages] { return forwardNow(self, messages, true); };
  QCoro::Task<> changing = changeMessages(messages, std::move(change));
  co_await std::move(changing);
}

void ChatScreen::starSelectedMessages() {
  // Only adds: a message that already has a star keeps it, unlike in toggleStar().
  for (const ChatMessage &m : selectedMessages()) starred_.insert(m.id);
  clearSelection();
}

// Asks once and applies the answer to the whole selection. The list is taken before the question,
// so a selection changed in the meantime does not alter what is deleted.
QCoro::Task<> ChatScreen::deleteSelectedMessages() {
  const QList<ChatMessage> messages = selectedMessages();
  const auto choose = messageDialogs().chooseDelete;
  if (messages.isEmpty() || !choose || !state_) co_return;
  QPointer<ChatScreen> self(this);
  QPointer<AppState> state = state_;
  const std::optional<DeleteChoice> choice = co_await choose(this, messages);
  if (!self || !choice || !state) co_return;
  // One after the other; a failure stops the rest and leaves the marks as they were. A message
  // that exists only on this computer has nothing on the server to delete, and asking would
  // fail and stop the others.
  for (const ChatMessage &m : messages) {
    if (isLocalOnlyMessage(m)) continue;
    // Tested in every round, because the state may have gone during the request before.
    if (!state) co_return;
    if (*choice == DeleteChoice::ForEveryone)
      co_await state->chats().deleteMessageForEveryone(m.id);
    else
      co_await state->chats().deleteMessage(m.id);
  }
  if (!self) co_return;
  // Only the messages of this run leave the selection; one selected during the wait stays
  // selected.
  for (const ChatMessage &m : messages) {
    selected_.remove(m.id);
    // Deleted for everyone, a message stays in the thread with its star and note.
    if (*choice == DeleteChoice::ForMe) {
      starred_.remove(m.id);
      notes_.remove(m.id);
    }
  }
  rebuild();
}

// Drops the marks of all chats, not just the open one, and rebuilds once after the last field is
// empty. The chip filter and the message search are left as they are.
void ChatScreen::resetMarks() {
  replyTarget_.reset();
  pinnedMessage_.reset();
  starred_.clear();
  selected_.clear();
  notes_.clear();
  rebuild();
}
