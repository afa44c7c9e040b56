/*
 * Shows the chats as rows of a list view and turns raw mouse, wheel and key events into opening a
 * conversation, opening its menu or swiping its row. An event filter on the view and its viewport
 * sees input before the view does. What a press hit is kept in press_ until the release decides
 * what it meant, while the shared swipe object knows which row is open or dragged. Changes to a
 * chat run as steps keyed by record, with self-clearing pointers to the list and the application
 * state, because a request can outlast either. Rows are remembered by chat id, not by index, since
 * setChats may reorder them at any moment.
 */
#include "features/chat/list/conversation_list.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/actions/chat_actions_menu.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/list/conversation_list_model.h"
#include "features/chat/list/conversation_swipe.h"
#include "l10n/app_localizations.h"
#include "shared/focus_ring.h"
#include "shared/item_activation.h"
#include "shared/message_bar.h"
#include "shared/modal_sheet.h"
#include "shared/plain_text.h"
#include "shared/popup_placement.h"
#include "shared/press_burst.h"
#include "shared/record_actions.h"
#include "shared/window_overlay.h"
#include "theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// How far the pointer moves sideways before a press becomes a swipe.
constexpr int kDragStart = 8;
// A sideways scroll that pauses this long has ended.
constexpr int kWheelEndMs = 160;
// Logical pixels per notch of a mouse wheel tilted sideways.
constexpr double kPixelsPerNotch = 30;

// The pin and archive flags are part of the key, so the same chat gives a different key once
// either flips. The rowReplaced handler hands the swipe the fresh key.
ConversationSwipe::RowKey keyOf(const ChatRoom &chat) { return {chat.id, chat.isPinned, chat.isArchived}; }

}  // namespace

namespace {

// Hears every press of the program while a row is open: a press outside the list closes it.
class PressWatcher : public QObject {
 public:
  PressWatcher(std::function<void(QWidget *)> onPress, QObject *parent)
      : QObject(parent), onPress_(std::move(onPress)) {}
  // The swipe's changed signal calls this again and again with the same value, hence the early
  // return. A filter on the application sees the events of all its objects, so it is installed
  // only while a row is open.
  void setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active)
      qApp->installEventFilter(this);
    else
      qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // The watched object may be something other than a widget, such as a native window; the cast
    // skips those.
    if (event->type() == QEvent::MouseButtonPress)
      if (auto *widget = qobject_cast<QWidget *>(watched)) onPress_(widget);
    // The press is only observed: returning false lets it go on to the widget it was meant for.
    return false;
  }

 private:
  std::function<void(QWidget *)> onPress_;
  bool active_ = false;
};

// The walk starts at the widget itself, so a press on the layer's own background counts as inside
// too.
bool insideLayer(const QWidget *widget) {
  for (; widget; widget = widget->parentWidget())
    if (qobject_cast<const WindowOverlay *>(widget)) return true;
  return false;
}

}  // namespace

ConversationList::ConversationList(ChatRoomHandlers handlers, QWidget *parent)
    : QWidget(parent),
      handlers_(std::move(handlers)),
      steps_(this),
      stack_(new QStackedWidget),
      view_(new QListView),
      empty_(plainLabel()),
      model_(new ConversationListModel(this)),
      swipe_(new ConversationSwipe(this)),
      wheelEnd_(new QTimer(this)) {
  setObjectName(QStringLiteral("conversationList"));
  // Made here and not in the initializer list because it needs the model, the swipe and the view
  // to exist.
  delegate_ = new ConversationRowDelegate(model_, swipe_, view_);
  view_->setObjectName(QStringLiteral("conversationListView"));
  view_->setModel(model_);
  view_->setItemDelegate(delegate_);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setUniformItemSizes(true);
  // No row is ever selected; the keyboard works with the view's current index instead, which
  // released() moves to the clicked row.
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->verticalScrollBar()->setSingleStep(24);
  // Without tracking, moves arrive only while a button is held. Moves with no left button pressed
  // are passed on by moved() to the view.
  view_->setMouseTracking(true);
  view_->viewport()->setAutoFillBackground(false);
  // Mouse and wheel events reach the viewport, key events the view itself, so both need the
  // filter.
  view_->viewport()->installEventFilter(this);
  view_->installEventFilter(this);
  // Enter on the current row, or a screen reader's press on a row, opens it as a click does (the
  // mouse never reaches the view).
  activateRowsWithKeys(view_, [this](const QModelIndex &index) {
    if (index.isValid() && index.row() < model_->rowCount()) open(model_->row(index.row()).chat.id);
  });
  view_->viewport()->setCursor(Qt::PointingHandCursor);
  empty_->setObjectName(QStringLiteral("conversationListEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  applyTextStyle(empty_, &AppTypography::bodyMedium, TextTone::muted);
  stack_->addWidget(view_);
  stack_->addWidget(empty_);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->addWidget(stack_);

  // update() only schedules a repaint, so several changes in one pass of the event loop cost one
  // painting.
  connect(swipe_, &ConversationSwipe::changed, view_->viewport(), [this] { view_->viewport()->update(); });
  // A press anywhere else in the window (the thread, a field, the rail) closes the open row; the
  // list's own presses are its own, and a layer over the window (a sheet of the row) keeps it.
  auto *outside = new PressWatcher(
      [this](QWidget *pressed) {
        QWidget *viewport = view_->viewport();
        // isAncestorOf() is false for the widget itself, so the viewport is compared separately.
        // Presses on it are left to pressed(), which decides between closing the row and running
        // one of its actions.
        if (!swipe_->row() || pressed == viewport || viewport->isAncestorOf(pressed)) return;
        // A menu or dialog is a window of its own, so a press in it leaves the row open.
        if (pressed->window() != window() || insideLayer(pressed)) return;
        swipe_->close();
      },
      this);
  connect(swipe_, &ConversationSwipe::changed, outside,
          [this, outside] { outside->setActive(swipe_->row().has_value()); });
  // A row whose pin or archive state changed starts closed.
  connect(model_, &ConversationListModel::rowReplaced, this,
          [this](const ConversationRow &, const ConversationRow &after) {
            swipe_->rowChanged(after.chat.id, keyOf(after.chat));
          });
  wheelEnd_->setSingleShot(true);
  wheelEnd_->setInterval(kWheelEndMs);
  connect(wheelEnd_, &QTimer::timeout, this, [this] {
    // The drag may already have been ended by the scroll's own end phase.
    if (!wheelDragging_) return;
    wheelDragging_ = false;
    // The pause itself ended it: no fling.
    swipe_->end(wheelAt_ + kWheelEndMs);
  });
}

// Builds one row per chat, lets the model merge them into the rows it has, then settles the swipe
// and the empty text against the result. With no activeId, no row is marked as open.
void ConversationList::setChats(const QList<ChatRoom> &chats, std::optional<qint64> activeId,
                                const std::optional<UserProfile> &user, bool searching) {
  AppState *state = AppState::of(this);
  QList<ConversationRow> rows;
  rows.reserve(chats.size());
  for (const ChatRoom &chat : chats)
    rows.append(ConversationRow{chat, conversationPartner(chat, user),
                                state ? state->chats().typingNamesForChat(chat.id) : QStringList(),
                                activeId == chat.id});
  // The merge emits rowReplaced while it runs, so an open row whose flags changed is already dealt
  // with when the next check looks for one whose chat has gone.
  model_->setRows(std::move(rows));
  if (const auto open = swipe_->row(); open && model_->rowOf(open->chatId) < 0)
    swipe_->rowChanged(open->chatId, std::nullopt);
  // The label has no text until the first call, so that call fills it whatever `searching` is.
  // Later calls touch it only when the search state flips; a language change is handled in
  // changeEvent().
  if (searching != searching_ || empty_->text().isEmpty()) {
    searching_ = searching;
    retranslate();
  }
  stack_->setCurrentWidget(chats.isEmpty() ? static_cast<QWidget *>(empty_) : view_);
}

// The rectangle is in viewport coordinates, the same as the positions of the mouse events, and it
// shifts as the list scrolls, so callers ask for it anew instead of keeping it.
QRect ConversationList::rowRect(qint64 chatId) const {
  const int row = model_->rowOf(chatId);
  return row < 0 ? QRect() : view_->visualRect(model_->index(row));
}

// Empty when the point is on no row, for instance below the last one.
std::optional<qint64> ConversationList::chatAt(const QPoint &pos) const {
  const QModelIndex index = view_->indexAt(pos);
  if (!index.isValid()) return std::nullopt;
  return model_->row(index.row()).chat.id;
}

void ConversationList::open(qint64 chatId) {
  // Without an application state nothing happens, and the press burst is not spent either.
  AppState *state = AppState::of(this);
  if (!state) return;
  // Opening the conversation is the press's intent: the rest of its burst (the second click of
  // a double-click, a second quick Return) opens it no more. Opening marks it read, once.
  press_burst::spend();
  state->chats().selectChat(chatId);
}

// Chats are keyed by chat id, blocks and reports by user id. Separate objects keep chat 7 and user
// 7 from sharing a busy mark, and two chats with the same person share the mark of one block.
ChatRoomSteps::ChatRoomSteps(QObject *owner)
    : chats_(new RecordActions(QStringLiteral("chat"), {}, owner)),
      blocks_(new RecordActions(record_kind::kBlockedUser, {}, owner)),
      reports_(new RecordActions(QStringLiteral("userReport"), {}, owner)) {}

void ChatRoomSteps::onChat(qint64 chatId, std::function<QCoro::Task<>()> action, const QString &what) const {
  chats_->start(QString::number(chatId), std::move(action), what);
}

void ChatRoomSteps::onBlock(qint64 userId, std::function<QCoro::Task<>()> action, const QString &what) const {
  blocks_->start(QString::number(userId), std::move(action), what);
}

void ChatRoomSteps::onReport(qint64 userId, std::function<QCoro::Task<>()> action, const QString &what) const {
  reports_->start(QString::number(userId), std::move(action), what);
}

void ChatRoomSteps::showBusyIn(ChatActionsMenuConfig &config, qint64 chatId, qint64 userId) const {
  // The returned callbacks look up the busy state when they are called, not when the config is
  // built, so an open menu can follow a running change. Once the actions object is gone they
  // answer false.
  const auto busy = [](QPointer<RecordActions> step, qint64 key) {
    return [step, key] { return step && step->isBusy(QString::number(key)); };
  };
  config.chatBusy = busy(chats_, chatId);
  config.blockBusy = busy(blocks_, userId);
  config.reportBusy = busy(reports_, userId);
}

// Builds the menu's entries as callbacks that may run long after this returns. They capture copies
// and guarded pointers, never `row`.
ChatActionsMenuConfig ConversationList::rowMenuConfig(const ConversationRow &row) {
  QPointer<ConversationList> self(this);
  QPointer<AppState> state = AppState::of(this);
  // `row` refers into the model's list, which a later setChats may change or remove while the menu
  // is still open. The entries therefore work on the chat as it was when the menu was built.
  const ChatRoom chat = row.chat;
  const UserProfile other = row.other;
  const ChatRoomHandlers handlers = handlers_;
  // Each entry goes through the kit's step; its failure is logged: the application state has
  // restored what it changed.
  const auto stepped = [self](void (ChatRoomSteps::*on)(qint64, std::function<QCoro::Task<>()>, const QString &) const,
                              qint64 key, std::function<QCoro::Task<>(QWidget *)> action, const char *what) {
    // `on` picks which set of steps runs the action and `key` the record in it. The list is
    // checked twice, when the entry is chosen and again when the step calls the action, as it may
    // be destroyed in between.
    return [self, on, key, action, what] {
      if (!self || !action) return;
      (self->steps_.*on)(
          key, [self, action] { return self ? action(self) : nothingToDo(); }, QString::fromLatin1(what));
    };
  };
  const auto onChat = [stepped, id = chat.id](std::function<QCoro::Task<>(QWidget *)> action, const char *what) {
    return stepped(&ChatRoomSteps::onChat, id, std::move(action), what);
  };
  ChatActionsMenuConfig config;
  // With no handler the callback stays unset; the same goes for blocking below.
  if (handlers.report)
    config.onReport = stepped(
        &ChatRoomSteps::onReport, other.id,
        [handlers, chat, other](QWidget *w) { return handlers.report(w, chat, other); }, "report user");
  // Archiving and its reverse go straight to the application state and need no dialog parent, so
  // the widget is ignored.
  config.onArchive =
      onChat([state, id = chat.id](QWidget *) { return state ? state->chats().closeChat(id) : nothingToDo(); },
             "archive chat");
  config.onUnarchive =
      onChat([state, id = chat.id](QWidget *) { return state ? state->chats().unarchiveChat(id) : nothingToDo(); },
             "move chat to inbox");
  config.onMarkUnread =
      onChat([handlers, chat](QWidget *w) { return handlers.markUnread(w, chat); }, "mark chat unread");
  config.onTogglePin = onChat([handlers, chat](QWidget *w) { return handlers.togglePin(w, chat); }, "pin chat");
  // The choice of mute and duration is known only when the entry is used, so the step is built at
  // that moment and called at once by the trailing parentheses.
  config.onMute = [onChat, handlers, chat](bool mute, std::optional<int> minutes) {
    if (!handlers.setMute) return;
    onChat([handlers, chat, mute, minutes](QWidget *w) { return handlers.setMute(w, chat, mute, minutes); },
           "mute chat")();
  };
  config.onClear = onChat([handlers, chat](QWidget *w) { return handlers.clear(w, chat); }, "clear chat");
  if (handlers.block)
    config.onBlock = stepped(
        &ChatRoomSteps::onBlock, other.id, [handlers, other](QWidget *w) { return handlers.block(w, other); },
        "block user");
  config.onDelete = onChat([handlers, chat](QWidget *w) { return handlers.remove(w, chat); }, "delete chat");
  // These must be the ids the entries above use as keys, or the busy marks would follow other
  // records.
  steps_.showBusyIn(config, chat.id, other.id);
  config.isPinned = chat.isPinned;
  config.isMuted = chat.isMuted;
  config.isArchived = chat.isArchived;
  config.title = chat_display::chatDisplayTitle(other, AppLocalizations::of(this));
  config.avatar = other;
  return config;
}

// Lines up the menu's right edge with the button's and puts it just below: a button ending at x
// 300 and a menu 200 wide give a left edge of 100, in viewport coordinates before the mapping to
// the screen.
QMenu *ConversationList::openRowMenu(qint64 chatId) {
  const int row = model_->rowOf(chatId);
  if (row < 0) return nullptr;
  QMenu *menu = ChatActionsMenu::buildMenu(rowMenuConfig(model_->row(row)), this);
  const QRect button = delegate_->menuRect(view_->visualRect(model_->index(row)));
  popup_placement::popupInsideWindow(
      menu, view_->viewport()->mapToGlobal(QPoint(button.right() - menu->sizeHint().width(), button.bottom())), this);
  return menu;
}

ModalSheet *ConversationList::showRowActions(qint64 chatId) {
  const int row = model_->rowOf(chatId);
  if (row < 0) return nullptr;
  return ChatActionsMenu::showMobileActions(this, rowMenuConfig(model_->row(row)));
}

void ConversationList::runSwipeAction(qint64 chatId, SwipeAction action) {
  const int row = model_->rowOf(chatId);
  if (row < 0 || action == SwipeAction::none) return;
  // Copied, because the action goes on after this returns and the model's row may change
  // meanwhile.
  const ChatRoom chat = model_->row(row).chat;
  swipe_->close();
  // The selection click of the platforms with haptics; nothing to feel here.
  if (action == SwipeAction::more) {
    // The sheet changes nothing by itself, so it is no step; its entries start their own.
    showRowActions(chatId);
    return;
  }
  steps_.onChat(
      chat.id, [this, chat, action] { return swipeAction(chat, action); }, QStringLiteral("update a chat"));
}

// The chat is taken by value so that it lives in the coroutine's frame across the awaits.
QCoro::Task<> ConversationList::swipeAction(ChatRoom chat, SwipeAction action) {
  // Checked after the awaits, when the list may be gone and there is nowhere to show the message.
  QPointer<ConversationList> self(this);
  QPointer<AppState> state = AppState::of(this);
  if (!state) co_return;
  // A copy in the frame keeps the handler that is being awaited alive.
  const ChatRoomHandlers handlers = handlers_;
  bool failed = false;
  try {
    // A toggle: an unread chat is marked read through the application state, a read one is marked
    // unread through the screen's handler.
    if (action == SwipeAction::read) {
      if (chat_display::isChatUnread(chat))
        co_await state->chats().markRead(chat.id);
      else if (handlers.markUnread)
        co_await handlers.markUnread(this, chat);
    } else if (action == SwipeAction::pin) {
      if (handlers.togglePin) co_await handlers.togglePin(this, chat);
    } else if (action == SwipeAction::archive) {
      if (chat.isArchived)
        co_await state->chats().unarchiveChat(chat.id);
      else
        co_await state->chats().closeChat(chat.id);
    }
  } catch (...) {
    // The exception ends here, so it is logged at this point; the step that runs this sees a
    // normal finish.
    logFailure(QStringLiteral("update a chat"), std::current_exception());
    failed = true;
  }
  if (failed && self) MessageBar::show(self, QString::fromLatin1(kSwipeFailure), std::chrono::seconds(4));
}

// ---- Pointer.

bool ConversationList::eventFilter(QObject *watched, QEvent *event) {
  if (watched == view_ && event->type() == QEvent::KeyPress) return keyPressed(static_cast<QKeyEvent *>(event));
  if (watched == view_->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        return pressed(static_cast<QMouseEvent *>(event));
      case QEvent::MouseMove:
        return moved(static_cast<QMouseEvent *>(event));
      case QEvent::MouseButtonRelease:
        return released(static_cast<QMouseEvent *>(event));
      case QEvent::MouseButtonDblClick:
        // A double-click arrives as press, release, double-click, release. The first release has
        // cleared press_, so with this event swallowed the last release finds no chat and does
        // nothing.
        return true;
      case QEvent::Wheel:
        return wheeled(static_cast<QWheelEvent *>(event));
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool ConversationList::keyPressed(QKeyEvent *event) {
  focus_ring::keyboardUsed(view_);
  const QModelIndex current = view_->currentIndex();
  const bool menuKey =
      event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
  // Other keys return false and go on to the view. The modifiers must be exactly Shift, so
  // Ctrl+Shift+F10 is not a menu key.
  if (!menuKey || !current.isValid() || current.row() >= model_->rowCount()) return false;
  // The row's room menu, as its menu button opens it.
  openRowMenu(model_->row(current.row()).chat.id);
  return true;
}

// Only records what was hit; apart from closing another open row, nothing runs until released().
bool ConversationList::pressed(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return false;
  const QPoint pos = event->position().toPoint();
  // Assigning a whole new Press also clears the action and the flags of the one before.
  press_ = Press{chatAt(pos), pos};
  if (const auto open = swipe_->row()) {
    // Also true for a press on no row, since an empty id differs from any chat's.
    if (press_.chatId != open->chatId) {
      // A tap elsewhere closes the open row and does nothing more; a drag there swipes that row.
      swipe_->close();
      press_.swallowed = true;
      return true;
    }
    // The offset tells which actions the open pane shows at this point. A press beside them, on
    // the card itself, is marked swallowed, so its release closes the row and does not open the
    // conversation.
    press_.action = ConversationRowDelegate::actionAt(rowRect(open->chatId), swipe_->offsetOf(open->chatId), pos);
    press_.swallowed = press_.action == SwipeAction::none;
    return true;
  }
  if (press_.chatId) press_.onMenu = delegate_->menuRect(rowRect(*press_.chatId)).contains(pos);
  return true;
}

// Turns a held press into a swipe once it is clearly sideways, then feeds the swipe. A press that
// began on no row is left to the view.
bool ConversationList::moved(QMouseEvent *event) {
  if (!(event->buttons() & Qt::LeftButton) || !press_.chatId) return false;
  const QPoint delta = event->position().toPoint() - press_.pos;
  if (!swipe_->isDragging()) {
    // Sideways movement must reach 8 pixels and exceed the vertical: (10, 4) starts a swipe, (7,
    // 0) and (10, 10) do not yet.
    if (std::abs(delta.x()) < kDragStart || std::abs(delta.x()) <= std::abs(delta.y())) return true;
    // The chat may have left the list since the press.
    const int row = model_->rowOf(*press_.chatId);
    if (row < 0) return true;
    // A press on an action that turns into a drag moves the row instead.
    press_.action = SwipeAction::none;
    swipe_->begin(keyOf(model_->row(row).chat), ConversationRowDelegate::cardRect(rowRect(*press_.chatId)).width(),
                  qint64(event->timestamp()));
  }
  // The distance is the total from the press point, not the step since the last move.
  swipe_->dragTo(delta.x(), qint64(event->timestamp()));
  return true;
}

bool ConversationList::released(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return false;
  const Press press = press_;
  // Reset before any branch runs, so each way out of here leaves no old press behind.
  press_ = Press{};
  // Tested first: a release that ends a drag must neither open the conversation nor run an action.
  if (swipe_->isDragging()) {
    swipe_->end(qint64(event->timestamp()));
    return true;
  }
  const QPoint pos = event->position().toPoint();
  if (press.action != SwipeAction::none) {
    // As with a button, the release must be on the action that was pressed; sliding off it runs
    // nothing and leaves the row open.
    if (press.chatId &&
        ConversationRowDelegate::actionAt(rowRect(*press.chatId), swipe_->offsetOf(*press.chatId), pos) == press.action)
      runSwipeAction(*press.chatId, press.action);
    return true;
  }
  // A press on another row has closed the open one already; for a press on the open row's own
  // card, this is where it closes.
  if (press.swallowed) {
    swipe_->close();
    return true;
  }
  // Press and release must fall on the same chat. This also guarantees that the row looked up next
  // exists.
  if (!press.chatId || chatAt(pos) != press.chatId) return true;
  // The clicked row becomes the keyboard's row too: Space or Enter afterwards, or typing that
  // reaches the list, must act on the chat the user just chose and not on an older one.
  view_->setCurrentIndex(model_->index(model_->rowOf(*press.chatId)));
  // The menu needs both press and release on its button; a press there released elsewhere on the
  // row opens the conversation.
  if (press.onMenu && delegate_->menuRect(rowRect(*press.chatId)).contains(pos))
    openRowMenu(*press.chatId);
  else
    open(*press.chatId);
  return true;
}

bool ConversationList::wheeled(QWheelEvent *event) {
  // Exact pixels are used when the device reports them. Otherwise angles are converted at 120
  // units a notch: 120 becomes 30 pixels, 60 becomes 15.
  const QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                      : QPointF(event->angleDelta()) / 120.0 * kPixelsPerNotch;
  const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
  // Vertical scrolling is left to the view, but once a swipe has begun its vertical events are
  // consumed too, so the list does not scroll under it.
  if (!sideways && !wheelDragging_) return false;
  const qint64 at = qint64(event->timestamp());
  if (!wheelDragging_) {
    const auto chat = chatAt(event->position().toPoint());
    // Sideways over no row: consumed, with nothing to swipe.
    if (!chat) return true;
    const int row = model_->rowOf(*chat);
    swipe_->begin(keyOf(model_->row(row).chat), ConversationRowDelegate::cardRect(rowRect(*chat)).width(), at);
    wheelDragging_ = true;
    wheelDx_ = 0;
  }
  // dragTo() takes the total distance, as in moved(), so the single deltas are added up: 30, 30
  // and -10 end at 50.
  wheelDx_ += delta.x();
  wheelAt_ = at;
  swipe_->dragTo(wheelDx_, at);
  // Devices that report scroll phases end the swipe here, and the timer is stopped so that it does
  // not end it again.
  if (event->phase() == Qt::ScrollEnd) {
    wheelDragging_ = false;
    wheelEnd_->stop();
    swipe_->end(at);
  } else {
    // Each event restarts the countdown, so the timer fires only after a full pause. This is how a
    // wheel that reports no end phase finishes its swipe.
    wheelEnd_->start();
  }
  return true;
}

// ---- Look and texts.

void ConversationList::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  empty_->setText(searching_ ? texts.noMatchingChats() : texts.noChatsYet());
}

void ConversationList::restyle() {
  delegate_->restyle();
  // Uniform rows: the view measures one and needs to hear that the size changed.
  view_->setUniformItemSizes(false);
  view_->setUniformItemSizes(true);
  // Lays the rows out at once, so rectangles asked for after this already have the new size.
  view_->doItemsLayout();
  view_->viewport()->update();
}

void ConversationList::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    // Only the empty label stores a translated text here; the rows need just a repaint.
    retranslate();
    view_->viewport()->update();
  }
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange ||
      event->type() == QEvent::PaletteChange)
    restyle();
  QWidget::changeEvent(event);
}
