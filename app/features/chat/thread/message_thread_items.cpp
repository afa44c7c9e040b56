// How the thread turns an entry into its item: a photo album, or a message bubble whose
// handlers and action overlay are bound to the message and the thread's actions.
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/actions/message_action_overlay.h"
#include "features/chat/actions/message_info.h"
#include "features/chat/actions/message_operations.h"
#include "features/chat/media/photo_album.h"
#include "features/chat/screen/chat_pane_bounds.h"
#include "features/chat/thread/message_bubble.h"
#include "features/chat/thread/message_thread.h"

#include <QPointer>

namespace {

// What the handlers of one bubble share, made once per bubble: a thread lays out thousands of
// bubbles and most handlers never run, so none of them holds a copy of the message.
struct BubbleBinding {
  ChatMessage message;
  std::shared_ptr<const ChatMessageActions> actions;
};

std::function<void()> bindAction(const std::shared_ptr<const BubbleBinding> &bound,
                                 ChatMessageActions::Action ChatMessageActions::*action) {
  return [bound, action] {
    const ChatMessageActions &actions = *bound->actions;
    if (actions.*action) (actions.*action)(bound->message);
  };
}

// The entries the bubble and the action overlay share, by the same names in both.
template <typename Handlers>
void bindMessageActions(Handlers &handlers, const std::shared_ptr<const BubbleBinding> &bound, bool offersReport) {
  handlers.onReply = bindAction(bound, &ChatMessageActions::reply);
  handlers.onCopy = bindAction(bound, &ChatMessageActions::copy);
  handlers.onForward = bindAction(bound, &ChatMessageActions::forward);
  handlers.onPin = bindAction(bound, &ChatMessageActions::pin);
  handlers.onToggleStar = bindAction(bound, &ChatMessageActions::star);
  handlers.onEdit = bindAction(bound, &ChatMessageActions::edit);
  handlers.onAddNote = bindAction(bound, &ChatMessageActions::note);
  handlers.onSelect = bindAction(bound, &ChatMessageActions::select);
  handlers.onDelete = bindAction(bound, &ChatMessageActions::remove);
  if (offersReport) handlers.onReport = bindAction(bound, &ChatMessageActions::report);
}

std::function<void(const QString &)> reactTo(QPointer<AppState> state, qint64 id) {
  return [state, id](const QString &emoji) {
    if (state) runDetached(state->chats().reactToMessage(id, emoji), QStringLiteral("react to a message"));
  };
}

}  // namespace

MessageBubbleOptions Messages::bubbleOptions(ChatMessage message, bool mine, bool selectionMode,
                                             std::shared_ptr<const ChatMessageActions> actions) {
  MessageBubbleOptions o;
  o.api = state_ ? state_->api() : nullptr;
  o.isMine = mine;
  o.isStarred = starred_.contains(message.id);
  o.isSelected = selected_.contains(message.id);
  o.selectionMode = selectionMode;
  if (notes_.contains(message.id)) o.note = notes_.value(message.id);
  o.readReceiptsEnabled = !state_ || state_->preferences().current().readReceiptsEnabled;
  // The bubble's handlers, bound to the message; the actions live as long as the thread.
  const bool offersReport = bool(actions->report);
  const auto bound = std::make_shared<const BubbleBinding>(BubbleBinding{message, std::move(actions)});
  bindMessageActions(o, bound, offersReport);
  o.onRetry = bindAction(bound, &ChatMessageActions::retry);
  QPointer<AppState> state = state_;
  o.onReact = reactTo(state, message.id);
  // The overlay's entries run what the bubble's handlers run, plus sharing and, for own
  // messages, the message info; they are made when the overlay opens.
  QPointer<Messages> self(this);
  o.onOpenActions = [self, state, bound, mine, offersReport, starred = o.isStarred, selected = o.isSelected,
                     note = o.note](QPoint anchor, QRect bubble) {
    if (!self) return;
    MessageActions run;
    run.onReact = reactTo(state, bound->message.id);
    bindMessageActions(run, bound, offersReport);
    if (bound->actions->changing && bound->actions->changing(bound->message)) {
      run.onEdit = nullptr;
      run.onDelete = nullptr;
      run.onForward = nullptr;
    }
    run.onShare = [self, bound] {
      if (self) runDetached(shareChatMessage(self, bound->message), QStringLiteral("share a message"));
    };
    if (mine)
      run.onInfo = [self, bound] {
        if (self) runDetached(showMessageInfo(self, bound->message), QStringLiteral("show message info"));
      };
    MessageActionOverlay::Options options;
    options.look = MessagePreviewLook{
        .message = bound->message, .isMine = mine, .isStarred = starred, .isSelected = selected, .note = note};
    options.anchor = anchor;
    if (!bubble.isEmpty()) options.bubbleRect = bubble;
    options.paneRect = ChatPaneBoundsScope::globalRectOf(self);
    MessageActionOverlay::open(self, options, run);
  };
  o.message = std::move(message);
  return o;
}

ChatThreadItem *Messages::itemOf(const Entry &entry) const {
  // Making the item changes nothing the reader sees: it shows what the entry stands for.
  if (!entry.item) entry.item = const_cast<Messages *>(this)->makeGroupItem(entry);
  return entry.item.get();
}

std::unique_ptr<ChatThreadItem> Messages::makeGroupItem(const Entry &entry) {
  const bool selectionMode = !selected_.isEmpty();
  if (entry.count > 1) {
    PhotoAlbumItem::Options options;
    options.api = state_ ? state_->api() : nullptr;
    options.messages = chat_.messages.mid(entry.first, entry.count).toList();
    options.isMine = entry.mine;
    options.selectedMessageIds = selected_;
    options.selectionMode = selectionMode;
    options.onSelect = actions_.select;
    return std::make_unique<PhotoAlbumItem>(host(), std::move(options));
  }
  ChatMessage message = chat_.messages.at(entry.first);
  message.uploadProgress = uploadProgressOf(message);
  return std::make_unique<MessageBubble>(
      host(), bubbleOptions(std::move(message), entry.mine, selectionMode, entry.mine ? ownActions_ : othersActions_));
}
