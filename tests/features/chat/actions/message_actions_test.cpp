// test-label: message-actions
// The message action overlay against the stand-in's conversation of own messages: its placement,
// its pages and their conditions, closing before an action runs, and the thread of a chat screen
// opening it from its bubbles (with screenshots in both themes and languages).
#include "features/chat/actions/message_actions_fixture.h"

using namespace message_actions_fixture;

// Qt runs the slots in this order. Each builds its own Fixture, so no chat state carries over,
// except overlayPlacement, which calls the placement function alone and needs no window.
class MessageActionsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void overlayPlacement_data();
  void overlayPlacement();
  void overlayPanelPagesAndConditions();
  void overlayClosesBeforeTheActionRuns();
  void theThreadOpensTheOverlay();
  void aMessageJustSentCanBeEdited();
  void overlayScreenshots();
};

// Each row streams its values in column order: five inputs, then the expected corner, height limit
// and blurred area. The names must match those fetched in overlayPlacement().
void MessageActionsTest::overlayPlacement_data() {
  QTest::addColumn<QSize>("canvas");
  QTest::addColumn<std::optional<QPoint>>("anchor");
  QTest::addColumn<std::optional<QRect>>("bubble");
  QTest::addColumn<std::optional<QRect>>("pane");
  QTest::addColumn<bool>("mine");
  QTest::addColumn<QPoint>("topLeft");
  QTest::addColumn<int>("maxHeight");
  QTest::addColumn<QRect>("blur");
  const QSize canvas(1440, 900);  // L = 480, largest top 900 - 480 - 12 = 408
  // Ends at the window's right edge: 1010 + 430 = 1440.
  const QRect pane(1010, 0, 430, 900);
  // An own message lines up right edges: 1100 + 200 - 288 = 1012. The stack normally starts 46
  // above the bubble's top, which here would be 40 - 46 = -6, so it is held at 140.
  QTest::newRow("bubble at the very top holds 140")
      << canvas << std::optional<QPoint>() << std::optional<QRect>(QRect(1100, 40, 200, 50))
      << std::optional<QRect>(pane) << true << QPoint(1100 + 200 - 288, 140) << 480 << pane;
  // Another's message lines up left edges, at 1030. The top would be 830 - 46 = 784, beyond the
  // largest allowed 408.
  QTest::newRow("bubble near the bottom holds H - L - 12")
      << canvas << std::optional<QPoint>() << std::optional<QRect>(QRect(1030, 830, 200, 50))
      << std::optional<QRect>(pane) << false << QPoint(1030, 408) << 480 << pane;
  // Right edges would give 1250 + 185 - 288 = 1147, leaving 5 at the window's edge; the limit 1440
  // - 288 - 12 = 1140 applies. The top is the unclamped 300 - 46 = 254.
  QTest::newRow("far right of a 430-wide pane holds W - 300")
      << canvas << std::optional<QPoint>() << std::optional<QRect>(QRect(1250, 300, 185, 60))
      << std::optional<QRect>(pane) << true << QPoint(1440 - 300, 254) << 480 << pane;
  // The bubble's left edge at 4 is closer to the window's edge than the margin of 12 allows.
  QTest::newRow("another's bubble at the far left holds 12")
      << canvas << std::optional<QPoint>() << std::optional<QRect>(QRect(4, 300, 185, 60)) << std::optional<QRect>()
      << false << QPoint(12, 254) << 480 << QRect(0, 0, 1440, 900);
  // Works out to (576, 210).
  QTest::newRow("neither anchor nor bubble centres; no pane blurs the window")
      << canvas << std::optional<QPoint>() << std::optional<QRect>() << std::optional<QRect>() << true
      << QPoint((1440 - 288) / 2, (900 - 480) / 2) << 480 << QRect(0, 0, 1440, 900);
  // Under the anchor the stack would end at 808 + 480 = 1288, past the window's 900, so it goes
  // above: 800 - 480 - 8 = 312. For an own message it reaches to the left, with x = 440.
  QTest::newRow("an anchor low down puts the stack above it")
      << canvas << std::optional<QPoint>(QPoint(700, 800)) << std::optional<QRect>() << std::optional<QRect>() << true
      << QPoint(700 - 288 + 28, 800 - 480 - 8) << 480 << QRect(0, 0, 1440, 900);
  // Here there is room below, as 208 + 480 = 688. For another's message the stack reaches to the
  // right from x = 272.
  QTest::newRow("an anchor higher up puts the stack under it")
      << canvas << std::optional<QPoint>(QPoint(300, 200)) << std::optional<QRect>() << std::optional<QRect>() << false
      << QPoint(300 - 28, 208) << 480 << QRect(0, 0, 1440, 900);
  // 152 is the top limit 140 plus the margin 12, so the height is 408 and the stack spans 140 to
  // 548. The largest top, 560 - 408 - 12, is also 140.
  QTest::newRow("a short window lowers the limit")
      << QSize(900, 560) << std::optional<QPoint>() << std::optional<QRect>(QRect(400, 500, 100, 40))
      << std::optional<QRect>() << false << QPoint(400, 140) << 560 - 152 << QRect(0, 0, 900, 560);
  // Only the part inside the window is blurred: 1440 - 1200 = 240 wide and 900 high. The stack is
  // still centred on the window, not on the pane.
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
  // The margins are zero, so the expected numbers follow from the canvas and the rectangles alone.
  const MessageActionPlacement placement = placeMessageActionStack(canvas, QMargins(), anchor, bubble, pane, mine);
  QTEST(placement.topLeft, "topLeft");
  QTEST(placement.maxHeight, "maxHeight");
  QTEST(placement.blur, "blur");
}

// Opens three overlays in turn, changing the message and the handlers between them, to show which
// tiles are missing, which are disabled and which change their label.
void MessageActionsTest::overlayPanelPagesAndConditions() {
  Fixture f;
  const AppLocalizations &texts = AppLocalizations::of(&f.root);
  int reports = 0;
  MessageActions all;
  all.onReply = all.onCopy = all.onForward = all.onShare = all.onPin = all.onToggleStar = all.onEdit = all.onAddNote =
      all.onSelect = all.onDelete = [] {};
  all.onInfo = [] {};

  // An own text message past its deadline: Message info on page 1, Edit disabled on page 2, and
  // no report action given, so Report greyed out.
  QPointer<MessageActionOverlay> overlay = openOverlay(f, f.message(actions::kReadWithoutTime), true, all);
  // The QPointer clears itself when the overlay is deleted, so `!overlay` in these tests means
  // destroyed, not just hidden.
  QVERIFY(overlay);
  MessageActionPanel *panel = overlay->panel();
  QCOMPARE(labels(panel), (QStringList{texts.reply(), texts.forward(), texts.copy(), texts.messageInfo(), texts.star(),
                                       texts.delete_(), QStringLiteral("More...")}));
  QVERIFY(panel->tile(texts.delete_())->destructive());
  panel->tile(QStringLiteral("More..."))->click();
  // Wait for a tile found only on page 2 before reading the labels, or the old page could be
  // compared.
  QTRY_VERIFY(panel->tile(texts.pin()));
  // Edit, Share and "More..." are matched by literal text, not through `texts`;
  // overlayScreenshots() finds the last two by the same words in German.
  QCOMPARE(labels(panel),
           (QStringList{texts.pin(), texts.addTextToNote(), QStringLiteral("Edit"), QStringLiteral("Share"),
                        texts.select(), texts.report(), QStringLiteral("More...")}));
  // For an own message, an action that cannot be used stays in its place, greyed out, rather than
  // disappearing.
  QVERIFY(!panel->tile(QStringLiteral("Edit"))->isEnabled());
  QVERIFY(!panel->tile(texts.report())->isEnabled());
  // "More..." again returns to page 1 and nothing closed.
  panel->tile(QStringLiteral("More..."))->click();
  QTRY_VERIFY(panel->tile(texts.reply()));
  QVERIFY(overlay && overlay->isVisible());
  overlay->dismiss();
  // The same QPointer is used for the next overlay, so this one's deletion has to be confirmed
  // first.
  QTRY_VERIFY(!overlay);

  // Another's message: no Message info, no Edit, Report enabled; starred and selected flip labels.
  MessageActions others = all;
  // `others` starts as a copy of `all`, so onEdit is still set; an empty function takes onInfo
  // away.
  others.onInfo = {};
  others.onReport = [&] { ++reports; };
  MessageActionOverlay::Options options;
  options.look = MessagePreviewLook{
      .message = f.message(actions::kPartnerMessage), .isMine = false, .isStarred = true, .isSelected = true};
  overlay = MessageActionOverlay::open(&f.root, options, others);
  // A plain pointer into the overlay, so it has to be fetched again: the earlier panel went with
  // its overlay.
  panel = overlay->panel();
  QVERIFY(!panel->tile(texts.messageInfo()));
  QVERIFY(panel->tile(texts.unstar()));
  panel->tile(QStringLiteral("More..."))->click();
  QTRY_VERIFY(panel->tile(texts.unselect()));
  // Missing altogether although an edit handler was given, so the tile does not depend on the
  // handler alone.
  QVERIFY(!panel->tile(QStringLiteral("Edit")));
  QVERIFY(panel->tile(texts.report())->isEnabled());
  panel->tile(texts.report())->click();
  // The handler runs only after the overlay has closed, so once the count is 1 the next check
  // needs no waiting.
  QTRY_COMPARE(reports, 1);
  QVERIFY(!overlay);

  // An own message still in its edit window offers Edit.
  overlay = openOverlay(f, f.message(actions::kJustSent), true, all);
  overlay->panel()->tile(QStringLiteral("More..."))->click();
  QTRY_VERIFY(overlay->panel()->tile(QStringLiteral("Edit")));
  QVERIFY(overlay->panel()->tile(QStringLiteral("Edit"))->isEnabled());
  overlay->dismiss();
}

// A handler may open a dialog over the chat, so the overlay must be out of the widget tree before
// it runs. The later parts cover the other ways of closing: a reaction, a click outside and
// Escape.
void MessageActionsTest::overlayClosesBeforeTheActionRuns() {
  Fixture f;
  const AppLocalizations &texts = AppLocalizations::of(&f.root);
  bool overlayGoneWhenRun = false;
  QString reaction;
  MessageActions run;
  run.onForward = [&] {
    // Looks for any overlay still under the window, so one that was merely hidden would fail the
    // test.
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
  // Checked without waiting: the overlay is out of sight as soon as the click returns, while the
  // handler may follow later.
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
  // Both clicks are sent to the overlay itself, not to a child under the point, so the overlay's
  // own handling of the position decides.
  QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->stack()->geometry().center());
  QVERIFY(overlay && overlay->isVisible());
  // The made-up bubble's right edge is 700 + 260 = 960, which puts the stack's left edge at 960 -
  // 288 = 672, well away from this point.
  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
  QTRY_VERIFY(!overlay);

  // Over the chat screen, Escape closes the overlay and leaves the conversation open.
  ChatScreen screen({}, false, &f.root);
  f.chats.state->chats().selectChat(actions::kChatId);
  deliverStateAnnouncements();
  overlay = openOverlay(f, f.message(actions::kJustSent), true, run);
  // The key goes to the chat screen, not to the overlay. The overlay has to take it first, or the
  // screen could act on it and leave the conversation.
  QTest::keyClick(&screen, Qt::Key_Escape);
  QTRY_VERIFY(!overlay);
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(actions::kChatId));

  // Nothing opens for a message the server does not have yet.
  ChatMessage pending = f.message(actions::kJustSent);
  // Only the status of the copy changes. The same message opened the overlay above, so the refusal
  // comes from the status.
  for (const QString &status : {QStringLiteral("pending"), QStringLiteral("failed")}) {
    pending.status = status;
    QVERIFY(!openOverlay(f, pending, true, run));
  }
}

// All parts share one chat screen. Each one waits for its overlay to be destroyed before the next
// begins, because openedOverlay() would otherwise return the old one.
void MessageActionsTest::theThreadOpensTheOverlay() {
  Fixture f;
  const AppLocalizations &texts = AppLocalizations::of(&f.root);
  ChatScreen *screen = openChatScreen(f);
  Messages *thread = screen->thread();
  QVERIFY(threadBubble(thread, actions::kReadWithTimes).bubble);
  const std::optional<QRect> pane = ChatPaneBoundsScope::globalRectOf(thread);
  QVERIFY(pane);

  // The actions button: the overlay over the pane, the message drawn by the bubble; Reply closes
  // it and puts the reply bar over the composer.
  ThreadBubble own = threadBubble(thread, actions::kReadWithTimes);
  QTest::mouseClick(thread->viewport(), Qt::LeftButton, {}, own.at(QStringLiteral("actions")));
  QPointer<MessageActionOverlay> overlay = openedOverlay(&f.root);
  QVERIFY(overlay);
  QCOMPARE(overlay->placement().blur, *pane);
  QVERIFY(drawnByTheBubble(overlay->findChild<MessageContextPreview *>(
      QStringLiteral("message-action-preview-%1").arg(actions::kReadWithTimes))));
  // The column fits without scrolling, so no scroll bar cuts into the message and the panel.
  QCOMPARE(overlay->stack()->findChild<QScrollArea *>()->viewport()->width(), overlay->stack()->width());
  overlay->panel()->tile(texts.reply())->click();
  QTRY_VERIFY(!overlay);
  // Reply runs after the overlay has closed, so its effects on the screen are waited for one by
  // one.
  QTRY_VERIFY(screen->replyTarget() && screen->replyTarget()->id == actions::kReadWithTimes);
  QTRY_VERIFY(screen->composer()->replyBar()->isVisible());
  // focusWidget() names the child that holds or would get the focus, so this works even when the
  // window is not the active one.
  QTRY_COMPARE(f.root.focusWidget(), screen->composer()->field());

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
  // No waiting needed: the info dialog is opened by the handler, which runs after the overlay is
  // gone.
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
  // Searched from the window rather than the overlay. The inner parentheses mark the assignment as
  // intended; it is repeated on each try.
  QTRY_VERIFY((picker = f.root.findChild<ReactionPickerSurface *>()));
  // value() gives null when there are fewer than three cells, which the next check reports, where
  // an index would run out of range.
  EmojiCell *cell = picker->findChildren<EmojiCell *>().value(2);
  QVERIFY(cell);
  // Read from the cell, so the test does not depend on which emoji comes third, and before the
  // click, which may destroy the cell.
  const QString emoji = cell->text();
  cell->click();
  QTRY_VERIFY(!overlay);
  const QString reactions = QStringLiteral("/messages/%1/reactions").arg(actions::kReadWithTimes);
  QTRY_COMPARE(f.chats.to("POST", reactions).size(), 1);
  QCOMPARE(f.chats.to("POST", reactions).first().json().value(QStringLiteral("reaction")).toString(), emoji);

  // A message that is still being sent, and then failed, opens nothing.
  f.chats.server.route("POST", QStringLiteral("/api/chats/%1/messages").arg(actions::kChatId), chat_json::failure(800));
  // Not awaited: the test has to look at the message while the send is still under way.
  runDetached(f.chats.state->chats().sendMessage(actions::kChatId, QStringLiteral("Plate follows")),
              QStringLiteral("send a message"));
  // Reads the room afresh on each call, as the message's state changes while the test runs.
  const auto local = [&] { return f.chats.room(actions::kChatId)->messages.last(); };
  // A negative id marks a message that exists only locally. Its bubble must be in the thread
  // before it can be pressed.
  QTRY_VERIFY(local().id < 0 && threadBubble(thread, local().id).bubble);
  QCOMPARE(local().status, QStringLiteral("pending"));
  longPress(thread, threadBubble(thread, local().id).at(QStringLiteral("bubble")));
  // longPress() has already waited past the threshold with events running, so an overlay would
  // exist by now. openedOverlay() would spend its full two seconds to find none.
  QVERIFY(!f.root.findChild<MessageActionOverlay *>());
  QTRY_COMPARE(local().status, QStringLiteral("failed"));
  // The thread may have redrawn the message on failure, so the bubble is looked up again.
  QTRY_VERIFY(threadBubble(thread, local().id).bubble);
  longPress(thread, threadBubble(thread, local().id).at(QStringLiteral("bubble")));
  QVERIFY(!f.root.findChild<MessageActionOverlay *>());
}

// Follows one message all the way: from the composer to the server's copy, through the overlay's
// Edit to the dialog, then the PUT request and the changed text in the chat state.
void MessageActionsTest::aMessageJustSentCanBeEdited() {
  Fixture f;
  ChatScreen *screen = openChatScreen(f);
  Messages *thread = screen->thread();
  QVERIFY(threadBubble(thread, actions::kReadWithTimes).bubble);

  // Sent from the composer; once the server's copy replaced the pending one, Edit is offered.
  screen->composer()->field()->setPlainText(QStringLiteral("Loading at 7:30"));
  screen->composer()->sendButton()->click();
  const auto sent = [&] { return f.chats.room(actions::kChatId)->messages.last(); };
  // The id alone is not enough: before the send, the last message may be a sample one that already
  // has a positive id. The text tells them apart.
  QTRY_VERIFY(sent().id > 0 && sent().body == QStringLiteral("Loading at 7:30"));
  // Kept from here on, so the later lookups do not depend on the message staying last in the room.
  const qint64 id = sent().id;
  QTRY_VERIFY(threadBubble(thread, id).bubble);
  QTest::mouseClick(thread->viewport(), Qt::LeftButton, {}, threadBubble(thread, id).at(QStringLiteral("actions")));
  QPointer<MessageActionOverlay> overlay = openedOverlay(&f.root);
  QVERIFY(overlay);
  overlay->panel()->tile(QStringLiteral("More..."))->click();
  QTRY_VERIFY(overlay->panel()->tile(QStringLiteral("Edit")));
  QVERIFY(overlay->panel()->tile(QStringLiteral("Edit"))->isEnabled());
  overlay->panel()->tile(QStringLiteral("Edit"))->click();
  auto *dialog = shown<EditMessageDialog>(&f.root);
  QVERIFY(dialog);
  dialog->field()->setPlainText(QStringLiteral("Loading at 8:00"));
  dialog->saveButton()->click();
  QTRY_COMPARE(f.chats.to("PUT", QStringLiteral("/messages/%1").arg(id)).size(), 1);
  // The request is recorded before its answer reaches the chat state, so the edited copy needs a
  // wait of its own. f.message() fetches it anew on each try.
  QTRY_VERIFY(f.message(id).wasEdited());
  QCOMPARE(f.message(id).body, std::optional<QString>(QStringLiteral("Loading at 8:00")));
}

// Writes two overlay pictures for each of the four theme and language pairs, and three more for
// two of the pairs, 14 in all. Nothing compares the images; the test fails only if a step or a
// save does.
void MessageActionsTest::overlayScreenshots() {
  for (const auto &[dark, german] :
       {std::pair{false, false}, std::pair{true, true}, std::pair{false, true}, std::pair{true, false}}) {
    // Before the fixture, so that its widgets are built under the right theme.
    applyTheme(dark);
    Fixture f;
    // Before the chat screen is built, so that it starts in German.
    if (german) f.root.findChild<AppLocalizationsScope *>()->setLocale(QLocale(QLocale::German));
    // The same canvas size as in most rows of overlayPlacement_data().
    f.root.resize(1440, 900);
    auto *screen = new ChatScreen({}, false, &f.root);
    screen->resize(f.root.size());
    screen->show();
    f.chats.state->chats().selectChat(actions::kChatId);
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
    // Dark and German together give "-dark-de"; light and English give an empty suffix. Each pair
    // thus has its own file names, and a later run overwrites them.
    const QString suffix = QStringLiteral("%1%2").arg(dark ? QStringLiteral("-dark") : QString(),
                                                      german ? QStringLiteral("-de") : QString());
    // Grabs the whole window, so the picture shows the overlay and the blurred pane behind it.
    // save() returns false if the file cannot be written.
    QVERIFY(f.root.grab().save(QDir::temp().filePath(QStringLiteral("vemtor-message-actions%1.png").arg(suffix))));
    overlay->panel()->tile(QStringLiteral("More..."))->click();
    // Share is on page 2 only, so its tile shows that the page has changed before the second
    // picture.
    QTRY_VERIFY(overlay->panel()->tile(QStringLiteral("Share")));
    QVERIFY(f.root.grab().save(QDir::temp().filePath(QStringLiteral("vemtor-message-actions-more%1.png").arg(suffix))));
    overlay->dismiss();
    QTRY_VERIFY(!overlay);
    // Only light English and dark German go on; those two cover both themes and both languages.
    if (dark != german) continue;

    RunningVoid info(showMessageInfo(screen, f.message(actions::kReadWithoutTime)));
    MessageInfoDialog *dialog = shown<MessageInfoDialog>(&f.root);
    QVERIFY(dialog->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-message-info%1.png").arg(suffix))));
    dialog->close();
    // Left running while the picker is open; it can give its result only after the picker closes.
    Running<bool> forwarding(forwardChatMessages(screen, {f.message(actions::kJustSent)}));
    ForwardChatPicker *picker = shown<ForwardChatPicker>(&f.root);
    picker->toggle(41);
    picker->toggle(42);
    QTest::qWait(250);
    QVERIFY(picker->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-forward-picker%1.png").arg(suffix))));
    picker->reject();
    // Rejecting the picker counts as not forwarded, even with two chats chosen. Waiting for the
    // result also ends the task before the fixture is destroyed.
    QCOMPARE(forwarding.result(), false);
    // Selects one message, so the toolbar is pictured with a selection.
    screen->toggleSelected(f.message(actions::kJustSent));
    QVERIFY(screen->selectionToolbar()->grab().save(
        QDir::temp().filePath(QStringLiteral("vemtor-selection-toolbar%1.png").arg(suffix))));
  }
  // The theme belongs to the application and outlasts the fixtures, so it is set back to light and
  // the style sheet is cleared.
  applyTheme(false);
  qApp->setStyleSheet(QString());
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it;
// without that the program would not link.
QTEST_MAIN(MessageActionsTest)
#include "message_actions_test.moc"
