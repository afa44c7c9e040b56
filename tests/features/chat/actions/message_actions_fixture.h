// What the message action tests share: the stand-in's conversation of own messages with edit
// deadlines behind a chat fixture, a recording share sheet, waiting for dialogs and tasks, and
// finding the thread's bubbles and the overlay.
#pragma once

#include "backend/sample_chats.h"
#include "backend/sample_message_actions.h"
#include "core/platform/vemtor_share_service.h"
#include "core/task_util.h"
#include "features/chat/actions/forward_chat_picker.h"
#include "features/chat/actions/message_action_overlay.h"
#include "features/chat/actions/message_info.h"
#include "features/chat/actions/message_operations.h"
#include "features/chat/actions/message_selection_toolbar.h"
#include "features/chat/common/chat_widgets.h"
#include "features/chat/composer/composer_reply_bar.h"
#include "features/chat/media/photo_album.h"
#include "features/chat/screen/chat_pane_bounds.h"
#include "features/chat/screen/chat_screen.h"
#include "features/chat/thread/message_bubble.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/app_localizations_scope.h"
#include "shared/message_bar.h"
#include "shared/reaction_picker.h"
#include "support/chat_fixture.h"
#include "theme/theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace actions = sample_message_actions;

namespace message_actions_fixture {

// Keeps each request in `shared` and answers Shared without suspending, so the code under test
// takes its success path and a test can read back what was handed over.
class RecordingSheet : public ShareSheet {
 public:
  QList<ShareRequest> shared;
  QCoro::Task<ShareResult> share(ShareRequest request) override {
    shared.append(request);
    co_return ShareResult::Shared;
  }
};

// A task left running while the test drives its dialog.
template <typename T>
struct Running {
  // Both results sit on the heap rather than inside this object, so their address does not depend
  // on where a Running lives. They are initialised before the constructor body starts the task,
  // which may finish at once.
  std::shared_ptr<test_detail::Outcome> outcome = std::make_shared<test_detail::Outcome>();
  std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
  explicit Running(QCoro::Task<T> task) { test_detail::drive(std::move(task), outcome, value); }
  // Waits up to ten seconds with the event loop running, and a timeout aborts the whole test
  // program. The first star opens the shared_ptr and the second the optional; the caller gets a
  // copy.
  T result() {
    if (!QTest::qWaitFor([&] { return outcome->done; }, 10000)) qFatal("the task did not finish");
    return **value;
  }
};

// The same for a task without a value. A timeout makes finish() return false instead of aborting,
// so the caller decides what it means.
struct RunningVoid {
  std::shared_ptr<test_detail::Outcome> outcome = std::make_shared<test_detail::Outcome>();
  explicit RunningVoid(QCoro::Task<> task) { test_detail::driveVoid(std::move(task), outcome); }
  bool finish() {
    return QTest::qWaitFor([&] { return outcome->done; }, 10000);
  }
};

// Polls the whole tree under `root` for a visible Dialog, so one that is hidden but not yet
// deleted is passed over. If several are visible, the last in findChildren order wins; on timeout
// the result is null.
template <typename Dialog>
inline Dialog *shown(QWidget *root) {
  Dialog *dialog = nullptr;
  (void)QTest::qWaitFor([&] {
    for (Dialog *d : root->findChildren<Dialog *>())
      if (d->isVisible()) dialog = d;
    return dialog != nullptr;
  });
  return dialog;
}

// The setup order matters: the sample routes are installed before the first request, and the
// localizations scope and state are on `root` before a test builds widgets under it. Messages are
// loaded here too, so find() works without a chat screen.
struct Fixture {
  Fixture() {
    // This setting is static, so it stays in force after the fixture is gone.
    MessageActionOverlay::setAnimationDuration(0);
    installSampleChats(chats.server, false, false, false, true);
    awaitTask(chats.state->chats().refreshChats());
    // Owned by `root` through its parent; a test that changes the language finds it there by type.
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1200, 800);
    root.show();
    VemtorShareService::setSheet(&sheet);
    awaitTask(chats.state->chats().loadInitialChatMessages(actions::kChatId));
  }
  ~Fixture() { VemtorShareService::setSheet(nullptr); }

  // Searches every listed room and returns a copy. A copy does not follow later changes, so a test
  // waiting for an edit has to call this again on each try.
  std::optional<ChatMessage> find(qint64 id) const {
    for (const ChatRoom &room : chats.state->chats().list())
      for (const ChatMessage &m : room.messages)
        if (m.id == id) return m;
    return std::nullopt;
  }
  // For ids the test relies on: a missing one stops the program, since the checks after it would
  // mean nothing.
  ChatMessage message(qint64 id) const {
    const std::optional<ChatMessage> m = find(id);
    if (!m) qFatal("sample message %lld is not loaded", id);
    return *m;
  }
  // The last message bar's text over the root, or empty.
  QString bar() const {
    const MessageBar *b = MessageBar::current(const_cast<QWidget *>(&root));
    return b ? b->text() : QString();
  }
  // Reads the recorded POSTs to the target's forward route, one source id per request, in the
  // order chats.to() lists them. For target 42 the path is /chats/42/messages/forward; with no
  // such request the list is empty.
  QList<qint64> forwardedSources(qint64 target) const {
    QList<qint64> ids;
    for (const StandinRequest &r : chats.to("POST", QStringLiteral("/chats/%1/messages/forward").arg(target)))
      ids.append(r.json().value(QStringLiteral("source_message_id")).toInteger());
    return ids;
  }
  // Runs the forward, choosing `targets` in the picker (after typing `search`, when given).
  bool forward(const QList<ChatMessage> &messages, const QList<qint64> &targets, const QString &search = {}) {
    // The task is started first and left running, because the picker it opens has to be operated
    // before there is a result. False means either that the picker never appeared or that the
    // forward itself returned false.
    Running<bool> running(forwardChatMessages(&root, messages));
    ForwardChatPicker *picker = shown<ForwardChatPicker>(&root);
    if (!picker) return false;
    for (qint64 id : targets) picker->toggle(id);
    if (!search.isEmpty()) picker->searchField()->setText(search);
    picker->sendButton()->click();
    return running.result();
  }

  // Members are destroyed in reverse order: the window and its child widgets go before the chat
  // state they use, and the sheet goes only after ~Fixture has unregistered it.
  ChatFixture chats;
  QWidget root;
  RecordingSheet sheet;
};

// Opens the overlay without a chat screen, using a made-up 260 by 60 bubble: at x 700 for an own
// message, at x 300 for another's. The result is null when open() refuses the message.
inline MessageActionOverlay *openOverlay(Fixture &f, const ChatMessage &message, bool mine, MessageActions actions,
                                         std::optional<QRect> pane = std::nullopt) {
  MessageActionOverlay::Options options;
  options.look = MessagePreviewLook{.message = message, .isMine = mine};
  options.bubbleRect = QRect(mine ? 700 : 300, 360, 260, 60);
  options.paneRect = pane;
  return MessageActionOverlay::open(&f.root, options, std::move(actions));
}

// Gives the texts in tile order, so comparing the whole list checks order and absence as well as
// presence.
inline QStringList labels(const MessageActionPanel *panel) {
  QStringList out;
  for (const MessageActionTile *tile : panel->tiles()) out.append(tile->text());
  return out;
}

// Changes the whole application, not one fixture, so the theme lasts until the next call.
inline void applyTheme(bool dark) {
  const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
  applyThemeToApplication(theme, DesktopPreferenceTextScaler());
}

// The thread's bubble of message `id`, its index and rectangle in the viewport.
struct ThreadBubble {
  // Null when the message has no bubble in the thread. at() dereferences it, so check it first.
  MessageBubble *bubble = nullptr;
  QRect rect;
  // partRect() is relative to the bubble, so the item's corner is added: a corner at (40, 200) and
  // a part centred at (10, 15) give the viewport point (50, 215).
  QPoint at(const QString &part) const { return rect.topLeft() + bubble->partRect(part).center(); }
};
// The cast skips thread items that are not message bubbles. The result is a snapshot: look it up
// again after the thread changes or scrolls.
inline ThreadBubble threadBubble(Messages *thread, qint64 id) {
  for (int i = 0; i < thread->itemCount(); ++i)
    if (auto *bubble = dynamic_cast<MessageBubble *>(thread->item(i)); bubble && bubble->message().id == id)
      return {bubble, thread->itemRect(i)};
  return {};
}

// The chat screen over the window with the conversation of own messages open and drawn.
inline ChatScreen *openChatScreen(Fixture &f) {
  auto *screen = new ChatScreen({}, false, &f.root);
  screen->resize(f.root.size());
  screen->show();
  f.chats.state->chats().selectChat(actions::kChatId);
  // A timeout only warns, so callers check for the bubble themselves.
  if (!QTest::qWaitFor([&] { return threadBubble(screen->thread(), actions::kReadWithTimes).bubble != nullptr; }))
    qWarning("The conversation of own messages did not show");
  return screen;
}

// Holds the button 100 ms past the long-press threshold with the event loop running, and releases
// at the same point so that it does not count as a drag.
inline void longPress(Messages *thread, QPoint at) {
  QTest::mousePress(thread->viewport(), Qt::LeftButton, {}, at);
  QTest::qWait(photo_album::kLongPressMs + 100);
  QTest::mouseRelease(thread->viewport(), Qt::LeftButton, {}, at);
}

// The overlay over the window, or null.
inline MessageActionOverlay *openedOverlay(QWidget *root) {
  // Unlike shown(), this accepts a hidden overlay. A test must wait until the previous overlay is
  // destroyed, or it would get that one back.
  MessageActionOverlay *found = nullptr;
  (void)QTest::qWaitFor([&] { return (found = root->findChild<MessageActionOverlay *>()) != nullptr; }, 2000);
  return found;
}

// False for a null preview and for one showing another kind of item, as well as for a bubble not
// in preview mode.
inline bool drawnByTheBubble(const MessageContextPreview *preview) {
  const auto *bubble = preview ? dynamic_cast<const MessageBubble *>(preview->item()) : nullptr;
  return bubble && bubble->options().previewOnly;
}

}  // namespace message_actions_fixture
