// The sample user's actions that send a change from the chats, each as a scene against the
// stand-in: a message sent, edited, reacted to, deleted or forwarded from its action overlay, and
// a conversation's own actions from the list's row menu.
#pragma once

#include "features/change_scenes.h"
#include "features/chat/actions/chat_report_dialog.h"
#include "features/chat/actions/message_action_overlay.h"
#include "features/chat/actions/message_actions_fixture.h"
#include "features/chat/actions/message_operations.h"
#include "features/chat/list/chat_filter_chips.h"
#include "features/chat/list/conversation_list.h"
#include "features/chat/list/conversation_list_model.h"
#include "features/chat/list/conversation_swipe.h"

namespace change_scenes {

// ---- A conversation's messages: the stand-in's conversation of own messages, shown.

struct ThreadScene : Scene {
  // The log is cleared after the screen has opened, so the requests of the opening are not taken
  // for the change a scene sends. Keep that order when adding setup here.
  ThreadScene() {
    screen = message_actions_fixture::openChatScreen(f);
    f.chats.server.clearLog();
  }
  StandinServer &server() override { return f.chats.server; }
  QWidget *root() override { return &f.root; }
  // Opens the action overlay of message `id` as the pointer does, from its actions button.
  MessageActionOverlay *overlayOf(qint64 id) {
    // The bubble is looked up anew for each call, since its place decides where the click lands. A
    // message without a bubble in the thread ends in null, before any click is made.
    const message_actions_fixture::ThreadBubble bubble = message_actions_fixture::threadBubble(screen->thread(), id);
    if (!bubble.bubble) return nullptr;
    user_clicks::click(screen->thread()->viewport(), bubble.at(QStringLiteral("actions")));
    return message_actions_fixture::openedOverlay(&f.root);
  }
  // The overlay's tile of that label, on its second page when the first has none.
  MessageActionTile *tileOf(qint64 id, const QString &label) {
    MessageActionOverlay *overlay = overlayOf(id);
    if (!overlay) return nullptr;
    // Asked for on the page shown first. If it is missing there, "More..." is clicked and the
    // second page gets up to 2 seconds to show it. Without a "More..." tile the wait still runs
    // its full time and the result is null.
    if (!overlay->panel()->tile(label)) {
      if (MessageActionTile *more = overlay->panel()->tile(QStringLiteral("More..."))) more->click();
      (void)QTest::qWaitFor([overlay, label] { return overlay->panel()->tile(label) != nullptr; }, 2000);
    }
    // Looked up once more after the wait, so the caller gets the tile as it is now, or null.
    // Callers check for null before they click.
    return overlay->panel()->tile(label);
  }
  // Counts overlays as children of the root, so one that is merely hidden still counts as open. It
  // turns true once the overlay has been deleted.
  bool settledHere() const { return f.root.findChildren<MessageActionOverlay *>().isEmpty(); }

  message_actions_fixture::Fixture f;
  ChatScreen *screen = nullptr;
};

inline std::unique_ptr<Scene> messageSend() {
  auto s = std::make_unique<ThreadScene>();
  // The lambdas below are stored in the scene itself, so they take a plain pointer to it. The
  // object stays at its address when the unique_ptr is returned, and the pointer is good for as
  // long as the lambdas are.
  ThreadScene *scene = s.get();
  MessageComposer *composer = s->screen->composer();
  // The text is in the field before the scene is handed over, so a press has nothing to do but hit
  // the send button.
  composer->field()->setPlainText(QStringLiteral("Loading at 7:30"));
  s->method = "POST";
  s->route = "/api/chats/{id}/messages";
  s->path = QStringLiteral("/api/chats/%1/messages").arg(sample_message_actions::kChatId);
  s->presses([composer] { return composer->sendButton(); });
  s->settled = [scene] {
    const ChatRoom *room = scene->f.chats.room(sample_message_actions::kChatId);
    // The body alone does not settle the scene: the last message must have a positive id as well.
    // last() needs a room with at least one message, so keep the sample conversation filled.
    return room && room->messages.last().id > 0 && room->messages.last().body == QStringLiteral("Loading at 7:30");
  };
  return s;
}

// A tile of the overlay of message `id` that sends `method` to `path`; `answer` answers the
// dialog it opens (a `Dialog`), none when it opens none.
template <typename Dialog>
inline std::unique_ptr<Scene> messageTile(qint64 id, const QString &label, const QByteArray &method,
                                          const QString &route, const QString &path,
                                          std::function<void(Dialog *)> answer) {
  auto s = std::make_unique<ThreadScene>();
  ThreadScene *scene = s.get();
  s->method = method;
  s->route = route;
  s->path = path;
  // Every press goes the whole way through tileOf: the actions button, the overlay, then the tile.
  // No tile is kept between presses, as an overlay's tiles go away with it.
  s->press = [scene, id, label] {
    if (MessageActionTile *tile = scene->tileOf(id, label)) tile->click();
  };
  // Asking for the position has a side effect: tileOf opens the overlay to find the tile in it.
  s->locate = [scene, id, label] { return centreOf(scene->tileOf(id, label)); };
  // An empty std::function tests false, so an action that asks nothing leaves the scene's dialogs
  // and answer as they were.
  if (answer) {
    s->dialogs = countOf<Dialog>(&scene->f.root);
    s->answer = answerEach<Dialog>(&scene->f.root, answer);
  }
  // Both must be gone, the overlay the tile was in and any dialog of the given type, before the
  // scene counts as finished.
  s->settled = [scene] { return scene->settledHere() && openDialogs<Dialog>(&scene->f.root).isEmpty(); };
  return s;
}

inline std::unique_ptr<Scene> messageEdit() {
  const qint64 id = sample_message_actions::kJustSent;
  return messageTile<EditMessageDialog>(id, QStringLiteral("Edit"), "PUT", "/api/messages/{id}",
                                        QStringLiteral("/api/messages/%1").arg(id), [](EditMessageDialog *d) {
                                          // Replaces the whole text of the message; the dialog is
                                          // then confirmed by its save button, which leads to the
                                          // PUT.
                                          d->field()->setPlainText(QStringLiteral("Loading at 8:00"));
                                          confirm(d->saveButton());
                                        });
}

inline std::unique_ptr<Scene> messageDelete(bool everyone) {
  // One flag picks the route, the path and the button together, and the three must agree. For a
  // message 7, true gives /api/messages/7/everyone and the button for everyone, false gives
  // /api/messages/7 and the button for me.
  const qint64 id = sample_message_actions::kJustSent;
  return messageTile<DeleteMessageDialog>(
      id, QStringLiteral("Delete"), "DELETE", everyone ? "/api/messages/{id}/everyone" : "/api/messages/{id}",
      QStringLiteral("/api/messages/%1").arg(id) + (everyone ? QStringLiteral("/everyone") : QString()),
      [everyone](DeleteMessageDialog *d) { confirm(everyone ? d->forEveryoneButton() : d->forMeButton()); });
}

inline std::unique_ptr<Scene> messageForward() {
  const qint64 id = sample_message_actions::kReadWithTimes;
  auto s = messageTile<ForwardChatPicker>(id, QStringLiteral("Forward"), "POST", "/api/chats/{id}/messages/forward",
                                          QStringLiteral("/api/chats/41/messages/forward"), [](ForwardChatPicker *d) {
                                            // The 41 ticked here is the 41 in the path above: a
                                            // forward is posted to the conversation that receives
                                            // it, not to the message. Change both together.
                                            d->toggle(41);
                                            confirm(d->sendButton());
                                          });
  return s;
}

inline std::unique_ptr<Scene> messageReact() {
  auto s = std::make_unique<ThreadScene>();
  ThreadScene *scene = s.get();
  const qint64 id = sample_message_actions::kReadWithTimes;
  s->method = "POST";
  s->route = "/api/messages/{id}/reactions";
  s->path = QStringLiteral("/api/messages/%1/reactions").arg(id);
  // Shared by press and locate, so both open the overlay and find the same reaction by its object
  // name. It gives null when the overlay does not open or has no such button.
  const auto heart = [scene, id]() -> QAbstractButton * {
    MessageActionOverlay *overlay = scene->overlayOf(id);
    return overlay ? overlay->findChild<QAbstractButton *>(QStringLiteral("quick-reaction-option-1")) : nullptr;
  };
  s->press = [heart] {
    if (QAbstractButton *button = heart()) button->click();
  };
  s->locate = [heart] { return centreOf(heart()); };
  // Any reaction on the message counts, so the sample message has to start without one for this to
  // tell that the press worked.
  s->settled = [scene, id] { return scene->settledHere() && !scene->f.message(id).reactions.isEmpty(); };
  return s;
}

// ---- A conversation's own actions, from its row's menu in the list.

struct ListScene : Scene {
  ListScene() {
    // The swipe's animation time is a static setting, shared by all lists in the process. At 0 no
    // scene has to wait for a row to move; the destructor sets it again.
    ConversationSwipe::setAnimationMs(0);
    installSampleChats(chats.server, true, false, true);
    awaitTask(chats.state->chats().refreshChats());
    // Localizations and app state are attached to the window before the chat screen is made as its
    // child, so both are in place when the screen's constructor runs.
    new AppLocalizationsScope(&window);
    AppState::provide(&window, chats.state.get());
    window.resize(1200, 800);
    screen = new ChatScreen({}, false, &window);
    // The window has no layout to size its child, so the screen is given the window's size by
    // hand.
    screen->resize(window.size());
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    chats.server.clearLog();
  }
  // Puts the shared animation time back to 200 ms, so that what runs next in the process does not
  // inherit the 0 set by this scene.
  ~ListScene() override { ConversationSwipe::setAnimationMs(200); }
  StandinServer &server() override { return chats.server; }
  QWidget *root() override { return &window; }

  // The entry of the row menu of chat `id` with that text, in a menu opened as the pointer opens
  // it (a submenu's entry in the submenu opened).
  Control rowMenuEntry(qint64 id, const QString &text) {
    QMenu *menu = screen->conversationList()->openRowMenu(id);
    // The geometry of an entry means something once the menu is laid out and on the screen, hence
    // the wait. An empty Control stands for "not found".
    if (!menu || !QTest::qWaitForWindowExposed(menu)) return {};
    for (QAction *action : menu->actions()) {
      if (action->text() == text) return {menu, menu->actionGeometry(action).center()};
      // A submenu is searched one level deep. It is opened at the top right corner of its parent
      // entry, in global coordinates, where it would unfold under the pointer.
      if (QMenu *sub = action->menu())
        for (QAction *entry : sub->actions())
          if (entry->text() == text)
            return menuEntry(sub, entry, menu->mapToGlobal(menu->actionGeometry(action).topRight()));
    }
    return {};
  }
  // The same entry triggered.
  void trigger(qint64 id, const QString &text) {
    QMenu *menu = screen->conversationList()->openRowMenu(id);
    if (!menu) return;
    // A std::function rather than auto, because the lambda calls itself for submenus of any depth.
    // It stops at the first match.
    const std::function<bool(QMenu *)> find = [&](QMenu *in) {
      for (QAction *action : in->actions()) {
        // The submenu is searched before the entry's own text is compared, so of two equal texts
        // the inner one wins.
        if (action->menu() && find(action->menu())) return true;
        // A disabled entry is passed over, so pressing an action that is switched off sends
        // nothing.
        if (action->text() == text && action->isEnabled()) {
          action->trigger();
          return true;
        }
      }
      return false;
    };
    find(menu);
    menu->close();
  }
  const ChatRoom *room(qint64 id) const { return chats.room(id); }

  // Members are destroyed in reverse order: the window goes first and takes the screen with it,
  // while the chat state they use is still alive. Keep this above the window.
  ChatFixture chats;
  QWidget window;
  ChatScreen *screen = nullptr;
};

// A row menu's entry of chat `id` that sends `method` to `path`; `confirm` answers its confirm.
inline std::unique_ptr<ListScene> rowAction(qint64 id, const QString &entry, const QByteArray &method,
                                            const QString &route, const QString &path, bool confirm,
                                            std::function<bool(ListScene *)> done) {
  // Returned as a ListScene, not a plain Scene, so that chatRowAction can still reach the screen
  // and the chats to adjust it.
  auto s = std::make_unique<ListScene>();
  ListScene *scene = s.get();
  s->method = method;
  s->route = route;
  s->path = path;
  s->press = [scene, id, entry] { scene->trigger(id, entry); };
  s->locate = [scene, id, entry] { return scene->rowMenuEntry(id, entry); };
  // In this function `confirm` is the flag, not the helper that presses a dialog's button
  // elsewhere in these scenes.
  if (confirm) {
    s->dialogs = countOf<ConfirmDialog>(&scene->window);
    s->answer = confirmEach(&scene->window);
  }
  s->settled = [scene, done] { return done(scene) && openDialogs<ConfirmDialog>(&scene->window).isEmpty(); };
  return s;
}

inline std::unique_ptr<Scene> chatRowAction(const QString &which) {
  // The checks below repeat these ids as plain numbers, so a change here has to be made there too.
  constexpr qint64 kUnread = 101, kPinned = 104, kMuted = 105, kPlain = 102;
  // Joins id and tail: 101 with "/mute" gives /api/chats/101/mute, and 102 with an empty tail
  // gives /api/chats/102.
  const auto path = [](qint64 id, const char *tail) {
    return QStringLiteral("/api/chats/%1%2").arg(id).arg(QLatin1String(tail));
  };
  if (which == QLatin1String("mute"))
    return rowAction(kUnread, "8 hours", "POST", "/api/chats/{id}/mute", path(kUnread, "/mute"), false,
                     [](ListScene *s) { return s->room(101) && s->room(101)->isMuted; });
  if (which == QLatin1String("unmute"))
    return rowAction(kMuted, "Unmute notifications", "DELETE", "/api/chats/{id}/mute", path(kMuted, "/mute"), false,
                     [](ListScene *s) { return s->room(105) && !s->room(105)->isMuted; });
  if (which == QLatin1String("pin"))
    return rowAction(kPlain, "Pin chat", "POST", "/api/chats/{id}/pin", path(kPlain, "/pin"), false,
                     [](ListScene *s) { return s->room(102) && s->room(102)->isPinned; });
  if (which == QLatin1String("unpin"))
    return rowAction(kPinned, "Unpin chat", "DELETE", "/api/chats/{id}/pin", path(kPinned, "/pin"), false,
                     [](ListScene *s) { return s->room(104) && !s->room(104)->isPinned; });
  // Settled by the request in the log, not by the room's state. The log was emptied when the scene
  // was built, so an entry there comes from this action.
  if (which == QLatin1String("unread"))
    return rowAction(41, "Mark as unread", "POST", "/api/chats/{id}/unread", path(41, "/unread"), false,
                     [](ListScene *s) { return !s->server().requestsTo("POST", "/api/chats/41/unread").isEmpty(); });
  if (which == QLatin1String("archive"))
    return rowAction(kPlain, "Archive chat", "POST", "/api/chats/{id}/archive", path(kPlain, "/archive"), false,
                     [](ListScene *s) { return !s->room(102); });
  if (which == QLatin1String("clear"))
    return rowAction(kPlain, "Clear chat", "POST", "/api/chats/{id}/clear", path(kPlain, "/clear"), true,
                     [](ListScene *s) { return !s->server().requestsTo("POST", "/api/chats/102/clear").isEmpty(); });
  if (which == QLatin1String("delete"))
    return rowAction(kPlain, "Delete chat?", "DELETE", "/api/chats/{id}", path(kPlain, ""), true,
                     [](ListScene *s) { return !s->room(102); });
  if (which == QLatin1String("unarchive")) {
    auto s = rowAction(39, "Move to inbox", "DELETE", "/api/chats/{id}/archive", path(39, "/archive"), false,
                       [](ListScene *s) { return !s->room(39); });
    // The archived chat is reached through its filter. The wait for its row matters: the scene is
    // settled when chat 39 is gone, which must not hold before the press.
    s->screen->filterChips()->chip(QStringLiteral("archived"))->click();
    (void)QTest::qWaitFor([&s] { return s->room(39) && s->screen->conversationList()->rowRect(39).isValid(); }, 5000);
    // Switching the filter may have sent requests of its own, so the log is emptied a second time.
    s->server().clearLog();
    return s;
  }
  if (which == QLatin1String("block")) {
    // The path is left empty here because it needs the partner's id, known once the scene has
    // loaded its chats. The check reads s->path when it runs, so it sees the value set below.
    auto s = rowAction(kPlain, "Block", "POST", "/api/users/{id}/block", QString(), true, [](ListScene *s) {
      return !s->server().requestsTo("POST", s->path).isEmpty() && shownMessage(s->screen) == "User blocked.";
    });
    const UserProfile partner = conversationPartner(*s->room(kPlain), s->chats.state->session().user());
    s->path = QStringLiteral("/api/users/%1/block").arg(partner.id);
    return s;
  }
  if (which == QLatin1String("report")) {
    auto s = rowAction(kPlain, "Report user", "POST", "/api/reports", "/api/reports", false, [](ListScene *s) {
      return openDialogs<ChatReportDialog>(&s->window).isEmpty() &&
             !s->server().requestsTo("POST", "/api/reports").isEmpty();
    });
    ListScene *scene = s.get();
    // rowAction was told there is no confirm, as this entry opens a form instead. Its counting and
    // answering are set here for that form.
    s->dialogs = countOf<ChatReportDialog>(&scene->window);
    s->answer = answerEach<ChatReportDialog>(&scene->window, [](ChatReportDialog *d) {
      d->detailsField()->setPlainText("Wrong pallets");
      confirm(d->submitButton());
    });
    return s;
  }
  // An unknown name gives no scene, so a caller has to check the result.
  return nullptr;
}

}  // namespace change_scenes
