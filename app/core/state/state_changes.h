// What one announcement of the application state changed: the areas, and for the chats' threads
// and typing marks, which chats. Writers mark what they changed; the state merges the marks of
// one event-loop turn into one announcement, and a view returns at once when none of its areas
// is set.
#pragma once

#include <QFlags>
#include <QMetaType>
#include <QSet>

enum class StateArea : quint32 {
  // The signed-in user, the sign-in steps and their busy flag, the impersonation.
  Session = 1u << 0,
  // The preferences and what derives from them (theme, language, text size).
  Preferences = 1u << 1,
  // The listed chats as the list shows them: order, unread counts, drafts, the search, the
  // archived switch, the open chat and the thread loading flags.
  ChatList = 1u << 2,
  // The messages of the chats named in `threads()` (all of them with `allThreads()`).
  Threads = 1u << 3,
  // Who is typing in the chats named in `typing()`.
  Typing = 1u << 4,
  // The progress of the uploads under way.
  Uploads = 1u << 5,
  // The exchange boards, their banners, saved filters and the equipment catalogue.
  Boards = 1u << 6,
  OwnPosts = 1u << 7,
  Inbox = 1u << 8,
  // Blocked users, device sessions and the activity log.
  Account = 1u << 9,
  // Whether a switch of session (logging in as a user, the way back, a sign-out) is under way.
  Switching = 1u << 10,
};
Q_DECLARE_FLAGS(StateAreas, StateArea)
Q_DECLARE_OPERATORS_FOR_FLAGS(StateAreas)

class StateChanges {
 public:
  StateChanges() = default;
  StateChanges(StateArea area) : StateChanges(StateAreas(area)) {}
  StateChanges(StateAreas areas) : areas_(areas) { allChats_ = areas.testAnyFlags(kPerChat); }
  // Every area and every chat: a sign-in, a sign-out, a full refresh.
  static StateChanges everything();
  static StateChanges thread(qint64 chatId);
  static StateChanges typing(qint64 chatId);

  StateAreas areas() const { return areas_; }
  bool isEmpty() const { return !areas_; }
  bool touches(StateAreas areas) const { return areas_.testAnyFlags(areas); }
  bool touchesThread(qint64 chatId) const;
  bool touchesTyping(qint64 chatId) const;
  bool allChats() const { return allChats_; }
  // The chats whose messages changed (empty with `allChats()`).
  const QSet<qint64> &threads() const { return threads_; }

  StateChanges &operator|=(const StateChanges &other);
  friend StateChanges operator|(StateChanges a, const StateChanges &b) { return a |= b; }

 private:
  static constexpr StateAreas kPerChat = StateAreas(StateArea::Threads) | StateArea::Typing;

  StateAreas areas_;
  bool allChats_ = false;
  QSet<qint64> threads_;
  QSet<qint64> typing_;
};

Q_DECLARE_METATYPE(StateChanges)
