// The chats screen over the stand-in's long sample list, for the tests of its conversation
// list: the rows of a few kinds, the swipe panes without animation, the requests sent.
#pragma once

#include "backend/sample_chats.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/list/conversation_list.h"
#include "features/chat/list/conversation_swipe.h"
#include "features/chat/screen/chat_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/message_bar.h"
#include "support/chat_fixture.h"

#include <QListView>

inline constexpr qint64 kUnread = 101;   // one unread message
inline constexpr qint64 kPinned = 104;   // pinned, listed first
inline constexpr qint64 kMuted = 105;    // muted
inline constexpr qint64 kDraft = 108;    // with a draft
inline constexpr qint64 kPlain = 102;    // read, not pinned, not muted
inline constexpr qint64 kArchived = 39;  // in the archived list

struct ListFixture {
  explicit ListFixture(const QLocale &locale = QLocale(QLocale::English)) {
    ConversationSwipe::setAnimationMs(0);
    installSampleChats(chats.server, true, false, true);
    awaitTask(chats.state->chats().refreshChats());
    new AppLocalizationsScope(&root, locale);
    AppState::provide(&root, chats.state.get());
    root.resize(1200, 800);
    screen = new ChatScreen({}, false, &root);
    screen->resize(root.size());
    root.show();
    chats.server.clearLog();
  }
  ~ListFixture() { ConversationSwipe::setAnimationMs(200); }

  ConversationList *list() const { return screen->conversationList(); }
  QWidget *viewport() const { return list()->view()->viewport(); }
  const ChatRoom *room(qint64 id) const { return chats.room(id); }
  QList<StandinRequest> sent(const QByteArray &method, const QString &path) const { return chats.to(method, path); }
  QString bar() const {
    MessageBar *bar = MessageBar::current(screen);
    return bar && bar->isVisible() ? bar->text() : QString();
  }

  ChatFixture chats;
  QWidget root;
  ChatScreen *screen = nullptr;
};
