// test-label: message-actions
// The message actions against the stand-in's conversation of own messages with edit deadlines:
// the overlay's placement, pages and closing, the delete chooser, the edit rule and dialog,
// forwarding through the picker, sharing, the message info and the selection rules; and the
// thread of a chat screen opening the overlay from its bubbles.
#include "backend/sample_chats.h"
#include "backend/sample_message_actions.h"
#include "core/platform/vemtor_share_service.h"
#include "core/task_util.h"
#include "features/chat/chat_pane_bounds.h"
#include "features/chat/chat_screen.h"
#include "features/chat/chat_widgets.h"
#include "features/chat/composer_reply_bar.h"
#include "features/chat/forward_chat_picker.h"
#include "features/chat/message_action_overlay.h"
#include "features/chat/message_bubble.h"
#include "features/chat/message_info.h"
#include "features/chat/message_operations.h"
#include "features/chat/message_selection_toolbar.h"
#include "features/chat/photo_album.h"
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

namespace {

// Takes the place of the share sheet through VemtorShareService::setSheet. Each request is kept in
// the order it came and the task ends at once with Shared, so a test can read what was handed over
// without a system window.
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
  // Both places are handed to drive in the constructor body. Being shared pointers, the task's
  // side can keep them alive after this object is gone, for example when a failing check returns
  // from the test while the dialog is still open.
  std::shared_ptr<test_detail::Outcome> outcome = std::make_shared<test_detail::Outcome>();
  std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
  explicit Running(QCoro::Task<T> task) { test_detail::drive(std::move(task), outcome, value); }
  // Runs the event loop until the task is done, for up to 10 seconds. A timeout ends the program,
  // since there would be no value to return. The first star follows the shared pointer, the second
  // opens the optional; when T is itself an optional, an empty one is a proper result such as a
  // cancelled dialog.
  T result() {
    if (!QTest::qWaitFor([&] { return outcome->done; }, 10000)) qFatal("the task did not finish");
    return **value;
  }
};

// The same for a task without a value. A timeout gives false instead of ending the program, so the
// caller has to check finish() itself.
struct RunningVoid {
  std::shared_ptr<test_detail::Outcome> outcome = std::make_shared<test_detail::Outcome>();
  explicit RunningVoid(QCoro::Task<> task) { test_detail::driveVoid(std::move(task), outcome); }
  bool finish() {
    return QTest::qWaitFor([&] { return outcome->done; }, 10000);
  }
};

// Waits for a visible dialog of the given type below `root` and gives null when none appears
// within qWaitFor's default time. Hidden ones are passed over, because a dialog closed earlier can
// still be a child of the root. If several are visible, the last one found wins.
template <typename Dialog>
Dialog *shown(QWidget *root) {
  Dialog *dialog = nullptr;
  QTest::qWaitFor([&] {
    for (Dialog *d : root->findChildren<Dialog *>())
      if (d->isVisible()) dialog = d;
    return dialog != nullptr;
  });
  return dialog;
}

// One conversation, loaded and ready, under a shown 1200 x 800 window. A test builds its own, so
// messages it deletes, routes it replaces and requests it counts do not reach the next test.
struct Fixture {
  Fixture() {
    // With no animation the overlay's opening, page change and closing need no waiting time of
    // their own. The setting is static and stays on after the fixture is gone.
    MessageActionOverlay::setAnimationDuration(0);
    installSampleChats(chats.server, false, false, false, true);
    awaitTask(chats.state->refreshChats());
    // Owned by the root. It has to exist before widgets under the root ask AppLocalizations::of
    // for their texts, as does the state provided on the next line.
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1200, 800);
    root.show();
    VemtorShareService::setSheet(&sheet);
    // message() ends the program for an id that is not loaded, so the conversation's messages are
    // fetched before a test can ask for one.
    awaitTask(chats.state->loadInitialChatMessages(actions::kChatId));
  }
  // The service holds a bare pointer to `sheet`, so it is cleared here, before the members are
  // destroyed.
  ~Fixture() { VemtorShareService::setSheet(nullptr); }

  // Looks through the loaded messages of all chats and returns a copy, which stays valid when the
  // state changes its lists. An empty result also serves as the proof that a deleted message has
  // left the state.
  std::optional<ChatMessage> find(qint64 id) const {
    for (const ChatRoom &room : chats.state->chats())
      for (const ChatMessage &m : room.messages)
        if (m.id == id) return m;
    return std::nullopt;
  }
  ChatMessage message(qint64 id) const {
    const std::optional<ChatMessage> m = find(id);
    if (!m) qFatal("sample message %lld is not loaded", id);
    return *m;
  }
  // The last message bar's text over the root, or empty.
  QString bar() const {
    // MessageBar::current wants a non-const widget; the cast is there for this lookup and changes
    // nothing in the root.
    const MessageBar *b = MessageBar::current(const_cast<QWidget *>(&root));
    return b ? b->text() : QString();
  }
  // The source ids posted to one target chat, in the order the requests are listed. There is one
  // request for each message, so a message sent twice would show up as a repeated id and a skipped
  // one would be absent.
  QList<qint64> forwardedSources(qint64 target) const {
    QList<qint64> ids;
    for (const StandinRequest &r : chats.to("POST", QStringLiteral("/chats/%1/messages/forward").arg(target)))
      ids.append(r.json().value(QStringLiteral("source_message_id")).toInteger());
    return ids;
  }
  // Runs the forward, choosing `targets` in the picker (after typing `search`, when given).
  bool forward(const QList<ChatMessage> &messages, const QList<qint64> &targets, const QString &search = {}) {
    // The task is started first, because the picker exists only while the forward is waiting for a
    // choice. A false result therefore means either that no picker came up or that the forward
    // itself gave false.
    Running<bool> running(forwardChatMessages(&root, messages));
    ForwardChatPicker *picker = shown<ForwardChatPicker>(&root);
    if (!picker) return false;
    // Chosen before the search text is typed, so a search that hides these chats tests that the
    // choice survives it.
    for (qint64 id : targets) picker->toggle(id);
    if (!search.isEmpty()) picker->searchField()->setText(search);
    picker->sendButton()->click();
    return running.result();
  }

  // Members are destroyed in reverse order: first the sheet, then the root with its child widgets,
  // and the chats last. Widgets that hold the state's bare pointer are thus gone before the state
  // is.
  ChatFixture chats;
  QWidget root;
  RecordingSheet sheet;
};

// Opens the overlay for a 260 x 60 bubble at a fixed place, further right for an own message. The
// result is null when the overlay refuses the message. Callers that go on to close it keep it in a
// QPointer, since the overlay deletes itself and the pointer then turns null.
MessageActionOverlay *openOverlay(Fixture &f, const ChatMessage &message, bool mine, MessageActions actions,
                                  std::optional<QRect> pane = std::nullopt) {
  MessageActionOverlay::Options options;
  options.look = MessagePreviewLook{.message = message, .isMine = mine};
  options.bubbleRect = QRect(mine ? 700 : 300, 360, 260, 60);
  options.paneRect = pane;
  return MessageActionOverlay::open(&f.root, options, std::move(actions));
}

// The texts of the page now showing, in tile order, so a comparison checks both which actions are
// there and how they are arranged.
QStringList labels(const MessageActionPanel *panel) {
  QStringList out;
  for (const MessageActionTile *tile : panel->tiles()) out.append(tile->text());
  return out;
}

// Sets the theme for the whole application: the current VemtorTheme as well as Qt's palette, font
// and style sheet. It outlasts the test that calls it, so a test that depends on a look has to set
// it before building its widgets.
void applyTheme(bool dark) {
  const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
  VemtorTheme::setCurrent(theme);
  qApp->setPalette(theme.palette());
  qApp->setFont(theme.applicationFont(DesktopPreferenceTextScaler()));
  qApp->setStyleSheet(theme.styleSheet(DesktopPreferenceTextScaler()));
}

// The thread's bubble of message `id`, its index and rectangle in the viewport.
struct ThreadBubble {
  // Null when the thread has no bubble for the id. at() follows this pointer, so wait for a bubble
  // before asking for a point in it.
  MessageBubble *bubble = nullptr;
  QRect rect;
  // The part's rectangle is relative to the bubble, so the bubble's corner in the viewport is
  // added. With the bubble at (700, 360) and a part centred on (20, 10), the click goes to (720,
  // 370).
  QPoint at(const QString &part) const { return rect.topLeft() + bubble->partRect(part).center(); }
};
// The thread's items are not all message bubbles, hence the cast before the id is compared. The
// result is a snapshot: after a message changes or the thread scrolls, look the bubble up again
// instead of keeping it.
ThreadBubble threadBubble(Messages *thread, qint64 id) {
  for (int i = 0; i < thread->itemCount(); ++i)
    if (auto *bubble = dynamic_cast<MessageBubble *>(thread->item(i)); bubble && bubble->message().id == id)
      return {bubble, thread->itemRect(i)};
  return {};
}

// The press is held 100 ms beyond the long-press time. qWait keeps the event loop running
// meanwhile, which a timer needs in order to fire; a plain sleep would block it. By the time this
// returns, the long press has been decided.
void longPress(Messages *thread, QPoint at) {
  QTest::mousePress(thread->viewport(), Qt::LeftButton, {}, at);
  QTest::qWait(photo_album::kLongPressMs + 100);
  QTest::mouseRelease(thread->viewport(), Qt::LeftButton, {}, at);
}

// The overlay over the window, or null.
MessageActionOverlay *openedOverlay(QWidget *root) {
  // Also finds an overlay that is closing but not yet deleted. A test that opens a second one
  // first waits until its QPointer to the earlier one is null, or it would get the old overlay
  // back.
  MessageActionOverlay *found = nullptr;
  QTest::qWaitFor([&] { return (found = root->findChild<MessageActionOverlay *>()) != nullptr; }, 2000);
  return found;
}

// True when the preview holds a real MessageBubble in its preview-only mode. A missing preview,
// another kind of item, or a bubble with its ordinary options gives false.
bool drawnByTheBubble(const MessageContextPreview *preview) {
  const auto *bubble = preview ? dynamic_cast<const MessageBubble *>(preview->item()) : nullptr;
  return bubble && bubble->options().previewOnly;
}

}  // namespace

// Qt Test runs the private slots in the order declared here and calls editRule and
// overlayPlacement once for each row of their _data slots. Those two test plain functions and need
// no window; the others build a Fixture each.
class MessageActionsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void overlayPlacement_data();
  void overlayPlacement();
  void overlayPanelPagesAndConditions();
  void overlayClosesBeforeTheActionRuns();
  void deleteChooser();
  void editRule_data();
  void editRule();
  void editDialogReturnsOnlyRealChanges();
  void forwardLeavesOutPlaceholdersRepeatsAndLocalMessages();
  void forwardTellsHowManyChats();
  void forwardPickerKeepsChoicesTheSearchHides();
  void forwardReportsOneFailingTarget();
  void shareTextOrFreshDownload();
  void messageInfoStatusRows();
  void selectionPutsLocalMessagesFirstAndBulkDeleteSkipsThem();
  void theThreadOpensTheOverlay();
  void overlayScreenshots();
};

// The stack is 288 wide. Beside a bubble, an own message lines up the right edges and another's
// the left edges, with the top 46 above the bubble. The result is then held within 12 and W - 300
// across, and within 140 and H - L - 12 down, where W and H are the window's size and L the
// largest height.
void MessageActionsTest::overlayPlacement_data() {
  QTest::addColumn<QSize>("canvas");
  // Qt Test compares the type of each value with its column's type, so the rows spell out
  // std::optional even for an empty value.
  QTest::addColumn<std::optional<QPoint>>("anchor");
  QTest::addColumn<std::optional<QRect>>("bubble");
  QTest::addColumn<std::optional<QRect>>("pane");
  QTest::addColumn<bool>("mine");
  QTest::addColumn<QPoint>("topLeft");
  QTest::addColumn<int>("maxHeight");
  QTest::addColumn<QRect>("blur");
  const QSize canvas(1440, 900);  // L = 480, largest top 900 - 480 - 12 = 408
  const QRect pane(1010, 0, 430, 900);
  // 40 - 46 gives -6, which is raised to 140. Across, 1100 + 200 - 288 = 1012 is within the limits
  // and stays.
  QTest::newRow("bubble at the very top holds 140")
      << canvas << std::optional<QPoint>() << std::optional<QRect>(QRect(1100, 40, 200, 50))
      << std::optional<QRect>(pane) << true << QPoint(1100 + 200 - 288, 140) << 480 << pane;
  QTest::newRow("bubble near the bottom holds H - L - 12")
      << canvas << std::optional<QPoint>() << std::optional<QRect>(QRect(1030, 830, 200, 50))
      << std::optional<QRect>(pane) << false << QPoint(1030, 408) << 480 << pane;
  // Lining up the right edges gives 1250 + 185 - 288 = 1147, which would leave less than 12 on the
  // right, so 1440 - 300 = 1140 holds. The top is 300 - 46 = 254.
  QTest::newRow("far right of a 430-wide pane holds W - 300")
      << canvas << std::optional<QPoint>() << std::optional<QRect>(QRect(1250, 300, 185, 60))
      << std::optional<QRect>(pane) << true << QPoint(1440 - 300, 254) << 480 << pane;
  QTest::newRow("another's bubble at the far left holds 12")
      << canvas << std::optional<QPoint>() << std::optional<QRect>(QRect(4, 300, 185, 60)) << std::optional<QRect>()
      << false << QPoint(12, 254) << 480 << QRect(0, 0, 1440, 900);
  QTest::newRow("neither anchor nor bubble centres; no pane blurs the window")
      << canvas << std::optional<QPoint>() << std::optional<QRect>() << std::optional<QRect>() << true
      << QPoint((1440 - 288) / 2, (900 - 480) / 2) << 480 << QRect(0, 0, 1440, 900);
  // Under the anchor the stack would end at 800 + 8 + 480 = 1288, below the window's 900, so it
  // goes above and starts at 312. For an own message the anchor is 28 in from the stack's right
  // edge, for another's 28 in from its left.
  QTest::newRow("an anchor low down puts the stack above it")
      << canvas << std::optional<QPoint>(QPoint(700, 800)) << std::optional<QRect>() << std::optional<QRect>() << true
      << QPoint(700 - 288 + 28, 800 - 480 - 8) << 480 << QRect(0, 0, 1440, 900);
  // Here it fits underneath: 200 + 8 = 208, and 208 + 480 = 688 is still inside 900.
  QTest::newRow("an anchor higher up puts the stack under it")
      << canvas << std::optional<QPoint>(QPoint(300, 200)) << std::optional<QRect>() << std::optional<QRect>() << false
      << QPoint(300 - 28, 208) << 480 << QRect(0, 0, 1440, 900);
  // The height limit drops to 560 - 152 = 408, and then the largest top, 560 - 408 - 12, is
  // exactly 140. The lower and the upper bound meet, so the bubble's 500 - 46 = 454 becomes 140.
  QTest::newRow("a short window lowers the limit")
      << QSize(900, 560) << std::optional<QPoint>() << std::optional<QRect>(QRect(400, 500, 100, 40))
      << std::optional<QRect>() << false << QPoint(400, 140) << 560 - 152 << QRect(0, 0, 900, 560);
  // The pane reaches from 1200 to 1630 across and from -20 to 930 down; cut to the window, 240 x
  // 900 remain. The pane decides the blur alone: the stack is centred in the window at (576, 210),
  // not in the pane.
  QTest::newRow("a pane reaching out of the window is clipped")
      << canvas << std::optional<QPoint>() << std::optional<QRect>() << std::optional<QRect>(QRect(1200, -20, 430, 950))
      << true << QPoint(576, 210) << 480 << QRect(1200, 0, 240, 900);
}

void MessageActionsTest::overlayPlacement() {
  QFETCH(QSize, canvas);
  QFETCH(std::optional<QPoint>, anchor);
  QFETCH(std::optional<QRect>, bubble);
  QFETCH(std::optional<QRect>, pane);
  QFETCH(bool, mine);
  // A plain calculation on its arguments, so no overlay is built. The empty margins take nothing
  // off the canvas.
  const MessageActionPlacement placement = placeMessageActionStack(canvas, QMargins(), anchor, bubble, pane, mine);
  QTEST(placement.topLeft, "topLeft");
  QTEST(placement.maxHeight, "maxHeight");
  QTEST(placement.blur, "blur");
}

void MessageActionsTest::overlayPanelPagesAndConditions() {
  Fixture f;
  const AppLocalizations &texts = AppLocalizations::of(&f.root);
  int reports = 0;
  MessageActions all;
  // Handlers that do nothing but are set: the panel takes a set handler to mean that the action is
  // on offer. onReport is left empty on purpose.
  all.onReply = all.onCopy = all.onForward = all.onShare = all.onPin = all.onToggleStar = all.onEdit = all.onAddNote =
      all.onSelect = all.onDelete = [] {};
  all.onInfo = [] {};

  // An own text message past its deadline: Message info on page 1, Edit disabled on page 2, and
  // no report action given, so Report greyed out.
  QPointer<MessageActionOverlay> overlay = openOverlay(f, f.message(actions::kReadWithoutTime), true, all);
  QVERIFY(overlay);
  MessageActionPanel *panel = overlay->panel();
  // Order matters here as well as content. The "More..." tile is the last one on both pages and
  // switches between them.
  QCOMPARE(labels(panel), (QStringList{texts.reply(), texts.forward(), texts.copy(), texts.messageInfo(), texts.star(),
                                       texts.delete_(), QStringLiteral("More...")}));
  QVERIFY(panel->tile(texts.delete_())->destructive());
  panel->tile(QStringLiteral("More..."))->click();
  // The page changes through the event loop, so the check is repeated until the tile turns up.
  // tile() finds labels on the current page only and gives null for the rest.
  QTRY_VERIFY(panel->tile(texts.pin()));
  QCOMPARE(labels(panel),
           (QStringList{texts.pin(), texts.addTextToNote(), QStringLiteral("Edit"), QStringLiteral("Share"),
                        texts.select(), texts.report(), QStringLiteral("More...")}));
  QVERIFY(!panel->tile(QStringLiteral("Edit"))->isEnabled());
  QVERIFY(!panel->tile(texts.report())->isEnabled());
  // "More..." again returns to page 1 and nothing closed.
  panel->tile(QStringLiteral("More..."))->click();
  QTRY_VERIFY(panel->tile(texts.reply()));
  QVERIFY(overlay && overlay->isVisible());
  overlay->dismiss();
  // dismiss() does not delete the overlay on the spot; the QPointer turns null once the event loop
  // has done it.
  QTRY_VERIFY(!overlay);

  // Another's message: no Message info, no Edit, Report enabled; starred and selected flip labels.
  MessageActions others = all;
  // An empty info handler takes the Message info tile away altogether, whereas the empty report
  // handler above left its tile in place but greyed out.
  others.onInfo = {};
  others.onReport = [&] { ++reports; };
  MessageActionOverlay::Options options;
  options.look = MessagePreviewLook{
      .message = f.message(actions::kPartnerMessage), .isMine = false, .isStarred = true, .isSelected = true};
  overlay = MessageActionOverlay::open(&f.root, options, others);
  panel = overlay->panel();
  QVERIFY(!panel->tile(texts.messageInfo()));
  QVERIFY(panel->tile(texts.unstar()));
  panel->tile(QStringLiteral("More..."))->click();
  QTRY_VERIFY(panel->tile(texts.unselect()));
  // onEdit is still set, as `others` was copied from `all`. The tile is absent because the message
  // is not one's own, unlike an own message past its deadline, whose Edit tile stays and is
  // disabled.
  QVERIFY(!panel->tile(QStringLiteral("Edit")));
  QVERIFY(panel->tile(texts.report())->isEnabled());
  panel->tile(texts.report())->click();
  QTRY_COMPARE(reports, 1);
  // No waiting here: once the handler has counted the report, the overlay must already have been
  // destroyed.
  QVERIFY(!overlay);

  // An own message still in its edit window offers Edit.
  overlay = openOverlay(f, f.message(actions::kJustSent), true, all);
  overlay->panel()->tile(QStringLiteral("More..."))->click();
  QTRY_VERIFY(overlay->panel()->tile(QStringLiteral("Edit")));
  QVERIFY(overlay->panel()->tile(QStringLiteral("Edit"))->isEnabled());
  overlay->dismiss();
}

void MessageActionsTest::overlayClosesBeforeTheActionRuns() {
  Fixture f;
  const AppLocalizations &texts = AppLocalizations::of(&f.root);
  bool overlayGoneWhenRun = false;
  QString reaction;
  MessageActions run;
  run.onForward = [&] {
    // Looked up at the moment the handler runs. A hidden overlay that is still a child of the root
    // would leave this false, so closing means deletion, not just hiding.
    overlayGoneWhenRun = f.root.findChildren<MessageActionOverlay *>().isEmpty();
    // A dialog opened by the handler sits over the chat.
    auto *dialog = new QDialog(&f.root);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    dialog->close();
  };
  run.onReact = [&](QString emoji) { reaction = emoji; };
  QPointer<MessageActionOverlay> overlay = openOverlay(f, f.message(actions::kJustSent), true, run);
  overlay->panel()->tile(texts.forward())->click();
  // Directly after the click either state is fine, deleted or merely hidden; what may not happen
  // is that it stays visible until the action has run.
  QVERIFY(!overlay || !overlay->isVisible());
  QTRY_VERIFY(overlayGoneWhenRun);

  // A quick reaction closes too and gives its emoji.
  overlay = openOverlay(f, f.message(actions::kJustSent), true, run);
  auto *heart = overlay->findChild<QAbstractButton *>(QStringLiteral("quick-reaction-option-1"));
  QVERIFY(heart);
  heart->click();
  QTRY_COMPARE(reaction, QStringLiteral("❤️"));
  QTRY_VERIFY(!overlay);

  // A click outside the stack closes without running anything; a click inside does not close.
  overlay = openOverlay(f, f.message(actions::kJustSent), true, run);
  // The click is sent to the overlay itself with a position inside the stack, so the overlay has
  // to tell inside from outside by the coordinates.
  QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->stack()->geometry().center());
  QVERIFY(overlay && overlay->isVisible());
  // The stack keeps at least 12 from the window's left edge, so (5, 5) is outside it wherever it
  // was placed.
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
  QTRY_VERIFY(!overlay);

  // Over the chat screen, Escape closes the overlay and leaves the conversation open.
  ChatScreen screen({}, false, &f.root);
  // With a conversation selected, Escape has something to close, which the check of activeChatId
  // needs. The screen is a local declared after the fixture, so it is destroyed first and leaves
  // the root's children before the root deletes them.
  f.chats.state->selectChat(actions::kChatId);
  overlay = openOverlay(f, f.message(actions::kJustSent), true, run);
  // Sent to the chat screen, not to the overlay. The overlay has to take the key before the screen
  // uses it to leave the conversation.
  QTest::keyClick(&screen, Qt::Key_Escape);
  QTRY_VERIFY(!overlay);
  QCOMPARE(f.chats.state->activeChatId(), std::optional<qint64>(actions::kChatId));

  // Nothing opens for a message the server does not have yet.
  ChatMessage pending = f.message(actions::kJustSent);
  // The copy keeps the id the server gave it, so it is the status alone that makes the overlay
  // refuse.
  for (const QString status : {QStringLiteral("pending"), QStringLiteral("failed")}) {
    pending.status = status;
    QVERIFY(!openOverlay(f, pending, true, run));
  }
}

// Each block starts the chooser as a running task, works its dialog and then reads the result. The
// chooser disables "for everyone" as soon as one of the messages does not allow it, while "for me"
// stays possible for a mixed choice.
void MessageActionsTest::deleteChooser() {
  Fixture f;
  // Own plus another's: only for me.
  {
    const QList<ChatMessage> both{f.message(actions::kJustSent), f.message(actions::kPartnerMessage)};
    Running<std::optional<MessageDeleteAction>> running(chooseDeleteAction(&f.root, both));
    auto *dialog = shown<DeleteMessageDialog>(&f.root);
    QVERIFY(dialog);
    QCOMPARE(dialog->explanation(), QStringLiteral("Choose how to delete these 2 messages."));
    QVERIFY(!dialog->forEveryoneButton()->isEnabled());
    QVERIFY(dialog->forMeButton()->isEnabled());
    dialog->forMeButton()->click();
    QCOMPARE(running.result(), std::optional<MessageDeleteAction>(MessageDeleteAction::me));
  }
  // A deleted placeholder of one's own.
  {
    Running<std::optional<MessageDeleteAction>> running(
        chooseDeleteAction(&f.root, {f.message(actions::kDeletedForEveryone)}));
    auto *dialog = shown<DeleteMessageDialog>(&f.root);
    QCOMPARE(dialog->explanation(), QStringLiteral("Deleted-message placeholders can only be removed for you."));
    QVERIFY(!dialog->forEveryoneButton()->isEnabled());
    dialog->cancelButton()->click();
    // An empty result means that nothing was chosen, and a caller must not delete anything then.
    // Cancel and Escape both end this way.
    QCOMPARE(running.result(), std::nullopt);
  }
  // One own message: for everyone; Escape gives none.
  {
    Running<std::optional<MessageDeleteAction>> running(chooseDeleteAction(&f.root, {f.message(actions::kJustSent)}));
    auto *dialog = shown<DeleteMessageDialog>(&f.root);
    QCOMPARE(dialog->explanation(), QStringLiteral("Choose how to delete this message."));
    // click() does nothing on a disabled button, so a result arriving at all shows that this
    // choice is enabled for a single own message.
    dialog->forEveryoneButton()->click();
    QCOMPARE(running.result(), std::optional<MessageDeleteAction>(MessageDeleteAction::everyone));
  }
  {
    Running<std::optional<MessageDeleteAction>> running(chooseDeleteAction(&f.root, {f.message(actions::kJustSent)}));
    QTest::keyClick(shown<DeleteMessageDialog>(&f.root), Qt::Key_Escape);
    QCOMPARE(running.result(), std::nullopt);
  }
}

// A deadline counts up to and including its own second. One without a zone is read in the clock's
// zone, and one that is absent or cannot be read forbids editing instead of allowing it.
void MessageActionsTest::editRule_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<bool>("deleted");
  QTest::addColumn<std::optional<QString>>("until");
  QTest::addColumn<bool>("editable");
  using S = std::optional<QString>;
  // The clock: 2026-12-14 10:00 UTC, in Berlin (11:00 local).
  QTest::newRow("deadline ahead, zone Z") << "text" << false << S("2026-12-14T10:05:00Z") << true;
  // The same instant as the clock, so the comparison has to include equality.
  QTest::newRow("exactly at the deadline") << "text" << false << S("2026-12-14T10:00:00.000Z") << true;
  QTest::newRow("one second past") << "text" << false << S("2026-12-14T10:00:01+01:00") << false;
  // 11:30 at +01:00 is 10:30 UTC, half an hour ahead of the clock.
  QTest::newRow("blank for T, offset") << "text" << false << S("2026-12-14 11:30:00+01:00") << true;
  // 11:00:30 in Berlin, one hour ahead of UTC in December, is 10:00:30 UTC and so 30 seconds
  // ahead.
  QTest::newRow("no zone is local time, ahead") << "text" << false << S("2026-12-14 11:00:30") << true;
  // The row that settles how a missing zone is read: as Berlin time it is 09:59:59 UTC, one second
  // past, while as UTC it would still lie almost an hour ahead and allow the edit.
  QTest::newRow("no zone is local time, past") << "text" << false << S("2026-12-14T10:59:59") << false;
  QTest::newRow("missing") << "text" << false << S() << false;
  QTest::newRow("empty") << "text" << false << S("") << false;
  QTest::newRow("unreadable") << "text" << false << S("tomorrow") << false;
  // In this row and the next two the deadline is a day ahead, so the refusal comes from the type
  // or the deletion and not from the time.
  QTest::newRow("location") << "location" << false << S("2026-12-15T10:00:00Z") << false;
  QTest::newRow("document") << "document" << false << S("2026-12-15T10:00:00Z") << false;
  QTest::newRow("deleted for everyone") << "text" << true << S("2026-12-15T10:00:00Z") << false;
}

void MessageActionsTest::editRule() {
  QFETCH(QString, type);
  QFETCH(bool, deleted);
  QFETCH(std::optional<QString>, until);
  ChatMessage message;
  message.messageType = type;
  message.isDeletedForEveryone = deleted;
  message.canEditUntil = until;
  // Both the instant and the zone are given, so the rows do not depend on the time or the zone of
  // the machine running them.
  const chat_display::ChatClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC),
                                      QTimeZone("Europe/Berlin")};
  QTEST(canEditMessage(message, clock), "editable");
}

void MessageActionsTest::editDialogReturnsOnlyRealChanges() {
  // The program's style: its padding and border must leave the field's line whole.
  applyTheme(false);
  // Built after the theme is set, so that its widgets are measured under the program's style
  // sheet.
  Fixture f;
  ChatMessage message = f.message(actions::kJustSent);
  message.body = QStringLiteral("  Plate KS-482-TR  ");
  // Runs the dialog once: leaves the text alone when `typed` is empty, then saves or cancels. Qt
  // Test's checks end a function with a plain return, which a lambda with a result cannot use, so
  // a failed check comes back as a marker text that matches none of the expected values.
  const auto edit = [&](std::optional<QString> typed, bool save) {
    Running<std::optional<QString>> running(showEditMessageDialog(&f.root, message));
    auto *dialog = shown<EditMessageDialog>(&f.root);
    const QPlainTextEdit *field = dialog->field();
    // The visible area must hold one line plus the document's margin above and below it. With a
    // line of 17 and a margin of 4 that makes 25; anything lower would cut the letters.
    if (field->viewport()->height() < field->fontMetrics().lineSpacing() + 2 * int(field->document()->documentMargin()))
      return std::optional<QString>(QStringLiteral("<line cut>"));
    // Offered without the blanks around it.
    if (dialog->field()->toPlainText() != QStringLiteral("Plate KS-482-TR"))
      return std::optional<QString>(QStringLiteral("<not trimmed>"));
    if (typed) dialog->field()->setPlainText(*typed);
    (save ? dialog->saveButton() : dialog->cancelButton())->click();
    return running.result();
  };
  // Four ways to get nothing: saved unchanged, changed only in the blanks around the text, emptied
  // down to blanks, and cancelled with a real change. The last call, a real change that is saved,
  // returns it trimmed.
  QCOMPARE(edit(std::nullopt, true), std::nullopt);
  QCOMPARE(edit(QStringLiteral("\n  Plate KS-482-TR \t"), true), std::nullopt);
  QCOMPARE(edit(QStringLiteral("   "), true), std::nullopt);
  QCOMPARE(edit(QStringLiteral("Plate KS-519-TR"), false), std::nullopt);
  QCOMPARE(edit(QStringLiteral(" Plate KS-519-TR\n"), true), std::optional<QString>(QStringLiteral("Plate KS-519-TR")));

  // Through the chat screen: the server refuses a late edit and its message shows.
  ChatScreen screen({}, false, &f.root);
  f.chats.state->selectChat(actions::kChatId);
  // Called on the screen directly, since the overlay disables Edit for this message. The dialog
  // opens all the same, which lets the late change reach the server and be refused there.
  RunningVoid late(screen.editMessage(f.message(actions::kReadWithoutTime)));
  auto *dialog = shown<EditMessageDialog>(&f.root);
  dialog->field()->setPlainText(QStringLiteral("Thursday works, the address please."));
  dialog->saveButton()->click();
  QVERIFY(late.finish());
  // The request did go out, so the text in the bar answers the server's refusal and not a check
  // made beforehand.
  QCOMPARE(f.chats.to("PUT", QStringLiteral("/messages/%1").arg(actions::kReadWithoutTime)).size(), 1);
  QCOMPARE(MessageBar::current(&screen)->text(), QStringLiteral("This message can no longer be edited."));
}

void MessageActionsTest::forwardLeavesOutPlaceholdersRepeatsAndLocalMessages() {
  Fixture f;
  // A deleted placeholder alone: no picker, false.
  QCOMPARE(awaitTask(forwardChatMessages(&f.root, {f.message(actions::kDeletedForEveryone)})), false);
  // With nothing left to forward the function ends before asking for a target, and the empty
  // choice of chats never comes up.
  QVERIFY(f.root.findChildren<ForwardChatPicker *>().isEmpty());

  // A message that exists only here goes nowhere; the repeat goes once; the others in order.
  ChatMessage local = f.message(actions::kJustSent);
  // Messages that the server does not know carry negative ids. There is no source id to post for
  // them, so they have to be dropped.
  local.id = -3;
  local.status = QStringLiteral("failed");
  const ChatMessage sent = f.message(actions::kJustSent);
  const ChatMessage read = f.message(actions::kReadWithTimes);
  // Five messages go in: local, sent, placeholder, read and sent again. The local one and the
  // placeholder drop out, and the repeat is counted at its first place, which leaves sent and then
  // read for each target.
  QVERIFY(f.forward({local, sent, f.message(actions::kDeletedForEveryone), read, sent}, {41, 42}));
  QCOMPARE(f.forwardedSources(41), (QList<qint64>{actions::kJustSent, actions::kReadWithTimes}));
  QCOMPARE(f.forwardedSources(42), (QList<qint64>{actions::kJustSent, actions::kReadWithTimes}));
  // The copies arrive in the targets.
  QTRY_VERIFY(f.chats.room(41) && f.chats.room(41)->messages.last().wasForwarded());
}

void MessageActionsTest::forwardTellsHowManyChats() {
  Fixture f;
  QList<ChatMessage> five;
  // Takes the first five that can be forwarded; deleted placeholders would be left out and upset
  // the count below.
  for (const ChatMessage &m : f.chats.room(actions::kChatId)->messages)
    if (!m.isDeletedForEveryone && five.size() < 5) five.append(m);
  QCOMPARE(five.size(), 5);
  QVERIFY(f.forward(five, {42}));
  QCOMPARE(f.forwardedSources(42).size(), 5);
  // The text depends on the number of chats, not of messages: five messages to one chat still give
  // the singular.
  QCOMPARE(f.bar(), QStringLiteral("Message forwarded."));
  // The third target is the conversation the message comes from, which is a valid choice too.
  QVERIFY(f.forward({f.message(actions::kPartnerMessage)}, {41, 42, actions::kChatId}));
  QCOMPARE(f.bar(), QStringLiteral("Forwarded to 3 chats"));

  // Closing the picker forwards nothing.
  Running<bool> running(forwardChatMessages(&f.root, {f.message(actions::kPartnerMessage)}));
  shown<ForwardChatPicker>(&f.root)->closeButton()->click();
  // A closed picker and a failed forward both give false, so false alone does not mean that
  // something went wrong.
  QCOMPARE(running.result(), false);
}

void MessageActionsTest::forwardPickerKeepsChoicesTheSearchHides() {
  Fixture f;
  ChatRoom noParticipants;
  noParticipants.id = 77;
  Running<std::optional<QList<ChatRoom>>> running(showForwardChatPicker(
      &f.root, {*f.chats.room(41), *f.chats.room(42), *f.chats.room(actions::kChatId)}, std::optional<qint64>(1)));
  ForwardChatPicker *picker = shown<ForwardChatPicker>(&f.root);
  // Without a choice there is nothing to send, so the button is hidden and not merely disabled.
  // Choosing the first chat brings it up.
  QVERIFY(!picker->sendButton()->isVisible());
  picker->toggle(actions::kChatId);
  picker->toggle(41);
  QVERIFY(picker->sendButton()->isVisibleTo(picker));
  QCOMPARE(picker->sendButton()->text(), QStringLiteral("Forward to 2 chats"));
  // Searching by the context, the partner's company and the last message's text.
  picker->searchField()->setText(QStringLiteral("  GRAZ "));
  // The blanks around the search text are dropped and upper and lower case are treated alike, or "
  // GRAZ " would find nothing.
  QCOMPARE(picker->shownChatIds(), QList<qint64>{actions::kChatId});
  picker->searchField()->setText(QStringLiteral("vardar"));
  QCOMPARE(picker->shownChatIds(), QList<qint64>{42});
  // The one chat shown now, 42, is not among the chosen. The label still counts both hidden
  // choices, because the choice is kept apart from the list on view.
  QCOMPARE(picker->sendButton()->text(), QStringLiteral("Forward to 2 chats"));
  picker->searchField()->setText(QStringLiteral("no such chat"));
  QCOMPARE(picker->emptyText()->text(), QStringLiteral("No matching chats"));
  QVERIFY(picker->emptyText()->isVisible());
  // Sent while the search shows no chat at all: the result must come from the choices, not from
  // the visible rows.
  picker->sendButton()->click();
  const std::optional<QList<ChatRoom>> chosen = running.result();
  QVERIFY(chosen);
  QCOMPARE(chosen->size(), 2);
  // Candidate order, not the order of the clicks.
  QCOMPARE(chosen->at(0).id, 41);
  QCOMPARE(chosen->at(1).id, actions::kChatId);

  // Unchoosing the last one takes the button away; no candidates at all says so.
  Running<std::optional<QList<ChatRoom>>> empty(showForwardChatPicker(&f.root, {}, std::nullopt));
  picker = shown<ForwardChatPicker>(&f.root);
  // An empty list has two texts: this one when there were no candidates, and "No matching chats"
  // when the search hid them all.
  QCOMPARE(picker->emptyText()->text(), QStringLiteral("No chats yet"));
  picker->reject();
  QCOMPARE(empty.result(), std::nullopt);
}

void MessageActionsTest::forwardReportsOneFailingTarget() {
  Fixture f;
  actions::failForwardsTo(f.chats.server, 42);
  const ChatMessage message = f.message(actions::kReadWithTimes);
  // The failing target stands between two that work, and one failure is enough to make the whole
  // result false. The bar then carries the reason for the refusal instead of the number of chats.
  QCOMPARE(f.forward({message}, {41, 42, actions::kChatId}), false);
  QCOMPARE(f.bar(), QStringLiteral("This conversation no longer accepts messages."));
  // The others stay forwarded.
  QCOMPARE(f.forwardedSources(41), QList<qint64>{actions::kReadWithTimes});
  // This chat comes after the failing one in the list, so a failure must not keep the remaining
  // targets from being tried.
  QCOMPARE(f.forwardedSources(actions::kChatId), QList<qint64>{actions::kReadWithTimes});
}

void MessageActionsTest::shareTextOrFreshDownload() {
  Fixture f;
  // An attachment name without an address: its text form.
  ChatMessage named = f.message(actions::kPartnerMessage);
  // Without a body and with a name but no address there is nothing to download, and sharing falls
  // back to the name as plain text.
  named.body.reset();
  named.messageType = QStringLiteral("document");
  named.attachmentName = QStringLiteral("CMR-0533.pdf");
  awaitTask(shareChatMessage(&f.root, named));
  QCOMPARE(f.sheet.shared.size(), 1);
  QCOMPARE(f.sheet.shared.last().text, QStringLiteral("CMR-0533.pdf"));
  QVERIFY(!f.sheet.shared.last().file);

  // A download that fails says so and shares nothing.
  f.chats.server.route("GET", QStringLiteral("/api/chat-media/48/missing.pdf"), StandinResponse::empty(404));
  ChatMessage missing = named;
  // Joined at run time to the test server's own address. Routes are registered with the /api
  // prefix, while this path and those given to chats.to() leave it out.
  missing.attachmentUrl = f.chats.server.apiBaseUrl() + QStringLiteral("/chat-media/48/missing.pdf");
  missing.attachmentMime = QStringLiteral("application/pdf");
  awaitTask(shareChatMessage(&f.root, missing));
  QCOMPARE(f.bar(), QStringLiteral("Unable to download this file."));
  // Still the one request from the text case: after a failed download neither an empty file nor
  // the bare name is shared.
  QCOMPARE(f.sheet.shared.size(), 1);

  // A download that works is shared as the file, fetched fresh each time with the token.
  f.chats.server.route("GET", QStringLiteral("/api/chat-media/48/cmr.pdf"),
                       StandinResponse::raw(200, QByteArray("%PDF-1.4 sample"), "application/pdf"));
  ChatMessage file = missing;
  file.attachmentUrl = f.chats.server.apiBaseUrl() + QStringLiteral("/chat-media/48/cmr.pdf");
  // Without a name the shared file falls back to "message-attachment", which is checked below.
  file.attachmentName.reset();
  // Shared twice to show that nothing is kept between calls: two requests must reach the server.
  for (int i = 0; i < 2; ++i) awaitTask(shareChatMessage(&f.root, file));
  const QList<StandinRequest> downloads = f.chats.to("GET", QStringLiteral("/chat-media/48/cmr.pdf"));
  QCOMPARE(downloads.size(), 2);
  QVERIFY(downloads.first().header("authorization").startsWith("Bearer "));
  QCOMPARE(f.sheet.shared.last().file->name, QStringLiteral("message-attachment"));
  QCOMPARE(f.sheet.shared.last().file->bytes, QByteArray("%PDF-1.4 sample"));
  QCOMPARE(f.sheet.shared.last().subject, QStringLiteral("Vemtor attachment from Driton Gashi"));
}

void MessageActionsTest::messageInfoStatusRows() {
  Fixture f;
  // Fixes the time format, which would otherwise follow the system's setting. It applies to the
  // whole process and is given back at the end of the time checks.
  chat_display::overrideSystemUses24HourClock(true);
  // Builds the dialog without showing it, since the rows can be read from the moment it is
  // constructed. It belongs to the root, and closing it deletes it, so the pointer must not be
  // used after close().
  const auto info = [&](qint64 id) {
    auto *dialog = new MessageInfoDialog(f.message(id), &f.root);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
  };
  // Read, but without a read time.
  MessageInfoDialog *dialog = info(actions::kReadWithoutTime);
  QVERIFY(dialog->row(QStringLiteral("message-info-read"))->highlighted());
  QCOMPARE(dialog->row(QStringLiteral("message-info-read"))->timeText(), QStringLiteral("Time unavailable"));
  QCOMPARE(dialog->row(QStringLiteral("message-info-delivered"))->timeText(), QStringLiteral("Time unavailable"));
  // Only the status the message has reached last is marked: for a read message the row for sent
  // stays plain, although sending also happened.
  QVERIFY(!dialog->row(QStringLiteral("message-info-sent"))->highlighted());
  // Read before the dialog is ever shown, so it has to set its size when it is built; an untouched
  // QWidget would be 640 wide.
  QVERIFY(dialog->width() >= 460 && dialog->width() <= 580 && dialog->height() <= 680);
  dialog->close();
  // Just sent: delivered and read not yet.
  dialog = info(actions::kJustSent);
  // "Not yet" stands for a step that has not happened. A step that did happen but has no recorded
  // time says "Time unavailable", as in the case above.
  QCOMPARE(dialog->row(QStringLiteral("message-info-delivered"))->timeText(), QStringLiteral("Not yet"));
  QCOMPARE(dialog->row(QStringLiteral("message-info-read"))->timeText(), QStringLiteral("Not yet"));
  QVERIFY(!dialog->row(QStringLiteral("message-info-read"))->reached());
  dialog->close();

  // The times: ICU's medium date in the language and the 24-hour time of day, in local time.
  const chat_display::ChatClock clock{QDateTime(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC), QTimeZone("Europe/Berlin")};
  const QString at = QStringLiteral("2026-12-14T16:05:00Z");
  const auto english = lookupAppLocalizations(QLocale(QLocale::English));
  const auto german = lookupAppLocalizations(QLocale(QLocale::German));
  // 16:05 UTC is 17:05 in Berlin in December. The third argument tells whether the step was
  // reached.
  QCOMPARE(messageInfoTimestamp(*english, at, true, clock), QStringLiteral("Dec 14, 2026, 17:05"));
  QCOMPARE(messageInfoTimestamp(*german, at, true, clock), QStringLiteral("14.12.2026, 17:05"));
  // A step not reached gives the "not yet" text even when a time text is present, here one that
  // cannot be read.
  QCOMPARE(messageInfoTimestamp(*german, QStringLiteral("soon"), false, clock), german->notYet());
  chat_display::overrideSystemUses24HourClock(std::nullopt);

  // Opened as a dialog; its close button ends the wait.
  RunningVoid running(showMessageInfo(&f.root, f.message(actions::kReadWithTimes)));
  dialog = shown<MessageInfoDialog>(&f.root);
  QVERIFY(dialog->row(QStringLiteral("message-info-read"))->highlighted());
  QVERIFY(!dialog->dateChipText().isEmpty());
  dialog->closeButton()->click();
  QVERIFY(running.finish());
}

void MessageActionsTest::selectionPutsLocalMessagesFirstAndBulkDeleteSkipsThem() {
  Fixture f;
  // A send that fails leaves a message with a negative id.
  f.chats.server.route("POST", QStringLiteral("/api/chats/%1/messages").arg(sample_message_actions::kChatId),
                       chat_json::failure());
  // Whether the failed send throws does not matter here, so an exception is dropped. What the test
  // needs is the local message that stays behind.
  try {
    awaitTask(f.chats.state->sendMessage(actions::kChatId, QStringLiteral("Plate follows")));
  } catch (...) {
  }
  const ChatRoom *room = f.chats.room(actions::kChatId);
  // A copy, because the sends, selections and deletes that follow can change the room's list.
  const ChatMessage failed = room->messages.last();
  QVERIFY(failed.id < 0);
  // Asked for in mixed order and with an id the room does not have. The unknown id is dropped, the
  // failed message moves to the front although it is the room's last, and the server's messages
  // follow in the conversation's order.
  const QList<ChatMessage> chosen =
      selectedMessages(*room, {actions::kJustSent, failed.id, actions::kPartnerMessage, 123456});
  QCOMPARE(chosen.size(), 3);
  QCOMPARE(chosen[0].id, failed.id);
  QCOMPARE(chosen[1].id, actions::kPartnerMessage);
  QCOMPARE(chosen[2].id, actions::kJustSent);

  // The bulk delete asks about all of them and deletes the server's ones.
  ChatScreen screen({}, false, &f.root);
  f.chats.state->selectChat(actions::kChatId);
  QList<ChatMessage> asked;
  // Answers the question in place of the dialog and notes what was asked. The hook is reached
  // through a static function and so applies to every chat screen until it is reset.
  ChatScreen::messageDialogs().chooseDelete =
      [&](QWidget *, QList<ChatMessage> messages) -> QCoro::Task<std::optional<ChatScreen::DeleteChoice>> {
    asked = messages;
    co_return ChatScreen::DeleteChoice::ForMe;
  };
  screen.toggleSelected(failed);
  screen.toggleSelected(f.message(actions::kJustSent));
  screen.toggleSelected(f.message(actions::kReadWithTimes));
  QCOMPARE(screen.selectionToolbar()->countText(), QStringLiteral("3 selected"));
  awaitTask(screen.deleteSelectedMessages());
  // Reset after the delete has finished and not before: the answer is a coroutine lambda that
  // reaches `asked` through the closure stored in the hook. Left in place, it would point at a
  // local that is gone when the test ends.
  ChatScreen::messageDialogs() = {};
  QCOMPARE(asked.size(), 3);
  // The failed message was part of the question and of the count, but the server has never had it,
  // so no request may go out under its negative id.
  QVERIFY(f.chats.to("DELETE", QStringLiteral("/messages/%1").arg(failed.id)).isEmpty());
  QCOMPARE(f.chats.to("DELETE", QStringLiteral("/messages/%1").arg(actions::kJustSent)).size(), 1);
  QCOMPARE(f.chats.to("DELETE", QStringLiteral("/messages/%1").arg(actions::kReadWithTimes)).size(), 1);
  QVERIFY(!f.find(actions::kJustSent));
  QVERIFY(screen.selectedMessageIds().isEmpty());
}

void MessageActionsTest::theThreadOpensTheOverlay() {
  Fixture f;
  const AppLocalizations &texts = AppLocalizations::of(&f.root);
  auto *screen = new ChatScreen({}, false, &f.root);
  screen->resize(f.root.size());
  screen->show();
  f.chats.state->selectChat(actions::kChatId);
  Messages *thread = screen->thread();
  // The thread lays out its bubbles through the event loop after the chat is selected. Clicks are
  // aimed at bubble rectangles, so nothing can be clicked before this.
  QTRY_VERIFY(threadBubble(thread, actions::kReadWithTimes).bubble);
  const std::optional<QRect> pane = ChatPaneBoundsScope::globalRectOf(thread);
  QVERIFY(pane);

  // The actions button: the overlay over the pane, the message drawn by the bubble; Reply closes
  // it and puts the reply bar over the composer.
  ThreadBubble own = threadBubble(thread, actions::kReadWithTimes);
  QTest::mouseClick(thread->viewport(), Qt::LeftButton, {}, own.at(QStringLiteral("actions")));
  QPointer<MessageActionOverlay> overlay = openedOverlay(&f.root);
  QVERIFY(overlay);
  // The blur must cover the chat pane and not the whole window, which is what an overlay opened
  // without a pane gets.
  QCOMPARE(overlay->placement().blur, *pane);
  QVERIFY(drawnByTheBubble(overlay->findChild<MessageContextPreview *>(
      QStringLiteral("message-action-preview-%1").arg(actions::kReadWithTimes))));
  // The column fits without scrolling, so no scroll bar cuts into the message and the panel.
  QCOMPARE(overlay->stack()->findChild<QScrollArea *>()->viewport()->width(), overlay->stack()->width());
  overlay->panel()->tile(texts.reply())->click();
  QTRY_VERIFY(!overlay);
  // Retried, because the action runs after the overlay has closed and not during the click.
  QTRY_VERIFY(screen->replyTarget() && screen->replyTarget()->id == actions::kReadWithTimes);
  QTRY_VERIFY(screen->composer()->replyBar()->isVisible());

  // A long press on another's message: no Message info, Report offered.
  longPress(thread, threadBubble(thread, actions::kPartnerMessage).at(QStringLiteral("text")));
  overlay = openedOverlay(&f.root);
  QVERIFY(overlay);
  QVERIFY(!overlay->panel()->tile(texts.messageInfo()));
  overlay->panel()->tile(QStringLiteral("More..."))->click();
  QTRY_VERIFY(overlay->panel()->tile(texts.report()));
  QVERIFY(overlay->panel()->tile(texts.report())->isEnabled());
  overlay->dismiss();
  QTRY_VERIFY(!overlay);

  // Message info of an own message opens the info page, which draws the message as the bubble.
  QTest::mouseClick(thread->viewport(), Qt::LeftButton, {},
                    threadBubble(thread, actions::kReadWithTimes).at(QStringLiteral("actions")));
  overlay = openedOverlay(&f.root);
  QVERIFY(overlay);
  overlay->panel()->tile(texts.messageInfo())->click();
  MessageInfoDialog *info = shown<MessageInfoDialog>(&f.root);
  QVERIFY(info);
  // Checked without waiting: the info dialog is opened by the action, and that runs once the
  // overlay is gone.
  QVERIFY(!overlay);
  QVERIFY(info->row(QStringLiteral("message-info-read"))->highlighted());
  QVERIFY(drawnByTheBubble(info->findChild<MessageContextPreview *>()));
  info->closeButton()->click();
  QTRY_VERIFY(!info->isVisible());

  // The quick bar's more button: the picker over the overlay; its choice closes the overlay and
  // is posted as the reaction.
  QTest::mouseClick(thread->viewport(), Qt::LeftButton, {},
                    threadBubble(thread, actions::kReadWithTimes).at(QStringLiteral("actions")));
  overlay = openedOverlay(&f.root);
  QVERIFY(overlay);
  overlay->findChild<QuickReactionBar *>()->moreButton()->click();
  ReactionPickerSurface *picker = nullptr;
  QTRY_VERIFY((picker = f.root.findChild<ReactionPickerSurface *>()));
  // value() gives null when there are fewer than three cells, where at() would stop the program.
  EmojiCell *cell = picker->findChildren<EmojiCell *>().value(2);
  QVERIFY(cell);
  // Read before the click, since choosing an emoji closes the picker and its cells with it.
  const QString emoji = cell->text();
  cell->click();
  QTRY_VERIFY(!overlay);
  const QString reactions = QStringLiteral("/messages/%1/reactions").arg(actions::kReadWithTimes);
  QTRY_COMPARE(f.chats.to("POST", reactions).size(), 1);
  QCOMPARE(f.chats.to("POST", reactions).first().json().value(QStringLiteral("reaction")).toString(), emoji);

  // A message that is still being sent, and then failed, opens nothing.
  f.chats.server.route("POST", QStringLiteral("/api/chats/%1/messages").arg(actions::kChatId), chat_json::failure(800));
  // Not awaited, as the message has to be examined while the send is still under way. runDetached
  // lets the task go on by itself and takes up its failure.
  runDetached(f.chats.state->sendMessage(actions::kChatId, QStringLiteral("Plate follows")),
              QStringLiteral("send a message"));
  // Fetched anew on each call, because the status of the message changes from pending to failed
  // during the checks.
  const auto local = [&] { return f.chats.room(actions::kChatId)->messages.last(); };
  QTRY_VERIFY(local().id < 0 && threadBubble(thread, local().id).bubble);
  QCOMPARE(local().status, QStringLiteral("pending"));
  longPress(thread, threadBubble(thread, local().id).at(QStringLiteral("bubble")));
  // No waiting is needed to show that nothing opened: longPress has already run the event loop
  // past the long-press time.
  QVERIFY(!f.root.findChild<MessageActionOverlay *>());
  QTRY_COMPARE(local().status, QStringLiteral("failed"));
  // The bubble is looked up again after the status change, as the thread may have replaced its
  // item.
  QTRY_VERIFY(threadBubble(thread, local().id).bubble);
  longPress(thread, threadBubble(thread, local().id).at(QStringLiteral("bubble")));
  QVERIFY(!f.root.findChild<MessageActionOverlay *>());
}

// Saves pictures for a person to look at; what is checked is that each step opens and that each
// file can be written. The pictures go to the temporary folder and replace those of an earlier
// run.
void MessageActionsTest::overlayScreenshots() {
  for (const auto &[dark, german] :
       {std::pair{false, false}, std::pair{true, true}, std::pair{false, true}, std::pair{true, false}}) {
    // Set before the fixture, so that all widgets of this round are built under the theme. The
    // language likewise is set before the chat screen is built.
    applyTheme(dark);
    Fixture f;
    if (german) f.root.findChild<AppLocalizationsScope *>()->setLocale(QLocale(QLocale::German));
    f.root.resize(1440, 900);
    auto *screen = new ChatScreen({}, false, &f.root);
    screen->resize(f.root.size());
    screen->show();
    f.chats.state->selectChat(actions::kChatId);
    QTRY_VERIFY(threadBubble(screen->thread(), actions::kReadWithTimes).bubble);
    QTest::qWait(50);
    const std::optional<QRect> pane = ChatPaneBoundsScope::globalRectOf(screen->thread());
    QVERIFY(pane);
    // Opened as the user does, from the bubble's actions button.
    QTest::mouseClick(screen->thread()->viewport(), Qt::LeftButton, {},
                      threadBubble(screen->thread(), actions::kReadWithTimes).at(QStringLiteral("actions")));
    QPointer<MessageActionOverlay> overlay = openedOverlay(&f.root);
    QVERIFY(overlay);
    QCOMPARE(overlay->placement().blur, *pane);
    // Gives each combination its own file name: nothing for light English, "-dark-de" for dark
    // German, "-de" for light German and "-dark" for dark English.
    const QString suffix = QStringLiteral("%1%2").arg(dark ? QStringLiteral("-dark") : QString(),
                                                      german ? QStringLiteral("-de") : QString());
    QVERIFY(f.root.grab().save(QDir::temp().filePath(QStringLiteral("vemtor-message-actions%1.png").arg(suffix))));
    // "More..." and "Share" are found by the same text in both languages, because the panel does
    // not translate these labels.
    overlay->panel()->tile(QStringLiteral("More..."))->click();
    QTRY_VERIFY(overlay->panel()->tile(QStringLiteral("Share")));
    QVERIFY(f.root.grab().save(QDir::temp().filePath(QStringLiteral("vemtor-message-actions-more%1.png").arg(suffix))));
    overlay->dismiss();
    QTRY_VERIFY(!overlay);
    // The dialogs and the toolbar are pictured for light English and dark German only, where both
    // flags are equal. These two rounds cover both themes and both languages.
    if (dark != german) continue;

    RunningVoid info(showMessageInfo(screen, f.message(actions::kReadWithoutTime)));
    MessageInfoDialog *dialog = shown<MessageInfoDialog>(&f.root);
    QVERIFY(dialog->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-message-info%1.png").arg(suffix))));
    dialog->close();
    Running<bool> forwarding(forwardChatMessages(screen, {f.message(actions::kJustSent)}));
    ForwardChatPicker *picker = shown<ForwardChatPicker>(&f.root);
    picker->toggle(41);
    picker->toggle(42);
    QTest::qWait(250);
    QVERIFY(picker->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-forward-picker%1.png").arg(suffix))));
    // Ends the waiting forward without sending anything, so the chats stay as they were and the
    // task is finished before the fixture goes.
    picker->reject();
    QCOMPARE(forwarding.result(), false);
    screen->toggleSelected(f.message(actions::kJustSent));
    QVERIFY(screen->selectionToolbar()->grab().save(
        QDir::temp().filePath(QStringLiteral("vemtor-selection-toolbar%1.png").arg(suffix))));
  }
  // Theme and style sheet belong to the application and would outlast this test, so the light
  // theme is restored and the style sheet removed.
  applyTheme(false);
  qApp->setStyleSheet(QString());
}

// Supplies a main that creates the QApplication the widgets need. The moc output is included after
// it because a class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(MessageActionsTest)
#include "message_actions_test.moc"
