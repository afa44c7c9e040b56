// test-label: message-actions
// The message operations against the stand-in's conversation of own messages with edit
// deadlines: the delete chooser, the edit rule and dialog, forwarding through the picker,
// sharing, the message info and the selection rules.
#include "features/chat/actions/message_actions_fixture.h"

using namespace message_actions_fixture;

class MessageOperationsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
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
};

void MessageOperationsTest::deleteChooser() {
  Fixture f;
  // Own plus another's: only for me.
  {
    // One foreign message in the list is enough to disable deletion for everyone, although the
    // other is one's own. The explanation does not give that reason here; it only counts the
    // messages.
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
    // The disabled button comes from the message's state here, not from who wrote it, and the
    // explanation changes with it. Cancelling gives nullopt, which callers must keep apart from
    // the two delete actions.
    Running<std::optional<MessageDeleteAction>> running(
        chooseDeleteAction(&f.root, {f.message(actions::kDeletedForEveryone)}));
    auto *dialog = shown<DeleteMessageDialog>(&f.root);
    QCOMPARE(dialog->explanation(), QStringLiteral("Deleted-message placeholders can only be removed for you."));
    QVERIFY(!dialog->forEveryoneButton()->isEnabled());
    dialog->cancelButton()->click();
    QCOMPARE(running.result(), std::nullopt);
  }
  // One own message: for everyone; Escape gives none.
  {
    // With a single message the explanation uses the singular and names no number.
    Running<std::optional<MessageDeleteAction>> running(chooseDeleteAction(&f.root, {f.message(actions::kJustSent)}));
    auto *dialog = shown<DeleteMessageDialog>(&f.root);
    QCOMPARE(dialog->explanation(), QStringLiteral("Choose how to delete this message."));
    dialog->forEveryoneButton()->click();
    QCOMPARE(running.result(), std::optional<MessageDeleteAction>(MessageDeleteAction::everyone));
  }
  {
    Running<std::optional<MessageDeleteAction>> running(chooseDeleteAction(&f.root, {f.message(actions::kJustSent)}));
    // Escape has to end the wait with the same nullopt as the cancel button, otherwise the caller
    // would stay suspended on a dialog that is gone.
    QTest::keyClick(shown<DeleteMessageDialog>(&f.root), Qt::Key_Escape);
    QCOMPARE(running.result(), std::nullopt);
  }
}

void MessageOperationsTest::editRule_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<bool>("deleted");
  // The column is an optional so that a deadline that is missing, S(), and one that is present but
  // empty, S(""), are separate rows. Both must make the message uneditable.
  QTest::addColumn<std::optional<QString>>("until");
  QTest::addColumn<bool>("editable");
  using S = std::optional<QString>;
  // The clock: 2026-12-14 10:00 UTC, in Berlin (11:00 local).
  QTest::newRow("deadline ahead, zone Z") << "text" << false << S("2026-12-14T10:05:00Z") << true;
  // The limit is inclusive: a deadline equal to the clock still allows the edit. The row also
  // covers fractions of a second.
  QTest::newRow("exactly at the deadline") << "text" << false << S("2026-12-14T10:00:00.000Z") << true;
  // The offset makes this 09:00:01 UTC, which lies before the clock's 10:00:00 UTC. If the offset
  // were ignored, the deadline would read as one second ahead and the message would count as
  // editable.
  QTest::newRow("one second past") << "text" << false << S("2026-12-14T10:00:01+01:00") << false;
  // 11:30 at +01:00 is 10:30 UTC, half an hour ahead of the clock. A blank between date and time
  // has to parse like the T.
  QTest::newRow("blank for T, offset") << "text" << false << S("2026-12-14 11:30:00+01:00") << true;
  // Without a zone the clock's zone applies: 11:00:30 in Berlin is 10:00:30 UTC, thirty seconds
  // ahead.
  QTest::newRow("no zone is local time, ahead") << "text" << false << S("2026-12-14 11:00:30") << true;
  // 10:59:59 in Berlin is 09:59:59 UTC, one second too late. Read as UTC it would be almost an
  // hour ahead, so this row is the one that fails if the local reading is lost.
  QTest::newRow("no zone is local time, past") << "text" << false << S("2026-12-14T10:59:59") << false;
  QTest::newRow("missing") << "text" << false << S() << false;
  QTest::newRow("empty") << "text" << false << S("") << false;
  // Text that cannot be parsed counts as no deadline at all, and without a deadline there is no
  // editing.
  QTest::newRow("unreadable") << "text" << false << S("tomorrow") << false;
  // The deadline is a full day ahead in this row and the next two, so only the type or the deleted
  // flag can be what forbids the edit.
  QTest::newRow("location") << "location" << false << S("2026-12-15T10:00:00Z") << false;
  QTest::newRow("document") << "document" << false << S("2026-12-15T10:00:00Z") << false;
  QTest::newRow("deleted for everyone") << "text" << true << S("2026-12-15T10:00:00Z") << false;
}

void MessageOperationsTest::editRule() {
  QFETCH(QString, type);
  QFETCH(bool, deleted);
  QFETCH(std::optional<QString>, until);
  ChatMessage message;
  message.messageType = type;
  message.isDeletedForEveryone = deleted;
  message.canEditUntil = until;
  // A fixed moment and zone make the rows independent of the machine's time and settings. Berlin
  // is at UTC+1 in December.
  const chat_display::ChatClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC),
                                      QTimeZone("Europe/Berlin")};
  // QTEST compares with the current row's "editable" column, so that column needs no QFETCH.
  QTEST(canEditMessage(message, clock), "editable");
}

void MessageOperationsTest::editDialogReturnsOnlyRealChanges() {
  // The program's style: its padding and border must leave the field's line whole.
  applyTheme(false);
  Fixture f;
  // This is a copy, so the blanks put around the body reach the dialog but leave the fixture's
  // stored message as it was.
  ChatMessage message = f.message(actions::kJustSent);
  message.body = QStringLiteral("  Plate KS-482-TR  ");
  // Opens the dialog anew for each case, optionally replaces the text, then saves or cancels.
  // QVERIFY cannot be used inside, as it leaves the function without a value; a failed check
  // therefore returns a marker text, which no expected result equals and which the outer QCOMPARE
  // prints.
  const auto edit = [&](std::optional<QString> typed, bool save) {
    Running<std::optional<QString>> running(showEditMessageDialog(&f.root, message));
    auto *dialog = shown<EditMessageDialog>(&f.root);
    const QPlainTextEdit *field = dialog->field();
    // One line needs the font's line spacing plus the document margin above and below; a lower
    // viewport would cut the text.
    if (field->viewport()->height() < field->fontMetrics().lineSpacing() + 2 * int(field->document()->documentMargin()))
      return std::optional<QString>(QStringLiteral("<line cut>"));
    // Offered without the blanks around it.
    if (dialog->field()->toPlainText() != QStringLiteral("Plate KS-482-TR"))
      return std::optional<QString>(QStringLiteral("<not trimmed>"));
    // The caret waits at the end of the text, where typing goes on.
    if (field->textCursor().position() != field->toPlainText().size())
      return std::optional<QString>(QStringLiteral("<caret at %1>").arg(field->textCursor().position()));
    // With nullopt the field keeps the text the dialog offered, which stands for saving without
    // typing.
    if (typed) dialog->field()->setPlainText(*typed);
    (save ? dialog->saveButton() : dialog->cancelButton())->click();
    return running.result();
  };
  // The stored body has blanks around it and the field does not, yet this is no change: the
  // comparison must be between trimmed texts.
  QCOMPARE(edit(std::nullopt, true), std::nullopt);
  // Only the surrounding white space differs, including a line break and a tab, so no edit is
  // reported.
  QCOMPARE(edit(QStringLiteral("\n  Plate KS-482-TR \t"), true), std::nullopt);
  // Blank input gives nullopt and not an empty string, so a message cannot be emptied by editing
  // it.
  QCOMPARE(edit(QStringLiteral("   "), true), std::nullopt);
  // The text really differs here; cancelling alone is what discards it.
  QCOMPARE(edit(QStringLiteral("Plate KS-519-TR"), false), std::nullopt);
  // A real change comes back trimmed, ready to be sent as it is.
  QCOMPARE(edit(QStringLiteral(" Plate KS-519-TR\n"), true), std::optional<QString>(QStringLiteral("Plate KS-519-TR")));

  // Through the chat screen: the server refuses a late edit and its message shows.
  ChatScreen screen({}, false, &f.root);
  f.chats.state->chats().selectChat(actions::kChatId);
  deliverStateAnnouncements();
  // The task runs up to the open dialog and stays suspended there while the lines below type and
  // save. Only finish() waits for the request and its refusal.
  RunningVoid late(screen.editMessage(f.message(actions::kReadWithoutTime)));
  auto *dialog = shown<EditMessageDialog>(&f.root);
  dialog->field()->setPlainText(QStringLiteral("Thursday works, the address please."));
  dialog->saveButton()->click();
  QVERIFY(late.finish());
  // Exactly one PUT shows that the edit did go out, so the refusal came from the server and not
  // from a check beforehand, and that it was not repeated.
  QCOMPARE(f.chats.to("PUT", QStringLiteral("/messages/%1").arg(actions::kReadWithoutTime)).size(), 1);
  QCOMPARE(MessageBar::current(&screen)->text(), QStringLiteral("This message can no longer be edited."));
}

void MessageOperationsTest::forwardLeavesOutPlaceholdersRepeatsAndLocalMessages() {
  Fixture f;
  // A deleted placeholder alone: no picker, false.
  QCOMPARE(awaitTask(forwardChatMessages(&f.root, {f.message(actions::kDeletedForEveryone)})), false);
  // The false result alone could also come from a picker that was closed. No picker among the
  // root's children proves that none was opened.
  QVERIFY(f.root.findChildren<ForwardChatPicker *>().isEmpty());

  // A message that exists only here goes nowhere; the repeat goes once; the others in order.
  ChatMessage local = f.message(actions::kJustSent);
  // A negative id marks a message that the server does not know, so there is nothing there to
  // forward.
  local.id = -3;
  local.status = QStringLiteral("failed");
  const ChatMessage sent = f.message(actions::kJustSent);
  const ChatMessage read = f.message(actions::kReadWithTimes);
  // Five entries go in: local, sent, placeholder, read and sent again. The local one, the
  // placeholder and the repeat drop out, which leaves sent and read, in the order of their first
  // appearance.
  QVERIFY(f.forward({local, sent, f.message(actions::kDeletedForEveryone), read, sent}, {41, 42}));
  // Both targets must receive the full list in the same order.
  QCOMPARE(f.forwardedSources(41), (QList<qint64>{actions::kJustSent, actions::kReadWithTimes}));
  QCOMPARE(f.forwardedSources(42), (QList<qint64>{actions::kJustSent, actions::kReadWithTimes}));
  // The copies arrive in the targets.
  QTRY_VERIFY(f.chats.room(41) && f.chats.room(41)->messages.last().wasForwarded());
}

void MessageOperationsTest::forwardTellsHowManyChats() {
  Fixture f;
  QList<ChatMessage> five;
  // Placeholders are passed over because forwarding would drop them and the count of five would no
  // longer hold.
  for (const ChatMessage &m : f.chats.room(actions::kChatId)->messages)
    if (!m.isDeletedForEveryone && five.size() < 5) five.append(m);
  // Guards the premise: with fewer usable messages in the room, the checks below would fail for a
  // misleading reason.
  QCOMPARE(five.size(), 5);
  QVERIFY(f.forward(five, {42}));
  QCOMPARE(f.forwardedSources(42).size(), 5);
  // Five messages to one chat still give the singular text, since the bar counts chats and not
  // messages.
  QCOMPARE(f.bar(), QStringLiteral("Message forwarded."));
  // The third target is the chat the message comes from; it is allowed and counted like the
  // others.
  QVERIFY(f.forward({f.message(actions::kPartnerMessage)}, {41, 42, actions::kChatId}));
  QCOMPARE(f.bar(), QStringLiteral("Forwarded to 3 chats"));

  // Closing the picker forwards nothing.
  Running<bool> running(forwardChatMessages(&f.root, {f.message(actions::kPartnerMessage)}));
  // Closing gives false, the same result as having nothing to forward, and no exception.
  shown<ForwardChatPicker>(&f.root)->closeButton()->click();
  QCOMPARE(running.result(), false);
}

void MessageOperationsTest::forwardPickerKeepsChoicesTheSearchHides() {
  Fixture f;
  ChatRoom noParticipants;
  noParticipants.id = 77;
  // The candidates are passed in a fixed order, 41, 42 and then kChatId, which the checks on the
  // result rely on.
  Running<std::optional<QList<ChatRoom>>> running(showForwardChatPicker(
      &f.root, {*f.chats.room(41), *f.chats.room(42), *f.chats.room(actions::kChatId)}, std::optional<qint64>(1)));
  ForwardChatPicker *picker = shown<ForwardChatPicker>(&f.root);
  // Without a choice the send button is hidden, so an empty choice cannot be sent.
  QVERIFY(!picker->sendButton()->isVisible());
  picker->toggle(actions::kChatId);
  picker->toggle(41);
  QVERIFY(picker->sendButton()->isVisibleTo(picker));
  QCOMPARE(picker->sendButton()->text(), QStringLiteral("Forward to 2 chats"));
  // Searching by the context, the partner's company and the last message's text.
  picker->searchField()->setText(QStringLiteral("  GRAZ "));
  QCOMPARE(picker->shownChatIds(), QList<qint64>{actions::kChatId});
  picker->searchField()->setText(QStringLiteral("vardar"));
  QCOMPARE(picker->shownChatIds(), QList<qint64>{42});
  // The list shows only chat 42, which was never chosen, while the button still counts the two
  // hidden choices. The choice is kept apart from the filtered list.
  QCOMPARE(picker->sendButton()->text(), QStringLiteral("Forward to 2 chats"));
  picker->searchField()->setText(QStringLiteral("no such chat"));
  QCOMPARE(picker->emptyText()->text(), QStringLiteral("No matching chats"));
  QVERIFY(picker->emptyText()->isVisible());
  // Sending works even while the search matches nothing, and must return the hidden choices.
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
  // An empty candidate list has a text of its own, different from the one for a search without
  // matches.
  QCOMPARE(picker->emptyText()->text(), QStringLiteral("No chats yet"));
  picker->reject();
  QCOMPARE(empty.result(), std::nullopt);
}

void MessageOperationsTest::forwardReportsOneFailingTarget() {
  Fixture f;
  // Must be set before forwarding starts. Only chat 42 refuses; the other targets keep the normal
  // answers.
  actions::failForwardsTo(f.chats.server, 42);
  const ChatMessage message = f.message(actions::kReadWithTimes);
  // The failing target stands in the middle, so the check on kChatId below shows that the
  // remaining targets are still served. One failure makes the whole result false, even though two
  // chats have received the message.
  QCOMPARE(f.forward({message}, {41, 42, actions::kChatId}), false);
  QCOMPARE(f.bar(), QStringLiteral("This conversation no longer accepts messages."));
  // The others stay forwarded.
  QCOMPARE(f.forwardedSources(41), QList<qint64>{actions::kReadWithTimes});
  QCOMPARE(f.forwardedSources(actions::kChatId), QList<qint64>{actions::kReadWithTimes});
}

void MessageOperationsTest::shareTextOrFreshDownload() {
  Fixture f;
  // An attachment name without an address: its text form.
  ChatMessage named = f.message(actions::kPartnerMessage);
  // The body is removed so that the attachment's name is the text left to share.
  named.body.reset();
  named.messageType = QStringLiteral("document");
  named.attachmentName = QStringLiteral("CMR-0533.pdf");
  awaitTask(shareChatMessage(&f.root, named));
  QCOMPARE(f.sheet.shared.size(), 1);
  QCOMPARE(f.sheet.shared.last().text, QStringLiteral("CMR-0533.pdf"));
  // No file may be attached, because without an address there is nothing to download.
  QVERIFY(!f.sheet.shared.last().file);

  // A download that fails says so and shares nothing.
  f.chats.server.route("GET", QStringLiteral("/api/chat-media/48/missing.pdf"), StandinResponse::empty(404));
  ChatMessage missing = named;
  missing.attachmentUrl = f.chats.server.apiBaseUrl() + QStringLiteral("/chat-media/48/missing.pdf");
  missing.attachmentMime = QStringLiteral("application/pdf");
  awaitTask(shareChatMessage(&f.root, missing));
  QCOMPARE(f.bar(), QStringLiteral("Unable to download this file."));
  // The count is still one from the first share: the sheet was not opened for the failed download.
  QCOMPARE(f.sheet.shared.size(), 1);

  // A download that works is shared as the file, fetched fresh each time with the token.
  f.chats.server.route("GET", QStringLiteral("/api/chat-media/48/cmr.pdf"),
                       StandinResponse::raw(200, QByteArray("%PDF-1.4 sample"), "application/pdf"));
  ChatMessage file = missing;
  file.attachmentUrl = f.chats.server.apiBaseUrl() + QStringLiteral("/chat-media/48/cmr.pdf");
  // Without a name the shared file needs a substitute, which is checked below as
  // "message-attachment".
  file.attachmentName.reset();
  for (int i = 0; i < 2; ++i) awaitTask(shareChatMessage(&f.root, file));
  const QList<StandinRequest> downloads = f.chats.to("GET", QStringLiteral("/chat-media/48/cmr.pdf"));
  // Two shares cause two requests. A copy kept from the first one would leave the count at one.
  QCOMPARE(downloads.size(), 2);
  QVERIFY(downloads.first().header("authorization").startsWith("Bearer "));
  QCOMPARE(f.sheet.shared.last().file->name, QStringLiteral("message-attachment"));
  QCOMPARE(f.sheet.shared.last().file->bytes, QByteArray("%PDF-1.4 sample"));
  QCOMPARE(f.sheet.shared.last().subject, QStringLiteral("Vemtor attachment from Driton Gashi"));
}

void MessageOperationsTest::messageInfoStatusRows() {
  Fixture f;
  // The setting applies to the whole process, so it is handed back to the system before the test
  // ends.
  chat_display::overrideSystemUses24HourClock(true);
  // Builds the dialog directly, without waiting for it to close. It deletes itself on closing, so
  // the pointer must not be used after close() and has to be assigned again.
  const auto info = [&](qint64 id) {
    auto *dialog = new MessageInfoDialog(f.message(id), &f.root);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
  };
  // Read, but without a read time.
  MessageInfoDialog *dialog = info(actions::kReadWithoutTime);
  QVERIFY(dialog->row(QStringLiteral("message-info-read"))->highlighted());
  // "Time unavailable" stands for a state that was reached at an unknown time, as opposed to "Not
  // yet" for one that was not reached. The delivered row follows from the message having been
  // read.
  QCOMPARE(dialog->row(QStringLiteral("message-info-read"))->timeText(), QStringLiteral("Time unavailable"));
  QCOMPARE(dialog->row(QStringLiteral("message-info-delivered"))->timeText(), QStringLiteral("Time unavailable"));
  // Only the furthest state is highlighted; once the message is read, the sent row is plain.
  QVERIFY(!dialog->row(QStringLiteral("message-info-sent"))->highlighted());
  QVERIFY(dialog->width() >= 460 && dialog->width() <= 580 && dialog->height() <= 680);
  dialog->close();
  // Just sent: delivered and read not yet.
  dialog = info(actions::kJustSent);
  QCOMPARE(dialog->row(QStringLiteral("message-info-delivered"))->timeText(), QStringLiteral("Not yet"));
  QCOMPARE(dialog->row(QStringLiteral("message-info-read"))->timeText(), QStringLiteral("Not yet"));
  QVERIFY(!dialog->row(QStringLiteral("message-info-read"))->reached());
  dialog->close();

  // The times: ICU's medium date in the language and the 24-hour time of day, in local time.
  const chat_display::ChatClock clock{QDateTime(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC), QTimeZone("Europe/Berlin")};
  const QString at = QStringLiteral("2026-12-14T16:05:00Z");
  const auto english = lookupAppLocalizations(QLocale(QLocale::English));
  const auto german = lookupAppLocalizations(QLocale(QLocale::German));
  // 16:05 UTC is 17:05 in Berlin, where December is at UTC+1.
  QCOMPARE(messageInfoTimestamp(*english, at, true, clock), QStringLiteral("Dec 14, 2026, 17:05"));
  QCOMPARE(messageInfoTimestamp(*german, at, true, clock), QStringLiteral("14.12.2026, 17:05"));
  // A time that cannot be read, together with false for the third argument, gives the "not yet"
  // text and no broken date.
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

void MessageOperationsTest::selectionPutsLocalMessagesFirstAndBulkDeleteSkipsThem() {
  Fixture f;
  // A send that fails leaves a message with a negative id.
  f.chats.server.route("POST", QStringLiteral("/api/chats/%1/messages").arg(sample_message_actions::kChatId),
                       chat_json::failure());
  // The failing route makes the send throw. The exception is expected and swallowed, because only
  // the message left behind in the room matters here.
  try {
    awaitTask(f.chats.state->chats().sendMessage(actions::kChatId, QStringLiteral("Plate follows")));
  } catch (...) {
  }
  const ChatRoom *room = f.chats.room(actions::kChatId);
  const ChatMessage failed = room->messages.last();
  // The rest of the test depends on this id being negative, so it is checked before it is used.
  QVERIFY(failed.id < 0);
  // The ids are given out of order, and 123456 belongs to no message in the room; it is left out
  // without an error, so four ids give three messages.
  const QList<ChatMessage> chosen =
      selectedMessages(*room, {actions::kJustSent, failed.id, actions::kPartnerMessage, 123456});
  QCOMPARE(chosen.size(), 3);
  // The failed message is the last in the room and second in the given ids, yet comes first. The
  // result therefore follows neither of those orders.
  QCOMPARE(chosen[0].id, failed.id);
  QCOMPARE(chosen[1].id, actions::kPartnerMessage);
  QCOMPARE(chosen[2].id, actions::kJustSent);

  // The bulk delete asks about all of them and deletes the server's ones.
  ChatScreen screen({}, false, &f.root);
  f.chats.state->chats().selectChat(actions::kChatId);
  deliverStateAnnouncements();
  QList<ChatMessage> asked;
  // Replaces the real dialog with a coroutine that notes the messages and answers at once. It uses
  // "asked" through the lambda's captures, so the hook must stay in place until the deletion has
  // finished.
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
  // The hook is shared beyond this screen and refers to a local variable. Left in place, it would
  // point to a dead variable after the test.
  ChatScreen::messageDialogs() = {};
  QCOMPARE(asked.size(), 3);
  // The user was asked about three messages, but no request may carry the negative id, which the
  // server never issued.
  QVERIFY(f.chats.to("DELETE", QStringLiteral("/messages/%1").arg(failed.id)).isEmpty());
  QCOMPARE(f.chats.to("DELETE", QStringLiteral("/messages/%1").arg(actions::kJustSent)).size(), 1);
  QCOMPARE(f.chats.to("DELETE", QStringLiteral("/messages/%1").arg(actions::kReadWithTimes)).size(), 1);
  QVERIFY(!f.find(actions::kJustSent));
  // The selection has to be empty afterwards, as it would otherwise still hold ids of deleted
  // messages.
  QVERIFY(screen.selectedMessageIds().isEmpty());
}

// QTEST_MAIN creates the application object the widgets need and runs the slots. The .moc file is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MessageOperationsTest)
#include "message_operations_test.moc"
