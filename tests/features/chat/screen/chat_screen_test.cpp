// test-label: chat-screen
// The chat screen against the stand-in's sample account: Escape, the embedded pane's back arrow
// and close, the marks (reply, pin, stars, notes, selection) across conversation switches and
// deletes, copying, the filter chips' archived switch, and a look at the 430-wide pane.
#include "features/chat/screen/chat_screen.h"
#include "backend/sample_chats.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/actions/chat_note_dialog.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/common/chat_widgets.h"
#include "features/chat/composer/composer_reply_bar.h"
#include "features/chat/composer/message_composer.h"
#include "features/chat/media/photo_album_gallery.h"
#include "features/chat/screen/chat_empty_state.h"
#include "features/chat/screen/chat_pane_bounds.h"
#include "features/chat/thread/message_thread.h"
#include "l10n/app_localizations_scope.h"
#include "shared/app_file_viewer.h"
#include "shared/message_bar.h"
#include "shared/page_stack.h"
#include "shared/posting/post_dialog_frame.h"
#include "shared/posting/post_dialogs.h"
#include "support/chat_fixture.h"
#include "theme/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// Counts the Escape presses that reach it, i.e. that nothing before it consumed.
class EscapeRecorder : public QWidget {
 public:
  int escapes = 0;

 protected:
  // The base handler is not called, so the event stays accepted and does not travel on to the
  // parent, the chat screen. One press is therefore counted once and cannot come back to the
  // screen by way of its child.
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Escape) ++escapes;
  }
};

// Builds a signed-in chat state, a root window that carries the localization scope and the app
// state, and on request one ChatScreen inside it. A test makes the fixture first, then sets its
// dialog hooks, then calls make() and open(). Hooks set before the fixture would be wiped by its
// constructor.
struct ScreenFixture {
  ScreenFixture() {
    // The hooks sit behind a static accessor and outlive any one screen. They are cleared here and
    // again in the destructor, so an answer set by one test cannot serve the next.
    ChatScreen::messageDialogs() = {};
    // The screen's samples: an advertisement chat, a draft, role labels, two archived chats.
    installSampleChats(chats.server, true);
    // The chat list is loaded before a screen exists, so a screen from make() starts with its rows
    // and count already available.
    awaitTask(chats.state->chats().refreshChats());
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1200, 800);
  }
  ~ScreenFixture() { ChatScreen::messageDialogs() = {}; }

  // The root owns the new screen, and `screen` is a plain pointer to it. The root is shown here
  // because isVisible() is false for any child of a hidden window, and many checks depend on it.
  // Embedded gives a 430 by 800 pane; standalone takes the root's 1200 by 800.
  ChatScreen *make(bool embedded = false, std::function<void()> onClose = {}) {
    screen = new ChatScreen(std::move(onClose), embedded, &root);
    screen->resize(embedded ? QSize(430, 800) : root.size());
    root.show();
    return screen;
  }
  // Opens the chat and waits for its first page of messages.
  void open(qint64 id) {
    // Selecting a chat changes the state first and the widgets when the announcements are
    // delivered. Delivering them here lets callers check the screen straight after open().
    chats.state->chats().selectChat(id);
    deliverStateAnnouncements();
    QTest::qWaitFor([&] { return !chats.state->chats().isLoadingInitialChatMessages(id); }, 5000);
  }
  // A negative index counts from the end: with 20 messages, -1 becomes 20 - 1 = 19, the newest.
  // The result is a copy, so it keeps the id and body it had at the call even if the room's
  // message is edited, deleted or followed by others.
  ChatMessage messageOf(qint64 chatId, int index) const {
    const ChatRoom *room = chats.room(chatId);
    return room->messages.at(index < 0 ? room->messages.size() + index : index);
  }
  // Delivers the announcements after the key, so a conversation closed by Escape is already gone
  // from the screen when the caller checks.
  void escape(QWidget *target) {
    QTest::keyClick(target, Qt::Key_Escape);
    deliverStateAnnouncements();
  }
  // Opens the long conversation with Elira Hoxha and scrolls 400 px up from its newest message.
  void openScrolledUp(ChatScreen *screen) {
    open(41);
    // The thread needs more than 400 px of scroll range before an offset of 400 can be a real
    // position inside it, and that range exists only once the messages are laid out.
    QTest::qWaitFor([&] { return screen->thread()->maxScrollOffset() > 400; }, 5000);
    screen->thread()->setScrollOffset(400);
  }

  // Declared before `root` so that it is destroyed after it: the screen and its children go while
  // the chat state they use is still alive.
  ChatFixture chats;
  QWidget root;
  ChatScreen *screen = nullptr;
};

// Runs the note dialog of `message`, types `text` and presses Save (or Cancel).
void writeNote(ChatScreen *screen, const ChatMessage &message, const QString &text, bool save = true) {
  // The task is started and left pending, because it finishes only when the dialog is answered
  // further down. The shared outcome reports when that has happened.
  auto outcome = std::make_shared<test_detail::Outcome>();
  test_detail::driveVoid(screen->addMessageNote(message), outcome);
  ChatNoteDialog *dialog = nullptr;
  QVERIFY(QTest::qWaitFor([&] { return (dialog = screen->findChild<ChatNoteDialog *>()) && dialog->isVisible(); }));
  // The dialog must open with the stored note. For a message without one, value() gives an empty
  // string, so the field must be empty too.
  QCOMPARE(dialog->field()->toPlainText(), screen->messageNotes().value(message.id));
  dialog->field()->setPlainText(text);
  (save ? dialog->saveButton() : dialog->cancelButton())->click();
  // The click only answers the dialog. Waiting for the task to end means messageNotes() is settled
  // when the caller reads it.
  QTRY_VERIFY(outcome->done);
}

// A ready answer for the chooseDelete hook: it opens no dialog and picks the same choice whatever
// messages it is given.
QCoro::Task<std::optional<ChatScreen::DeleteChoice>> forEveryone(QWidget *, QList<ChatMessage>) {
  co_return ChatScreen::DeleteChoice::ForEveryone;
}

}  // namespace

// Apart from the data slot, the tests build their own ScreenFixture, so open chats, marks and
// recorded requests do not carry over. The clipboard and the application's theme do outlast a
// fixture, which is why the tests that rely on them set them first.
class ChatScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void standaloneShowsListAndConversation();
  void escapeClosesSearchThenConversation();
  void escapeLeavesDialogsAndMenusTheirOwn();
  void escapeGoesToTheTopmostLayer_data();
  void escapeGoesToTheTopmostLayer();
  void embeddedBackArrowEscapeAndClose();
  void replyAndPinStayWithTheirConversation();
  void anOwnSendShowsTheNewestAndReplyOrEditFocusTheField();
  void aDraftSurvivesASwitchAwayAndBack();
  void reopeningLandsAtTheNewest();
  void notesSaveRemoveAndCancel();
  void deletesForEveryoneDropOrKeepMarks();
  void selectionSurvivesSwitchAndFindsNothing();
  void copiesSelectionInMessageOrder();
  void filterChipsSwitchArchivedOnly();
  void paneBoundsOfTheConversationColumn();
  void embeddedPaneScreenshot();
};

void ChatScreenTest::standaloneShowsListAndConversation() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  QCOMPARE(screen->listColumn()->width(), 380);
  QCOMPARE(screen->countLabel()->text(), QStringLiteral("4 private conversations"));
  QVERIFY(screen->emptyState()->isVisible());
  QVERIFY(!screen->conversationColumn()->isVisible());

  // A click in the list opens the conversation and marks it read, once.
  ConversationList *list = screen->conversationList();
  const QRect row = list->rowRect(44);
  // An empty rectangle would mean the row is not laid out, and the click at its centre would then
  // hit nothing useful.
  QVERIFY(!row.isEmpty());
  // The count is compared with this baseline rather than with zero, so the check holds whatever
  // requests came before the click.
  const int readsBefore = int(f.chats.to("POST", "/chats/44/read").size());
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, row.center());
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(44));
  QTRY_COMPARE(f.chats.to("POST", "/chats/44/read").size(), readsBefore + 1);
  QTRY_VERIFY(screen->conversationColumn()->isVisible());
  // The QTRY check above passes the moment the count is reached and would not notice a second
  // request. The pause gives a duplicate time to arrive before the count is compared again.
  QTest::qWait(100);
  QCOMPARE(f.chats.to("POST", "/chats/44/read").size(), readsBefore + 1);
  QCOMPARE(screen->headerTitle(), QStringLiteral("Dardania Trans Sh.p.k. - Teuta Berisha"));
  QCOMPARE(screen->headerSubtitle(), QStringLiteral("Ferizaj to Wien - Sales manager"));
  QCOMPARE(screen->contextStrip()->contextText(), QStringLiteral("Ferizaj to Wien"));
  QCOMPARE(screen->contextStrip()->secondLine(), QStringLiteral("Teuta Berisha started this conversation"));
  // The initials come from the company, Dardania Trans, and not from the person, Teuta Berisha,
  // which would give TB.
  QCOMPARE(screen->findChild<ChatParticipantAvatar *>()->initialsText(), QStringLiteral("DT"));

  // "New chat" opens nothing; it only says where conversations start.
  auto *newChat = screen->findChild<QToolButton *>(QStringLiteral("newChat"));
  QCOMPARE(newChat->toolTip(), QStringLiteral("New chat"));
  newChat->click();
  QCOMPARE(MessageBar::current(screen)->text(), QStringLiteral("Start from a load or vehicle contact."));
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(44));
}

void ChatScreenTest::escapeClosesSearchThenConversation() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  // As a child of the screen, the recorder stands for a focused widget inside it. Its count shows
  // whether the chat took the key before the widget could.
  auto *recorder = new EscapeRecorder;
  recorder->setParent(screen);
  f.open(41);
  screen->findChild<QToolButton *>(QStringLiteral("conversationSearch"))->click();
  QVERIFY(screen->messageSearchOpen());
  QLineEdit *search = screen->findChild<QLineEdit *>(QStringLiteral("desktop-conversation-message-search"));
  QVERIFY(search->isVisible());
  QTest::keyClicks(search, QStringLiteral("CMR"));
  // Counts afresh from the room at each call. Messages without a body are skipped, as the optional
  // must be tested before it is read.
  const auto mentionsCmr = [&] {
    return std::count_if(f.chats.room(41)->messages.cbegin(), f.chats.room(41)->messages.cend(),
                         [](const ChatMessage &m) { return m.body && m.body->contains(QStringLiteral("CMR")); });
  };
  // Without this, a search that matched nothing would also pass the next comparison, as 0 against
  // 0.
  QVERIFY(mentionsCmr() > 0);
  QCOMPARE(screen->thread()->shownMessageCount(), mentionsCmr());

  // A held key's repeats do nothing.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  // keyClick sends ordinary presses, so the repeat is built by hand with its auto-repeat argument
  // set to true. sendEvent returns after delivery, so the search can be checked at once.
  QApplication::sendEvent(search, &repeat);
  QVERIFY(screen->messageSearchOpen());

  // The first press takes the search alone: its text is cleared and the thread shows the whole
  // conversation again, while chat 41 stays active.
  f.escape(search);
  QVERIFY(!screen->messageSearchOpen());
  QCOMPARE(screen->messageSearchText(), QString());
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(41));
  QCOMPARE(screen->thread()->shownMessageCount(), f.chats.room(41)->messages.size());

  f.escape(recorder);
  QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);
  // Still 0, although the key was sent to the recorder itself: the screen used that press to close
  // the conversation.
  QCOMPARE(recorder->escapes, 0);
  QVERIFY(screen->emptyState()->isVisible());

  // Nothing left to dismiss: the key goes on to its receiver.
  f.escape(recorder);
  QCOMPARE(recorder->escapes, 1);
  // The same dismissal, called directly, reports false when neither a search nor a conversation is
  // left to close.
  QVERIFY(!screen->dismissDesktopChatLayer());
}

void ChatScreenTest::escapeLeavesDialogsAndMenusTheirOwn() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  f.open(41);
  // The open search is the bait: it is what the chat would close first if it took the dialog's
  // Escape for itself.
  screen->toggleMessageSearch();
  auto *dialog = new QDialog(screen);
  dialog->open();
  QTRY_VERIFY(QApplication::activeModalWidget() == dialog);
  f.escape(dialog);
  QVERIFY(!dialog->isVisible());
  QVERIFY(screen->messageSearchOpen());
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(41));
  // With the dialog gone, Escape is the chat's again.
  f.escape(screen->messageSearchField());
  QVERIFY(!screen->messageSearchOpen());
}

void ChatScreenTest::escapeGoesToTheTopmostLayer_data() {
  // Qt runs the test function once per row, with a new fixture each time, so a failure names the
  // layer it belongs to.
  QTest::addColumn<QString>("layer");
  QTest::newRow("file viewer") << QStringLiteral("viewer");
  QTest::newRow("album gallery") << QStringLiteral("gallery");
  QTest::newRow("posting dialog") << QStringLiteral("posting");
}

void ChatScreenTest::escapeGoesToTheTopmostLayer() {
  QFETCH(QString, layer);
  ScreenFixture f;
  ChatScreen *screen = f.make();
  f.open(41);
  screen->toggleMessageSearch();
  QWidget *top = nullptr;
  if (layer == QLatin1String("viewer")) {
    AppFileViewerItem item;
    item.name = QStringLiteral("cmr.pdf");
    // The bytes are supplied in place, so the viewer gets its content without asking the server.
    item.loadBytes = []() -> QCoro::Task<QByteArray> { co_return QByteArray("%PDF-1.4"); };
    // Started without waiting: the test has to go on and press Escape while the viewer is still
    // open.
    runDetached(showAppFileViewer(screen, {item}, QStringLiteral("CMR"), {}, 0), QStringLiteral("open the viewer"));
  } else if (layer == QLatin1String("gallery")) {
    openPhotoAlbumGallery(screen, f.chats.api.get(), {f.messageOf(41, -1)}, f.messageOf(41, -1).id, {}, {});
  } else {
    runDetached(showPostLoadDialog(screen), QStringLiteral("open the posting dialog"));
  }
  // The lambda runs again at each poll until a layer appears. The viewer and the gallery are
  // looked for as the top of the page stack, the posting dialog as a visible frame anywhere under
  // the root.
  QTRY_VERIFY([&] {
    if (PageStack *stack = PageStack::find(screen); stack && stack->top()) top = stack->top();
    if (auto *frame = f.root.findChild<PostDialogFrame *>(); frame && frame->isVisible()) top = frame;
    return top != nullptr;
  }());
  // A layer may be hidden or deleted when it closes. The guarded pointer turns null on deletion,
  // so the check below covers both without touching a dead widget.
  QPointer<QWidget> shown = top;
  f.escape(top);
  // Only the layer went: the search and the conversation under it stay.
  QTRY_VERIFY(!shown || !shown->isVisible());
  QVERIFY(screen->messageSearchOpen());
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(41));
  // A second Escape reaches the chat again, which shows that the closed layer left nothing behind
  // to swallow the key.
  f.escape(screen->messageSearchField());
  QVERIFY(!screen->messageSearchOpen());
}

void ChatScreenTest::embeddedBackArrowEscapeAndClose() {
  ScreenFixture f;
  int closes = 0;
  ChatScreen *screen = f.make(true, [&] { ++closes; });
  QVERIFY(screen->listColumn()->isVisible());
  // An embedded screen has no empty state at all: the accessor gives null. With no conversation
  // open, the list fills that place.
  QVERIFY(!screen->emptyState());
  f.open(42);
  QTRY_VERIFY(screen->conversationColumn()->isVisible());
  // The embedded pane shows one column at a time, so opening a chat hides the list and leaving it
  // brings the list back.
  QVERIFY(!screen->listColumn()->isVisible());

  auto *back = screen->findChild<QToolButton *>(QStringLiteral("backToChats"));
  QCOMPARE(back->toolTip(), QStringLiteral("Back to chats"));
  back->click();
  deliverStateAnnouncements();
  QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);
  QVERIFY(screen->listColumn()->isVisible());

  f.open(42);
  // Escape must do the same as the back arrow above: clear the active chat and return to the list.
  f.escape(screen->conversationColumn());
  QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);
  QVERIFY(screen->listColumn()->isVisible());

  // The pane's close hides the pane (the board's business) and leaves the conversation open.
  f.open(42);
  screen->findChild<QToolButton *>(QStringLiteral("conversationClosePane"))->click();
  QCOMPARE(closes, 1);
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(42));
  // Leaving the conversation brings back the list, whose own close button must run the same
  // callback, taking the count from 1 to 2.
  f.chats.state->chats().clearActiveChat();
  deliverStateAnnouncements();
  screen->findChild<QToolButton *>(QStringLiteral("chatPaneClose"))->click();
  QCOMPARE(closes, 2);
}

void ChatScreenTest::replyAndPinStayWithTheirConversation() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  f.open(41);
  const ChatMessage message = f.messageOf(41, -1);
  screen->replyTo(message);
  screen->pinMessage(message);
  QCOMPARE(screen->composer()->replyText(),
           QStringLiteral("Elira Hoxha: Can you load on Wednesday morning in Prishtinë?"));
  QVERIFY(screen->pinnedBar()->isVisible());
  QCOMPARE(screen->pinnedBar()->previewText(), QStringLiteral("Can you load on Wednesday morning in Prishtinë?"));

  f.open(42);
  // Switching away drops both marks rather than hiding them: coming back to 41 below finds neither
  // the reply nor the pin.
  QVERIFY(!screen->replyTarget());
  QVERIFY(!screen->pinnedMessage());
  QVERIFY(!screen->pinnedBar()->isVisible());
  QCOMPARE(screen->composer()->replyText(), QString());
  f.open(41);
  QVERIFY(!screen->replyTarget());
  QVERIFY(!screen->pinnedMessage());

  // Unpinning and cancelling the reply are the bar's and the composer's own buttons.
  screen->replyTo(message);
  screen->pinMessage(message);
  screen->pinnedBar()->unpinButton()->click();
  QVERIFY(!screen->pinnedMessage());
  screen->findChild<QToolButton *>(QStringLiteral("composerCancelReply"))->click();
  QVERIFY(!screen->replyTarget());

  // The bars show their message as it is now: edited, then deleted for everyone.
  screen->replyTo(message);
  screen->pinMessage(message);
  // `message` is a copy and keeps the old text, so the new previews can only come from the room's
  // current message, not from what was passed to replyTo and pinMessage.
  awaitTask(f.chats.state->chats().editMessage(message.id, QStringLiteral("Can you load on Thursday?")));
  QCOMPARE(screen->pinnedBar()->previewText(), QStringLiteral("Can you load on Thursday?"));
  QCOMPARE(screen->composer()->replyBar()->previewText(), QStringLiteral("Can you load on Thursday?"));
  awaitTask(f.chats.state->chats().deleteMessageForEveryone(message.id));
  // The deleted message is still the last entry in the room, so index -1 finds it and gives the
  // expected preview. The next check rules out that both sides simply kept the edited text.
  QCOMPARE(screen->pinnedBar()->previewText(), chat_display::messagePreview(f.messageOf(41, -1)));
  QVERIFY(screen->pinnedBar()->previewText() != QStringLiteral("Can you load on Thursday?"));
  QCOMPARE(screen->composer()->replyBar()->previewText(), screen->pinnedBar()->previewText());
}

void ChatScreenTest::anOwnSendShowsTheNewestAndReplyOrEditFocusTheField() {
  ScreenFixture f;
  // The hook answers with no text, as a cancelled edit would. The edit below then ends without
  // changing the message, and the focus must return to the field even so.
  ChatScreen::messageDialogs().editText = [](QWidget *, ChatMessage) -> QCoro::Task<std::optional<QString>> {
    co_return std::nullopt;
  };
  ChatScreen *screen = f.make();
  f.openScrolledUp(screen);
  Messages *thread = screen->thread();
  QPlainTextEdit *field = screen->composer()->field();
  QCOMPARE(thread->scrollOffset(), 400);

  // Scrolled up, an own send brings the thread to the newest message, the one just sent.
  field->setPlainText(QStringLiteral("Loading now"));
  screen->composer()->sendButton()->click();
  QTRY_COMPARE(f.messageOf(41, -1).body, std::optional<QString>(QStringLiteral("Loading now")));
  QTRY_COMPARE(thread->scrollOffset(), 0);
  // The sent message appears in the room before it has a positive id. Waiting for that id and
  // checking the offset again shows that the change of id does not move the thread away from the
  // newest message.
  QTRY_VERIFY(f.messageOf(41, -1).id > 0);
  QCOMPARE(thread->scrollOffset(), 0);

  // Reply and Edit leave the focus in the field, so the next keys are typed there.
  thread->setFocus();
  screen->replyTo(f.messageOf(41, -2));
  // The focus was moved to the thread just before, so this cannot pass on focus left from typing.
  // The root's own focusWidget() is read because it works even when the window is not the active
  // one.
  QTRY_COMPARE(f.root.focusWidget(), field);
  thread->setFocus();
  auto outcome = std::make_shared<test_detail::Outcome>();
  test_detail::driveVoid(screen->editMessage(f.messageOf(41, -1)), outcome);
  QTRY_VERIFY(outcome->done);
  QTRY_COMPARE(f.root.focusWidget(), field);
}

void ChatScreenTest::aDraftSurvivesASwitchAwayAndBack() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  QPlainTextEdit *field = screen->composer()->field();
  // The empty field in chat 42 shows that the draft belongs to chat 41 and does not follow the
  // user into the other conversation.
  const auto switchAwayAndBack = [&] {
    f.open(42);
    QCOMPARE(field->toPlainText(), QString());
    f.open(41);
  };
  f.open(41);
  // Switched away at once, before the draft's pause ran out.
  QTest::keyClicks(field, QStringLiteral("Half a sentence"));
  switchAwayAndBack();
  QCOMPARE(field->toPlainText(), QStringLiteral("Half a sentence"));
  // The 15 typed characters lead to one save, not one per key, and it goes to chat 41 even though
  // the user had switched away before the pause ended.
  QTRY_COMPARE(f.chats.to("PUT", "/chats/41/draft").size(), 1);
  // Saved on the server first, then switched: the room's copy follows the save.
  QTest::keyClicks(field, QStringLiteral(", and more"));
  // Waiting for the second save before switching is what sets this case apart from the first. The
  // new keys must also land after the restored text, giving \"Half a sentence, and more\".
  QTRY_COMPARE(f.chats.to("PUT", "/chats/41/draft").size(), 2);
  switchAwayAndBack();
  QCOMPARE(field->toPlainText(), QStringLiteral("Half a sentence, and more"));
}

void ChatScreenTest::reopeningLandsAtTheNewest() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  f.openScrolledUp(screen);
  QCOMPARE(screen->thread()->scrollOffset(), 400);
  f.escape(screen);
  QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);
  f.open(41);
  // The offset is measured up from the newest message, so 0 is the bottom. The 400 from before the
  // conversation was closed must not come back.
  QCOMPARE(screen->thread()->scrollOffset(), 0);
}

void ChatScreenTest::notesSaveRemoveAndCancel() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  f.open(41);
  const ChatMessage message = f.messageOf(41, -1);
  writeNote(screen, message, QStringLiteral("  Call the driver first  "));
  // Saving trims the text: the two spaces at either end are gone from the stored note.
  QCOMPARE(screen->messageNotes().value(message.id), QStringLiteral("Call the driver first"));
  writeNote(screen, message, QStringLiteral("Something else"), false);
  QCOMPARE(screen->messageNotes().value(message.id), QStringLiteral("Call the driver first"));
  writeNote(screen, message, QStringLiteral(" \n  "));
  // A note of nothing but white space trims to empty and removes the entry. contains() is needed
  // here, since value() would return an empty string for a stored empty note as well.
  QVERIFY(!screen->messageNotes().contains(message.id));
}

void ChatScreenTest::deletesForEveryoneDropOrKeepMarks() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  f.open(41);
  const ChatMessage one = f.messageOf(41, -1);
  const ChatMessage two = f.messageOf(41, -2);
  // Until the message actions' dialogs exist, a delete asks nobody and does nothing.
  awaitTask(screen->deleteMessage(one));
  QVERIFY(f.chats.to("DELETE", QStringLiteral("/messages/%1/everyone").arg(one.id)).isEmpty());

  ChatScreen::messageDialogs().chooseDelete = forEveryone;
  // Both messages get a star and a note, so the two ways of deleting start from the same marks and
  // differ only in what they leave.
  for (const ChatMessage &m : {one, two}) {
    screen->toggleStar(m);
    writeNote(screen, m, QStringLiteral("note %1").arg(m.id));
  }
  screen->replyTo(one);
  awaitTask(screen->deleteMessage(one));
  QCOMPARE(f.chats.to("DELETE", QStringLiteral("/messages/%1/everyone").arg(one.id)).size(), 1);
  // Deleting a single message for everyone clears its star, its note and the reply that pointed at
  // it.
  QVERIFY(!screen->starredMessageIds().contains(one.id));
  QVERIFY(!screen->messageNotes().contains(one.id));
  QVERIFY(!screen->replyTarget());

  // Through the selection toolbar, deleted for everyone keeps the star and the note.
  screen->toggleSelected(two);
  awaitTask(screen->deleteSelectedMessages());
  QCOMPARE(f.chats.to("DELETE", QStringLiteral("/messages/%1/everyone").arg(two.id)).size(), 1);
  QVERIFY(screen->selectedMessageIds().isEmpty());
  QVERIFY(screen->starredMessageIds().contains(two.id));
  QCOMPARE(screen->messageNotes().value(two.id), QStringLiteral("note %1").arg(two.id));
}

void ChatScreenTest::selectionSurvivesSwitchAndFindsNothing() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  // The hooks count their calls, so the test can tell that a dialog was not even asked for, rather
  // than asked and answered without effect.
  int chooserCalls = 0;
  int forwards = 0;
  ChatScreen::messageDialogs().chooseDelete =
      [&](QWidget *, QList<ChatMessage>) -> QCoro::Task<std::optional<ChatScreen::DeleteChoice>> {
    ++chooserCalls;
    co_return ChatScreen::DeleteChoice::ForMe;
  };
  ChatScreen::messageDialogs().forward = [&](QWidget *, QList<ChatMessage>) -> QCoro::Task<bool> {
    ++forwards;
    co_return true;
  };
  f.open(41);
  const ChatMessage message = f.messageOf(41, -1);
  screen->toggleSelected(message);
  QVERIFY(screen->selectionToolbar()->isVisible());
  QVERIFY(!screen->composer()->isVisible());
  QCOMPARE(screen->selectionToolbar()->countText(), QStringLiteral("1 selected"));

  f.open(42);
  QVERIFY(screen->selectionToolbar()->isVisible());
  QCOMPARE(screen->selectionToolbar()->countText(), QStringLiteral("1 selected"));
  // The selected message belongs to 41 while 42 is open, so neither action finds a message to work
  // on. Both stop before their dialog and leave the selection of one in place.
  awaitTask(screen->deleteSelectedMessages());
  awaitTask(screen->forwardSelectedMessages());
  QCOMPARE(chooserCalls, 0);
  QCOMPARE(forwards, 0);
  QCOMPARE(screen->selectedMessageIds().size(), 1);

  // Copy finds nothing: the user's clipboard stays and nothing claims a copy.
  QGuiApplication::clipboard()->setText(QStringLiteral("invoice 2026-118"));
  screen->copySelectedMessages();
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("invoice 2026-118"));
  QVERIFY(!MessageBar::current(screen));
  // Unlike delete and forward above, copy ends the selection even when it finds nothing, and the
  // composer takes the toolbar's place again.
  QVERIFY(screen->selectedMessageIds().isEmpty());
  QVERIFY(screen->composer()->isVisible());

  f.open(41);
  screen->toggleSelected(message);
  f.open(42);
  // Starring from the wrong conversation behaves like copy: no star is set, but the selection is
  // cleared.
  screen->starSelectedMessages();
  QVERIFY(screen->starredMessageIds().isEmpty());
  QVERIFY(screen->selectedMessageIds().isEmpty());
}

void ChatScreenTest::copiesSelectionInMessageOrder() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  f.open(42);
  const ChatMessage first = f.messageOf(42, 0);
  const ChatMessage last = f.messageOf(42, -1);
  // Selected newest first on purpose: the clipboard must still have the older message on the first
  // line, so click order plays no part.
  screen->toggleSelected(last);
  screen->toggleSelected(first);
  screen->copySelectedMessages();
  QCOMPARE(QGuiApplication::clipboard()->text(),
           chat_display::messagePreview(first) + QLatin1Char('\n') + chat_display::messagePreview(last));
  QCOMPARE(MessageBar::current(screen)->text(), QStringLiteral("Message copied."));
  QVERIFY(screen->selectedMessageIds().isEmpty());
}

void ChatScreenTest::filterChipsSwitchArchivedOnly() {
  ScreenFixture f;
  ChatScreen *screen = f.make();
  f.open(41);
  // Counts the list requests that asked for archived chats, so the test can tell a filter applied
  // to loaded chats from one that goes to the server.
  const auto archivedLists = [&] {
    int n = 0;
    for (const StandinRequest &r : f.chats.to("GET", "/chats"))
      if (r.query.queryItemValue("archived") == QLatin1String("1")) ++n;
    return n;
  };
  const int before = archivedLists();

  screen->selectChatFilter(QStringLiteral("unread"));
  // An ordinary filter narrows the list and leaves the open conversation alone, even though 41 is
  // not among the unread chats.
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(41));
  QList<qint64> ids;
  for (const ChatRoom &chat : screen->filteredChats()) ids.append(chat.id);
  QCOMPARE(ids, (QList<qint64>{44}));  // 41 was read when it opened; 44 is marked unread
  screen->selectChatFilter(QStringLiteral("ads"));
  QCOMPARE(screen->filteredChats().size(), 1);
  QCOMPARE(screen->countLabel()->text(), QStringLiteral("1 private conversation"));

  screen->selectChatFilter(QStringLiteral("archived"));
  // Archived is a different list, not a narrower one: the open conversation is closed and one new
  // request fetches the two archived samples.
  QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);
  QTRY_COMPARE(archivedLists(), before + 1);
  QTRY_COMPARE(screen->filteredChats().size(), 2);
  QCOMPARE(screen->chatFilter(), QStringLiteral("archived"));
}

void ChatScreenTest::paneBoundsOfTheConversationColumn() {
  ScreenFixture f;
  ChatScreen *screen = f.make(true);
  QCOMPARE(ChatPaneBoundsScope::globalRectOf(screen->thread()), std::nullopt);  // hidden behind the list
  // The list is visible but lies outside the conversation column, so it has no pane bounds. The
  // thread above has none for another reason.
  QCOMPARE(ChatPaneBoundsScope::globalRectOf(screen->conversationList()), std::nullopt);
  f.open(41);
  QTRY_VERIFY(screen->thread()->isVisible());
  const std::optional<QRect> rect = ChatPaneBoundsScope::globalRectOf(screen->thread());
  QVERIFY(rect);
  QWidget *column = screen->conversationColumn()->column();
  // From inside the thread, the rectangle found is that of the whole column, with its origin
  // measured from the window's top left corner.
  QCOMPARE(*rect, QRect(column->mapTo(screen->window(), QPoint()), column->size()));
  QVERIFY(rect->width() <= 430);
}

void ChatScreenTest::embeddedPaneScreenshot() {
  // The root's theme, applied as the root applies it; the second look follows a live switch to
  // dark and German.
  const auto applyTheme = [](bool dark) {
    const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
    applyThemeToApplication(theme, DesktopPreferenceTextScaler());
  };
  // Applied before the fixture, so the screen is built under the light theme and the later change
  // to dark is a true live switch.
  applyTheme(false);
  {
    ScreenFixture f;
    ChatScreen *screen = f.make(true, [] {});
    f.open(45);
    screen->toggleMessageSearch();
    // Search, pin and reply are set together, so the narrow picture shows the search, both bars
    // and the thread competing for 430 px.
    screen->pinMessage(f.messageOf(45, 1));
    screen->replyTo(f.messageOf(45, -1));
    QTRY_VERIFY(screen->conversationColumn()->isVisible());
    QCOMPARE(screen->width(), 430);
    // The picture is for looking at and is not compared with another one; the check fails only if
    // it cannot be written.
    QVERIFY(screen->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-chat-pane-430.png"))));
    // The ink of the message search's icon: its most opaque pixel.
    const auto searchIconInk = [&] {
      const QImage image = screen->messageSearchField()->actions().first()->icon().pixmap(18).toImage();
      // Starts fully transparent, so the first pixel with any ink replaces it. The strict
      // comparison then keeps the first of the most opaque pixels, passing over the blended edges
      // of the icon.
      QRgb ink = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (qAlpha(image.pixel(x, y)) > qAlpha(ink)) ink = image.pixel(x, y);
      // Going through QColor drops the alpha, so light and dark are compared by colour and not by
      // opacity.
      return QColor(ink).rgb();
    };
    const QRgb lightInk = searchIconInk();

    applyTheme(true);
    // An icon tinted once when it was built would still have the light colour here.
    QVERIFY(searchIconInk() != lightInk);
    f.root.findChild<AppLocalizationsScope *>()->setLocale(QLocale(QLocale::German));
    QEvent languageChange(QEvent::LanguageChange);
    // Sent straight to the screen and handled before the call returns, so the German tooltip can
    // be read on the next line.
    QApplication::sendEvent(screen, &languageChange);
    QCOMPARE(screen->findChild<QToolButton *>(QStringLiteral("backToChats"))->toolTip(),
             QStringLiteral("Zurück zu den Chats"));
    QVERIFY(screen->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-chat-pane-430-dark.png"))));
    f.chats.state->chats().clearActiveChat();
    deliverStateAnnouncements();
    QVERIFY(screen->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-chat-pane-430-list.png"))));
  }
  {
    // Set back to light before the second fixture. The braces have already destroyed the first
    // one, so its screen takes no part in this switch.
    applyTheme(false);
    ScreenFixture f;
    ChatScreen *screen = f.make();
    f.open(41);
    QVERIFY(screen->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-chat-screen.png"))));
  }
  // The style sheet belongs to the application, not to the fixtures, so it has to be removed
  // separately.
  qApp->setStyleSheet(QString());
}

QTEST_MAIN(ChatScreenTest)
#include "chat_screen_test.moc"
