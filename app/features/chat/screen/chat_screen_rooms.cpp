// The chats screen's room actions: the handlers the header menu and the list's rows call, with
// their confirmation dialogs and short messages.
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/actions/chat_actions_menu.h"
#include "features/chat/actions/chat_report_dialog.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/screen/chat_screen.h"
#include "l10n/app_localizations.h"
#include "shared/confirm_dialog.h"
#include "shared/message_bar.h"

namespace {

// Sent whenever the caller gives no minutes: with `always` true for a mute without an end, and
// with `mute` false for an unmute. 480 minutes are eight hours.
constexpr int kDefaultMuteMinutes = 480;

// Callers test the pointer as well, because they read the text through the same widget before this
// function is entered.
void confirm(const QPointer<QWidget> &context, const QString &text) {
  if (context) MessageBar::show(context, text);
}

}  // namespace

// The pointers are copied into guarded ones before the first wait, and nothing after it touches
// `this`, so the screen may go while the request runs. A mute without minutes sends (true, 480,
// always true), a mute for 60 minutes sends (true, 60, false), and an unmute without minutes sends
// (false, 480, false).
QCoro::Task<> ChatScreen::setMuteChat(QWidget *context, ChatRoom chat, bool mute, std::optional<int> minutes) {
  QPointer<QWidget> where(context);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  // No choice of time means for ever.
  const bool always = mute && !minutes;
  co_await state->chats().muteChat(chat.id, mute, minutes.value_or(kDefaultMuteMinutes), always);
  if (where) confirm(where, mute ? AppLocalizations::of(where).chatMuted() : AppLocalizations::of(where).chatUnmuted());
}

QCoro::Task<> ChatScreen::togglePinChat(QWidget *context, ChatRoom chat) {
  QPointer<QWidget> where(context);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  // The new value is taken from the caller's copy of the chat before the request, so the message
  // afterwards matches what was asked for, even if the list has changed in the meantime.
  const bool pinned = !chat.isPinned;
  co_await state->chats().pinChat(chat.id, pinned);
  if (where)
    confirm(where, pinned ? AppLocalizations::of(where).chatPinned() : AppLocalizations::of(where).chatUnpinned());
}

QCoro::Task<> ChatScreen::markUnread(QWidget *context, ChatRoom chat) {
  QPointer<QWidget> where(context);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  // A failure leaves the coroutine here as an exception, so the confirmation below is shown after
  // a success alone.
  co_await state->chats().markUnread(chat.id);
  if (where) confirm(where, AppLocalizations::of(where).chatMarkedUnread());
}

QCoro::Task<> ChatScreen::confirmClearChat(QWidget *context, ChatRoom chat) {
  QPointer<ChatScreen> self(this);
  QPointer<QWidget> where(context);
  QPointer<AppState> state = state_;
  // Here the view is required, unlike in the pin and mute actions, because the question opens over
  // it.
  if (!where || !state) co_return;
  // The words are copied into strings before the wait and this reference is not used after it. The
  // last message looks the localizations up again, as the view or the language may have changed
  // while the dialog was open.
  const AppLocalizations &texts = AppLocalizations::of(where);
  const QString title = texts.clearChatQuestion();
  const QString text =
      QStringLiteral("This removes all messages from this chat for you only. The other company will still see them.");
  const QString yesLabel = texts.clear();
  const QString noLabel = texts.cancel();
  const bool yes = co_await confirmAction(where, title, text, yesLabel, noLabel);
  // The dialog can stay open for long, so both pointers are tested again. A view that has gone
  // counts as a refusal: nothing is cleared, even after a yes.
  if (!yes || !where || !state) co_return;
  // The request comes before the marks: if it fails, the exception skips the reset and the reply
  // target, stars and notes stay. The screen and the asking view are guarded apart, since one can
  // go without the other.
  co_await state->chats().clearChat(chat.id);
  // The screen's marks go as a whole, those of other conversations too.
  if (self) self->resetMarks();
  if (where) confirm(where, AppLocalizations::of(where).chatCleared());
}

QCoro::Task<> ChatScreen::confirmDeleteChat(QWidget *context, ChatRoom chat) {
  QPointer<QWidget> where(context);
  QPointer<AppState> state = state_;
  if (!where || !state) co_return;
  const AppLocalizations &texts = AppLocalizations::of(where);
  const QString title = texts.deleteChatQuestion();
  const QString text =
      QStringLiteral("This removes the chat from your list. It will not delete it for the other company.");
  const QString yesLabel = texts.delete_();
  const QString noLabel = texts.cancel();
  const bool yes = co_await confirmAction(where, title, text, yesLabel, noLabel);
  // The same second test as for clearing: without a yes, a view and a state, no request is sent.
  if (!yes || !where || !state) co_return;
  co_await state->chats().deleteChat(chat.id);
  if (where) confirm(where, AppLocalizations::of(where).chatDeleted());
}

// Works on the user and not on a chat: the account part of the state gets the participant's id,
// and no conversation is named in the request.
QCoro::Task<> ChatScreen::confirmBlock(QWidget *context, UserProfile participant) {
  QPointer<QWidget> where(context);
  QPointer<AppState> state = state_;
  if (!where || !state) co_return;
  const AppLocalizations &texts = AppLocalizations::of(where);
  const QString title = texts.blockUserNamed(participant.name);
  const QString text = QStringLiteral("They will not be able to continue private chat with you.");
  const QString yesLabel = texts.block();
  const QString noLabel = texts.cancel();
  const bool yes = co_await confirmAction(where, title, text, yesLabel, noLabel);
  if (!yes || !where || !state) co_return;
  co_await state->account().blockUser(participant.id);
  if (where) confirm(where, AppLocalizations::of(where).userBlocked());
}

QCoro::Task<> ChatScreen::showReportDialog(QWidget *context, ChatRoom chat, UserProfile participant) {
  QPointer<QWidget> where(context);
  QPointer<AppState> state = state_;
  if (!where || !state) co_return;
  const qint64 chatId = chat.id;
  const qint64 userId = participant.id;
  // The dialog gets a function that holds two ids and a guarded state pointer, but not the screen,
  // so submitting does not depend on the screen still being there.
  ChatReportDialog::Submit submit = [state, chatId, userId](QString reason, QString details) -> QCoro::Task<> {
    if (state) co_await state->account().reportUser(userId, chatId, reason, details);
  };
  const bool filed = co_await ChatReportDialog::show(where, participant.name, userId, submit);
  if (filed && where) confirm(where, AppLocalizations::of(where).reportSubmitted());
}

// Files the report at once, with a fixed reason and no dialog. The details carry the message's id
// and its preview: message 42 with the preview "Hello" gives "Message #42: Hello".
QCoro::Task<> ChatScreen::reportChatMessage(QWidget *context, ChatRoom chat, ChatMessage message) {
  QPointer<QWidget> where(context);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  // The number is filled in before the preview is appended, so a "%1" typed in the message itself
  // stays as it is.
  const QString details =
      QStringLiteral("Message #%1: ").arg(message.id) + chat_display::messagePreview(std::optional(message));
  const QString reason = QStringLiteral("Abusive messages");
  co_await state->account().reportUser(message.sender.id, chat.id, reason, details);
  if (where) confirm(where, AppLocalizations::of(where).messageReported());
}

// Wraps the room actions for callers that hold no screen pointer. In each handler `self` is read
// before the wait and not after it: a lambda's captures belong to the handler object, not to the
// running coroutine, and that object may be gone by then. Keep to this when adding a handler.
ChatRoomHandlers ChatScreen::roomHandlers() {
  QPointer<ChatScreen> self(this);
  // The list outlives no screen of its own, but a handler may still be running when the screen
  // goes: then it does nothing.
  ChatRoomHandlers h;
  h.report = [self](QWidget *c, ChatRoom chat, UserProfile p) -> QCoro::Task<> {
    if (self) co_await self->showReportDialog(c, chat, p);
  };
  h.block = [self](QWidget *c, UserProfile p) -> QCoro::Task<> {
    if (self) co_await self->confirmBlock(c, p);
  };
  h.markUnread = [self](QWidget *c, ChatRoom chat) -> QCoro::Task<> {
    if (self) co_await self->markUnread(c, chat);
  };
  h.togglePin = [self](QWidget *c, ChatRoom chat) -> QCoro::Task<> {
    if (self) co_await self->togglePinChat(c, chat);
  };
  h.setMute = [self](QWidget *c, ChatRoom chat, bool mute, std::optional<int> minutes) -> QCoro::Task<> {
    if (self) co_await self->setMuteChat(c, chat, mute, minutes);
  };
  h.clear = [self](QWidget *c, ChatRoom chat) -> QCoro::Task<> {
    if (self) co_await self->confirmClearChat(c, chat);
  };
  h.remove = [self](QWidget *c, ChatRoom chat) -> QCoro::Task<> {
    if (self) co_await self->confirmDeleteChat(c, chat);
  };
  return h;
}

// Builds the whole menu configuration from copies of the chat and the participant. The entries act
// on those copies: the pin entry, for example, asks for the opposite of the `isPinned` seen here.
// So this has to run again when the record changes.
void ChatScreen::configureHeaderActions(const ChatRoom &chat, const UserProfile &participant) {
  QPointer<ChatScreen> self(this);
  QPointer<AppState> state = state_;
  const ChatRoomHandlers handlers = roomHandlers();
  // Each entry goes through the kit's step, as the list's row menu does; its failure is logged
  // and nothing is shown: the state has restored its data.
  const auto stepped = [self](void (ChatRoomSteps::*on)(qint64, std::function<QCoro::Task<>()>, const QString &) const,
                              qint64 key, std::function<QCoro::Task<>(QWidget *)> action, QString what) {
    // Two layers: the outer function is what the menu entry calls, the inner one is handed to the
    // step. Each tests the screen for itself, the outer one because `roomSteps_` is a member of
    // the screen, the inner one because the step decides when to run it. The screen is the view
    // passed to the action.
    return [self, on, key, action, what] {
      if (!self) return;
      (self->roomSteps_.*on)(
          key, [self, action] { return self ? action(self) : nothingToDo(); }, what);
    };
  };
  // Binds the chat's id once, so the entries made through it share one key per chat.
  const auto onChat = [stepped, id = chat.id](std::function<QCoro::Task<>(QWidget *)> action, QString what) {
    return stepped(&ChatRoomSteps::onChat, id, std::move(action), std::move(what));
  };
  ChatActionsMenuConfig config;
  config.showCloseChat = true;
  // Leaves the conversation without a step, as there is no task to wait for.
  config.onCloseChat = [state] {
    if (state) state->chats().clearActiveChat();
  };
  // Archiving is `closeChat` in the state; the menu's close entry uses `clearActiveChat` instead.
  // The two are easily confused.
  config.onArchive =
      onChat([state, id = chat.id](QWidget *) { return state ? state->chats().closeChat(id) : nothingToDo(); },
             QStringLiteral("archive chat"));
  config.onUnarchive =
      onChat([state, id = chat.id](QWidget *) { return state ? state->chats().unarchiveChat(id) : nothingToDo(); },
             QStringLiteral("move chat to inbox"));
  config.onReport = stepped(
      &ChatRoomSteps::onReport, participant.id,
      [handlers, chat, participant](QWidget *w) { return handlers.report(w, chat, participant); },
      QStringLiteral("report user"));
  config.onBlock = stepped(
      &ChatRoomSteps::onBlock, participant.id,
      [handlers, participant](QWidget *w) { return handlers.block(w, participant); }, QStringLiteral("block user"));
  config.onMarkUnread =
      onChat([handlers, chat](QWidget *w) { return handlers.markUnread(w, chat); }, QStringLiteral("mark chat unread"));
  config.onTogglePin =
      onChat([handlers, chat](QWidget *w) { return handlers.togglePin(w, chat); }, QStringLiteral("pin chat"));
  // The choice of time is known only when the entry is used, so the step is built at that moment
  // and run at once by the trailing call.
  config.onMute = [onChat, handlers, chat](bool mute, std::optional<int> minutes) {
    onChat([handlers, chat, mute, minutes](QWidget *w) { return handlers.setMute(w, chat, mute, minutes); },
           QStringLiteral("mute chat"))();
  };
  config.onClear =
      onChat([handlers, chat](QWidget *w) { return handlers.clear(w, chat); }, QStringLiteral("clear chat"));
  config.onDelete =
      onChat([handlers, chat](QWidget *w) { return handlers.remove(w, chat); }, QStringLiteral("delete chat"));
  // Needs both ids, because the entries above are keyed partly by chat and partly by user.
  roomSteps_.showBusyIn(config, chat.id, participant.id);
  config.isPinned = chat.isPinned;
  config.isMuted = chat.isMuted;
  config.isArchived = chat.isArchived;
  // Stored as a finished string, so a change of language needs a new configuration.
  config.title = chat_display::chatDisplayTitle(participant, AppLocalizations::of(this));
  config.avatar = participant;
  actions_->setConfig(std::move(config));
}
