// The sample user's actions that send a change from the inbox, support and feedback, each as a
// scene against the stand-in.
#pragma once

#include "features/change_scenes.h"
#include "features/feedback/feedback_screen.h"
#include "features/notifications/notification_inbox_screen.h"
#include "features/support/new_ticket_dialog.h"
#include "features/support/support_screen.h"
#include "features/support/ticket_conversation.h"
#include "l10n/app_localizations_scope.h"

namespace change_scenes {

// A screen of the sample user's over the stand-in, in a window of its own.
template <typename Screen>
struct ScreenScene : Scene {
  // Everything the screen looks up must be in place before `make` runs, so the localizations and
  // the state are put on the window first. `make` gets the window as parent and returns the
  // screen.
  template <typename Make>
  explicit ScreenScene(Make make) {
    new AppLocalizationsScope(&window);
    AppState::provide(&window, chats.state.get());
    window.resize(1280, 860);
    screen = make(&window);
    // No layout holds the screen, so it is sized once by hand to the window's 1280 by 860 and does
    // not follow a later resize.
    screen->setGeometry(window.rect());
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
  }
  StandinServer &server() override { return chats.server; }
  QWidget *root() override { return &window; }
  // Declared before the window on purpose: members are destroyed in reverse order, so the window
  // and its child screen go while the server and the state still exist.
  ChatFixture chats;
  QWidget window;
  // Owned by the window as its child, so it is never deleted here.
  Screen *screen = nullptr;
};

// ---- The inbox.

using InboxScene = ScreenScene<NotificationInboxScreen>;

// Waits up to five seconds for the first tiles, then empties the server's log, so that the log
// starts with what the scene itself sends.
inline std::unique_ptr<InboxScene> openInbox() {
  auto s = std::make_unique<InboxScene>([](QWidget *window) { return new NotificationInboxScreen({}, window); });
  NotificationInboxScreen *screen = s->screen;
  AppState *state = s->chats.state.get();
  (void)QTest::qWaitFor([screen] { return !screen->tiles().isEmpty(); }, 5000);
  Q_UNUSED(state);
  // Requests that still arrive in these 100 ms are cleared together with the loading ones.
  QTest::qWait(100);
  s->chats.server.clearLog();
  return s;
}

// The closures keep raw pointers to the screen and the state. Both belong to the heap-allocated
// scene, so they stay valid when the unique_ptr is moved or converted to the base type.
inline std::unique_ptr<Scene> inboxMarkAllRead() {
  auto s = openInbox();
  NotificationInboxScreen *screen = s->screen;
  AppState *state = s->chats.state.get();
  s->method = "POST";
  s->route = "/api/notifications/read-all";
  s->path = "/api/notifications/read-all";
  s->presses([screen] { return screen->markAllReadButton(); });
  s->settled = [state] { return state->inbox().unreadNotificationCount() == 0; };
  s->keyboardMovesTo = [screen]() -> QWidget * { return screen->body(); };
  s->keyboardMovesBecause = "nothing is left unread, so the button goes off: the keyboard goes to the entries";
  return s;
}

// Unlike marking all read, this goes through a ConfirmDialog, so the scene also sets how such
// dialogs are counted and answered.
inline std::unique_ptr<Scene> inboxDeleteAll() {
  auto s = openInbox();
  NotificationInboxScreen *screen = s->screen;
  AppState *state = s->chats.state.get();
  s->method = "DELETE";
  s->route = "/api/notifications";
  s->path = "/api/notifications";
  s->presses([screen] { return screen->deleteAllButton(); });
  s->dialogs = countOf<ConfirmDialog>(&s->window);
  s->answer = confirmEach(&s->window);
  s->settled = [state] { return state->inbox().notifications().isEmpty(); };
  s->keyboardMovesTo = [screen]() -> QWidget * { return screen->body(); };
  s->keyboardMovesBecause = "nothing is left to delete, so the button goes off: the keyboard goes to the empty inbox";
  return s;
}

// Returns null when the sample inbox has no unread entry, so a caller has to check before using
// the scene.
inline std::unique_ptr<Scene> inboxOpenUnread() {
  auto s = openInbox();
  NotificationInboxScreen *screen = s->screen;
  AppState *state = s->chats.state.get();
  QString id;
  // The empty check keeps the first match: with the second and fourth entries unread, the id stays
  // that of the second.
  for (const AppNotification &n : state->inbox().notifications())
    if (n.isUnread() && id.isEmpty()) id = n.id;
  if (id.isEmpty()) return nullptr;
  s->method = "POST";
  s->route = "/api/notifications/{id}/read";
  s->path = QStringLiteral("/api/notifications/%1/read").arg(id);
  // Looks the tile up by id on each call instead of keeping a pointer, because the inbox may
  // replace its tiles. Gives null once the entry has no tile.
  const auto tile = [screen, id]() -> NotificationTile * {
    for (NotificationTile *t : screen->tiles())
      if (t->notification().id == id) return t;
    return nullptr;
  };
  s->press = [tile] {
    if (NotificationTile *t = tile()) Q_EMIT t->pressed();
  };
  s->locate = [tile] { return centreOf(tile()); };
  // An entry that has vanished from the state counts as not settled, just like one still unread.
  s->settled = [state, id] {
    for (const AppNotification &n : state->inbox().notifications())
      if (n.id == id) return !n.isUnread();
    return false;
  };
  return s;
}

// ---- Support and feedback.

using SupportScene = ScreenScene<SupportScreen>;

// Waits for tickets as well as for the end of loading, since "not loading" would also hold before
// a load has begun.
inline std::unique_ptr<SupportScene> openSupport() {
  auto s = std::make_unique<SupportScene>([](QWidget *window) { return new SupportScreen({}, false, window); });
  SupportScreen *screen = s->screen;
  (void)QTest::qWaitFor([screen] { return !screen->isLoading() && !screen->tickets().isEmpty(); }, 5000);
  s->chats.server.clearLog();
  return s;
}

inline std::unique_ptr<Scene> supportNewTicket() {
  auto s = openSupport();
  SupportScreen *screen = s->screen;
  s->method = "POST";
  s->route = "/api/support/tickets";
  s->path = "/api/support/tickets";
  s->presses([screen] { return screen->newTicketButton(); });
  s->dialogs = countOf<NewTicketDialog>(&s->window);
  s->answer = answerEach<NewTicketDialog>(&s->window, [](NewTicketDialog *d) {
    d->subjectField()->setText("Invoice missing");
    d->messageField()->setPlainText("The March invoice is not in the list.");
    confirm(d->createButton());
  });
  // Captures a plain pointer under the same name: the closure is stored inside the scene, which
  // must not own itself.
  s->settled = [screen, s = s.get()] {
    return !screen->isLoading() && openDialogs<NewTicketDialog>(&s->window).isEmpty();
  };
  return s;
}

// Ticket 147 is selected here and written out again in the path, so the two have to change
// together. Gives null if no conversation with a reply field opens.
inline std::unique_ptr<Scene> supportReply() {
  auto s = openSupport();
  SupportScreen *screen = s->screen;
  screen->select(147);
  if (!screen->conversation() || !screen->conversation()->replyField()) return nullptr;
  screen->conversation()->replyField()->setPlainText("The driver is on his way.");
  s->method = "POST";
  s->route = "/api/support/tickets/{id}/messages";
  s->path = "/api/support/tickets/147/messages";
  // The conversation is fetched anew at each use, and a missing one makes the press do nothing and
  // keeps the scene unsettled.
  s->press = [screen] {
    if (screen->conversation()) screen->conversation()->sendButton()->click();
  };
  s->locate = [screen] { return centreOf(screen->conversation() ? screen->conversation()->sendButton() : nullptr); };
  s->settled = [screen] {
    return !screen->isLoading() && screen->conversation() && !screen->conversation()->isSending();
  };
  return s;
}

using FeedbackScene = ScreenScene<FeedbackScreen>;

// Waits only for loading to end, so an empty feedback list is fine too.
inline std::unique_ptr<Scene> feedbackSend() {
  auto s = std::make_unique<FeedbackScene>([](QWidget *window) { return new FeedbackScreen({}, false, window); });
  FeedbackScreen *screen = s->screen;
  (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
  s->chats.server.clearLog();
  s->method = "POST";
  s->route = "/api/feedback";
  s->path = "/api/feedback";
  s->presses([screen] { return screen->sendButton(); });
  s->dialogs = countOf<FeedbackDialog>(&s->window);
  s->answer = answerEach<FeedbackDialog>(&s->window, [](FeedbackDialog *d) {
    d->subjectField()->setText("Routes");
    d->messageField()->setPlainText("Please add a map view.");
    confirm(d->submitButton());
  });
  // The exact message is part of the condition, so a submission that ends with another text does
  // not count as settled.
  s->settled = [screen, s = s.get()] {
    return !screen->isLoading() && openDialogs<FeedbackDialog>(&s->window).isEmpty() &&
           shownMessage(screen) == "Feedback submitted.";
  };
  return s;
}

}  // namespace change_scenes
