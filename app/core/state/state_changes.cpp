/*
 * Builds and merges change marks. thread() and typing() mark one area and one chat; operator|=
 * unites two marks, and once either side covers all chats the sets are emptied, since the flag
 * alone then answers touchesThread() and touchesTyping().
 */
#include "core/state/state_changes.h"

StateChanges StateChanges::everything() { return StateChanges(StateAreas::fromInt(~0u)); }

StateChanges StateChanges::thread(qint64 chatId) {
  StateChanges changes;
  // Set directly, since the constructor taking Threads would turn on allChats_.
  changes.areas_ = StateArea::Threads;
  changes.threads_.insert(chatId);
  return changes;
}

StateChanges StateChanges::typing(qint64 chatId) {
  StateChanges changes;
  changes.areas_ = StateArea::Typing;
  changes.typing_.insert(chatId);
  return changes;
}

bool StateChanges::touchesThread(qint64 chatId) const {
  return areas_.testFlag(StateArea::Threads) && (allChats_ || threads_.contains(chatId));
}

bool StateChanges::touchesTyping(qint64 chatId) const {
  return areas_.testFlag(StateArea::Typing) && (allChats_ || typing_.contains(chatId));
}

StateChanges &StateChanges::operator|=(const StateChanges &other) {
  areas_ |= other.areas_;
  allChats_ = allChats_ || other.allChats_;
  if (allChats_) {
    threads_.clear();
    typing_.clear();
  } else {
    threads_.unite(other.threads_);
    typing_.unite(other.typing_);
  }
  return *this;
}
