// test-label: chat-ops
#include "core/state/desktop_notification_action.h"
#include "support/chat_fixture.h"

using namespace chat_json;

namespace {

void shortDelays(AppState &state) {
  state.setRealtimeDelays({.fullRefresh = std::chrono::milliseconds(150),
                           .chatRefresh = std::chrono::milliseconds(100),
                           .typingExpiry = std::chrono::milliseconds(300)});
}

// Both values are held through shared pointers, so the copy inside the running coroutine and the
// one in the test see the same flag and text, whichever of the two ends first. An empty error
// means success.
struct Started {
  std::shared_ptr<bool> done = std::make_shared<bool>(false);
  std::shared_ptr<QString> error = std::make_shared<QString>();
};
// The task is taken by value, so this coroutine owns it until it ends. An exception becomes text
// here because nobody awaits the outer task. done is set last: once it is true, error no longer
// changes.
QCoro::Task<> runTracked(QCoro::Task<> task, Started started) {
  try {
    co_await std::move(task);
  } catch (const std::exception &error) {
    *started.error = QString::fromUtf8(error.what());
  }
  *started.done = true;
}
// A QCoro task runs at once up to its first real suspension, so when this returns the store has
// already made its immediate changes and the test can check them without turning the event loop.
// Dropping the task that runTracked returns does not stop it.
Started start(QCoro::Task<> task) {
  Started started;
  runTracked(std::move(task), started);
  return started;
}

StandinResponse delayed(StandinResponse response, int ms) {
  response.delayMs = ms;
  return response;
}

// A missing room gives an empty list, so a polling check can go on while the chat is not there.
QList<qint64> idsOf(const ChatRoom *room) { return room ? ChatFixture::messageIds(*room) : QList<qint64>{}; }

}  // namespace

// The first argument of ChatFixture is true in the tests that send realtime events and false in
// the others.
class ChatsStoreMessagesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void pendingTextTurnsIntoTheServersMessage() {
    ChatFixture f(false, shortDelays);
    awaitTask(f.state->chats().loadInitialChatMessages(42));
    const Started sending = start(f.state->chats().sendMessage(42, QStringLiteral("Loading at 7:30"), 8404));
    // Read before the event loop turns again, so the server's answer cannot have been handled yet:
    // this is the store's own message, already with its reply target filled in.
    const ChatMessage pending = f.room(42)->messages.last();
    QVERIFY(pending.id < 0);
    QCOMPARE(pending.status, QStringLiteral("pending"));
    QCOMPARE(pending.replyTo->id, 8404);
    QVERIFY(pending.createdAt->endsWith(QLatin1Char('Z')));
    // The pending message alone moves the chat to the top; the list does not wait for the server.
    QCOMPARE(f.chatIds().first(), 42);
    QTRY_VERIFY(*sending.done);
    QVERIFY(sending.error->isEmpty());
    const ChatMessage sent = f.room(42)->messages.last();
    QVERIFY(sent.id > 0);
    QCOMPARE(sent.body, QStringLiteral("Loading at 7:30"));
    QVERIFY(std::none_of(f.room(42)->messages.cbegin(), f.room(42)->messages.cend(),
                         [](const ChatMessage &m) { return m.id < 0; }));
    QCOMPARE(f.to("POST", "/chats/42/messages").first().json(),
             (QJsonObject{{"message_type", "text"}, {"body", "Loading at 7:30"}, {"reply_to_message_id", 8404}}));
    // The list refresh follows the send.
    QTRY_COMPARE(f.to("GET", "/chats").size(), 1);
  }

  void failedSendStaysUntilRetried() {
    ChatFixture f(false, shortDelays);
    f.server.route("POST", "/api/chats/{id}/messages", failure(0, 503));
    QCOMPARE(failureOf(f.state->chats().sendMessage(42, QStringLiteral("Are you there?"))),
             QStringLiteral("Server error"));
    const ChatMessage failed = f.room(42)->messages.last();
    QCOMPARE(failed.status, QStringLiteral("failed"));
    QVERIFY(failed.id < 0);
    // A refusal is an answer: the server holds nothing to look for.
    QVERIFY(f.to("GET", "/chats/42").isEmpty());
    // Pending ones keep the newest end, in the order they were written.
    const Started other = start(f.state->chats().sendMessage(42, QStringLiteral("Hello?")));
    // Local ids count down: after a failed message with id -1 the next one gets -2, and the thread
    // ends in -1, -2. Sorting the tail by id would turn the order of writing around.
    QCOMPARE(idsOf(f.room(42)).mid(idsOf(f.room(42)).size() - 2), (QList<qint64>{failed.id, failed.id - 1}));
    // The route still refuses, so this second message fails too. It is the one that stays at the
    // end after the first has been retried.
    QTRY_VERIFY(*other.done);

    f.server.route("POST", "/api/chats/{id}/messages", [](const StandinRequest &request) {
      return data(message(9990, request.params.value("id").toLongLong(), 1, "2026-12-14T11:00:00Z",
                          request.json().value("body").toString()));
    });
    awaitTask(f.state->chats().retryMessage(failed));
    QCOMPARE(f.to("POST", "/chats/42/messages").last().json().value("body").toString(),
             QStringLiteral("Are you there?"));
    QVERIFY(!idsOf(f.room(42)).contains(failed.id));
    QVERIFY(idsOf(f.room(42)).contains(9990));
    // Retrying a message that did not fail does nothing.
    f.server.clearLog();
    // The other failed message still sits at the newest end, after the server's messages.
    QCOMPARE(f.room(42)->messages.last().status, QStringLiteral("failed"));
    const auto sentCopy = std::find_if(f.room(42)->messages.cbegin(), f.room(42)->messages.cend(),
                                       [](const ChatMessage &m) { return m.id == 9990; });
    awaitTask(f.state->chats().retryMessage(*sentCopy));
    QVERIFY(f.to("POST", "/chats/42/messages").isEmpty());
  }

  // A change of one message must not copy a long thread: showing a pending message, its answer
  // and its failure leave every other message's record shared with the list before.
  void aPendingMessageLeavesTheOtherRecordsShared() {
    ChatFixture f(false, shortDelays);
    awaitTask(f.state->chats().loadInitialChatMessages(42));
    // Maps a message id to the address of its record. The same address before and after a change
    // means that the record was shared and not copied.
    const auto records = [&] {
      QHash<qint64, const ChatMessage *> out;
      const ChatMessageList &messages = f.room(42)->messages;
      for (qsizetype i = 0; i < messages.size(); ++i) out.insert(messages[i].id, messages.record(i).get());
      return out;
    };
    const QHash<qint64, const ChatMessage *> before = records();
    // all_of is true for an empty range, so without other messages the checks below would prove
    // nothing.
    QVERIFY(before.size() > 1);
    const auto othersKept = [&] {
      const QHash<qint64, const ChatMessage *> now = records();
      // value() gives a null pointer for an id that is gone, so a message lost from the thread
      // fails here just as a copied one does.
      return std::all_of(before.keyBegin(), before.keyEnd(), [&](qint64 id) { return now.value(id) == before[id]; });
    };
    const Started sending = start(f.state->chats().sendMessage(42, QStringLiteral("Loading at 7:30")));
    QVERIFY(f.room(42)->messages.last().id < 0);
    QVERIFY(othersKept());
    QTRY_VERIFY(*sending.done);
    QVERIFY(f.room(42)->messages.last().id > 0);
    QVERIFY(othersKept());
    f.server.route("POST", "/api/chats/{id}/messages", failure(0, 503));
    QCOMPARE(failureOf(f.state->chats().sendMessage(42, QStringLiteral("Are you there?"))),
             QStringLiteral("Server error"));
    QCOMPARE(f.room(42)->messages.last().status, QStringLiteral("failed"));
    QVERIFY(othersKept());
  }

  // The send's answer and the realtime copy of the same message, in either order: one message.
  void answerAndRealtimeCopyLeaveOneMessage_data() {
    QTest::addColumn<bool>("eventFirst");
    QTest::newRow("event first") << true;
    QTest::newRow("answer first") << false;
  }
  // The 400 ms delay lets the event overtake the answer; with no delay the test waits for the
  // answer before it sends the event. Either way one message with id 9800 must be left, at the
  // end, with no negative id and no unread count.
  void answerAndRealtimeCopyLeaveOneMessage() {
    QFETCH(bool, eventFirst);
    ChatFixture f(true, shortDelays);
    awaitTask(f.state->chats().loadInitialChatMessages(42));
    const QJsonObject serverCopy = message(9800, 42, 1, "2026-12-14T11:00:00Z", "On my way");
    f.server.route("POST", "/api/chats/42/messages", delayed(data(serverCopy), eventFirst ? 400 : 0));
    const auto event = [&] {
      f.realtimeServer.trigger("private-chat.42", "message.sent",
                               QJsonObject{{"message", serverCopy}, {"conversation_id", 42}});
    };
    const Started sending = start(f.state->chats().sendMessage(42, QStringLiteral("On my way")));
    if (eventFirst) {
      event();
      QTRY_VERIFY(idsOf(f.room(42)).contains(9800));
      // Until the answer comes the pending message stays last, beside the server's copy. The
      // answer is what removes it.
      QCOMPARE(f.room(42)->messages.last().status, QStringLiteral("pending"));
    }
    QTRY_VERIFY(*sending.done);
    if (!eventFirst) {
      event();
      // A second copy that must not appear gives nothing to poll for, so the event gets 150 ms to
      // arrive and be handled.
      QTest::qWait(150);
    }
    const QList<qint64> ids = idsOf(f.room(42));
    QCOMPARE(ids.count(9800), 1);
    QCOMPARE(ids.last(), 9800);
    QVERIFY(std::none_of(ids.cbegin(), ids.cend(), [](qint64 id) { return id < 0; }));
    QCOMPARE(f.room(42)->unreadCount, qint64(0));
  }

  void uploadProgressMovesInSteps() {
    ChatFixture f(false, shortDelays);
    QList<double> progress;
    // The steps are kept beside the chat's messages: they announce the uploads only and leave
    // the list as it was.
    ChatMessageList listed;
    int listReplacedByStep = 0;
    // Looks at the state on every announcement while the last message of chat 41 is still a local
    // one. An announcement of the uploads area alone must leave the message list shared with the
    // one seen before. Repeated progress values are dropped, so the list holds the steps.
    connect(f.state.get(), &AppState::changed, this, [&](const StateChanges &changes) {
      const ChatRoom *room = f.room(41);
      if (!room || room->messages.isEmpty() || room->messages.last().id >= 0) return;
      if (changes.areas() == StateAreas(StateArea::Uploads) && !room->messages.isSharedWith(listed))
        ++listReplacedByStep;
      listed = room->messages;
      const std::optional<double> value = f.state->chats().uploadProgress(room->messages.last().id);
      if (value && (progress.isEmpty() || progress.last() != *value)) progress.append(*value);
    });
    // 3 MiB is meant to be large enough for the upload to report more than its start; at least two
    // different values are required below.
    const QByteArray bytes(3 * 1024 * 1024, 'x');
    awaitTask(f.state->chats().sendAttachment(41, ApiUpload{"attachment", "cmr-scan.pdf", bytes},
                                              QStringLiteral("application/pdf"), QStringLiteral("  "), "document"));
    QVERIFY(progress.size() >= 2);
    QCOMPARE(progress.first(), 0.0);
    QCOMPARE(progress.last(), 1.0);
    QCOMPARE(listReplacedByStep, 0);
    QCOMPARE(f.state->chats().uploadProgress(f.room(41)->messages.last().id), std::nullopt);
    // Steps are at least 0.01 apart, so a long upload does not announce every chunk. The last one
    // may be smaller: 0.995 to 1.0 passes because it ends at 1.0.
    for (qsizetype i = 1; i < progress.size(); ++i)
      QVERIFY2(progress[i] - progress[i - 1] >= 0.01 || progress[i] == 1.0, qPrintable(QString::number(progress[i])));
    const StandinRequest upload = f.to("POST", "/chats/41/messages").first();
    QStringList names;
    for (const StandinPart &part : upload.parts) names.append(part.name);
    // The text of two spaces counts as no text, so the form has no part for it.
    QCOMPARE(names, (QStringList{"message_type", "attachment"}));
    QCOMPARE(f.room(41)->messages.last().attachmentName, QStringLiteral("cmr-scan.pdf"));
  }

  // A location shows only when the server answered; a refusal leaves nothing behind.
  void locationHasNoPendingMessage() {
    ChatFixture f(false, shortDelays);
    // Loaded first, so that the later size check compares full threads and a late load cannot
    // change the count.
    awaitTask(f.state->chats().loadInitialChatMessages(42));
    const qsizetype before = f.room(42)->messages.size();
    f.server.route("POST", "/api/chats/42/messages", failure());
    QCOMPARE(failureOf(f.state->chats().sendLocation(42, "Prishtinë, Kosovo", "Prishtinë", std::nullopt, 42.66, 21.17)),
             QStringLiteral("Server error"));
    QCOMPARE(f.room(42)->messages.size(), before);
  }

  // Pin, mark unread and archive undo only their own change when refused; a message that
  // arrived meanwhile stays.
  void refusedRoomActionsRollBackKeepingNewMessages_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("messageChat");
    QTest::newRow("pin") << "pin" << qint64(42);
    QTest::newRow("unread") << "unread" << qint64(42);
    // An archived chat 42 is out of the list while the request runs, so its thread could not be
    // looked at. The message goes to chat 41 instead, which is why that thread is loaded as well.
    QTest::newRow("archive") << "archive" << qint64(41);
  }
  void refusedRoomActionsRollBackKeepingNewMessages() {
    QFETCH(QString, action);
    QFETCH(qint64, messageChat);
    ChatFixture f(true, shortDelays);
    f.state->chats().selectChat(42);
    QTRY_VERIFY(f.room(42)->messagesLoaded);
    awaitTask(f.state->chats().loadInitialChatMessages(41));
    // The refusal is held back so that the realtime message arrives while the change is shown but
    // not yet confirmed. A rollback to a full copy of the earlier room would then lose message
    // 9900.
    f.server.route("POST", "/api/chats/42/" + action, failure(300));
    QCoro::Task<> task = action == "pin"      ? f.state->chats().pinChat(42, true)
                         : action == "unread" ? f.state->chats().markUnread(42)
                                              : f.state->chats().closeChat(42);
    const Started running = start(std::move(task));
    if (action == "pin") QVERIFY(f.room(42)->isPinned);
    if (action == "unread") QVERIFY(f.room(42)->isMarkedUnread);
    if (action == "archive") {
      // Archiving takes the chat out of the list at once and clears the selection that pointed to
      // it.
      QVERIFY(!f.room(42));
      QVERIFY(!f.state->chats().activeChatId());
    }
    f.realtimeServer.trigger(QStringLiteral("private-chat.%1").arg(messageChat), "message.sent",
                             QJsonObject{{"message", message(9900, messageChat, 34, "2026-12-14T12:00:00Z")}});
    QTRY_VERIFY(idsOf(f.room(messageChat)).contains(9900));
    QTRY_VERIFY(*running.done);
    QCOMPARE(*running.error, QStringLiteral("Server error"));
    QVERIFY(f.room(42));
    QVERIFY(!f.room(42)->isPinned);
    QVERIFY(!f.room(42)->isMarkedUnread);
    QVERIFY(idsOf(f.room(messageChat)).contains(9900));
    // For the archive row the rollback has to bring back the selection too, not just the room.
    QCOMPARE(f.state->chats().activeChatId(), std::optional<qint64>(42));
  }

  void aFailedAnswerAfterTheRealtimeCopyLeavesOneMessage() {
    ChatFixture f(true, shortDelays);
    awaitTask(f.state->chats().loadInitialChatMessages(42));
    f.server.route("POST", "/api/chats/42/messages", failure(600));
    const Started sending = start(f.state->chats().sendMessage(42, QStringLiteral("Loading at 7:30")));
    // The same text from the same chat arrives while the send is unanswered; the refusal comes
    // after it. The wait for id 9950 below fixes that order.
    f.realtimeServer.trigger(
        "private-chat.42", "message.sent",
        QJsonObject{{"message", message(9950, 42, 1, "2026-12-14T12:00:00Z", QStringLiteral("Loading at 7:30"))}});
    QTRY_VERIFY(idsOf(f.room(42)).contains(9950));
    QTRY_VERIFY(*sending.done);
    // The copy stands for the send: no failed twin to retry, no error.
    QVERIFY(sending.error->isEmpty());
    const ChatMessageList &messages = f.room(42)->messages;
    QCOMPARE(std::count_if(messages.cbegin(), messages.cend(),
                           [](const ChatMessage &m) { return m.body == QStringLiteral("Loading at 7:30"); }),
             1);
    QVERIFY(std::none_of(messages.cbegin(), messages.cend(), [](const ChatMessage &m) { return m.id < 0; }));

    // Without a copy the send fails as before, and its message waits for a retry.
    const Started failing = start(f.state->chats().sendMessage(42, QStringLiteral("Loading at 7:30")));
    QTRY_VERIFY(*failing.done);
    QCOMPARE(*failing.error, QStringLiteral("Server error"));
    // The thread still holds message 9950 with the same text. That older copy belongs to the first
    // send and must not be taken as proof that this one arrived.
    QCOMPARE(f.room(42)->messages.last().status, QStringLiteral("failed"));
  }

  // A send whose answer never comes while the server stores the message, at once or only after
  // the client's look-up: once the server's copy is known (the look-up, its announcement, the
  // thread's or the list's next load, a retry) no "Not sent" copy remains, and nothing is sent
  // twice. One the server never got is sent again by Retry.
  void anUnansweredSendTheServerStoredShowsOnce_data() {
    QTest::addColumn<QString>("known");
    QTest::newRow("stored before the time-out") << "look-up";
    QTest::newRow("stored later, announced") << "announcement";
    QTest::newRow("stored later, thread sync") << "sync";
    QTest::newRow("stored later, list refresh") << "list";
    QTest::newRow("stored later, retried") << "retry";
    QTest::newRow("never stored, retried") << "resend";
  }
  void anUnansweredSendTheServerStoredShowsOnce() {
    QFETCH(QString, known);
    ChatFixture f(true, shortDelays);
    awaitTask(f.state->chats().loadInitialChatMessages(42));
    // The client gives up after 1000 ms without traffic, while the held answer takes 6000 ms, so
    // the send ends without knowing what the server did.
    f.api->setIdleTimeout(std::chrono::milliseconds(1000));
    // The server takes the first send (now, or when the test says) and answers it long after
    // the client stopped waiting; a later one it answers at once.
    const StandinHandler store = f.server.routeFor("POST", "/api/chats/{id}/messages");
    QList<StandinRequest> held;
    f.server.route("POST", "/api/chats/{id}/messages", [&](const StandinRequest &request) {
      if (!held.isEmpty()) return store(request);
      held.append(request);
      // For "look-up" the message is stored now and just the answer is late, so the client finds
      // it when it looks. In the other rows nothing is stored yet and the client's look-up finds
      // nothing.
      return delayed(known == "look-up" ? store(request) : StandinResponse::empty(503), 6000);
    });
    const QString text = QStringLiteral("Truck arrives at 6:00");
    const Started sending = start(f.state->chats().sendMessage(42, text));
    QTRY_VERIFY(*sending.done);
    if (known != "look-up") {
      // Not there when the client looked: "Not sent", with Retry.
      QVERIFY(!sending.error->isEmpty());
      const ChatMessage failed = f.room(42)->messages.last();
      QCOMPARE(failed.status, QStringLiteral("failed"));
      // Calling the handler is what stores the message, now that the client has already looked for
      // it in vain. The rows "sync", "list" and "retry" need this call although they do not use
      // copy itself; "resend" skips it, so there the server still has nothing.
      const QJsonObject copy =
          known == "resend" ? QJsonObject()
                            : QJsonDocument::fromJson(store(held.first()).body).object().value("data").toObject();
      if (known == "announcement")
        f.realtimeServer.trigger("private-chat.42", "message.sent", QJsonObject{{"message", copy}});
      if (known == "sync") awaitTask(f.state->chats().syncChatMessages(42));
      if (known == "list") awaitTask(f.state->chats().refreshChats());
      // The same call has two outcomes: for "retry" it must find the stored message and send
      // nothing, for "resend" it must send the text again.
      if (known == "retry" || known == "resend") QCOMPARE(failureOf(f.state->chats().retryMessage(failed)), QString());
    } else {
      QCOMPARE(*sending.error, QString());
    }
    const auto copiesOfText = [&] {
      const ChatMessageList &messages = f.room(42)->messages;
      return std::count_if(messages.cbegin(), messages.cend(), [&](const ChatMessage &m) { return m.body == text; });
    };
    QTRY_VERIFY(std::none_of(f.room(42)->messages.cbegin(), f.room(42)->messages.cend(),
                             [](const ChatMessage &m) { return m.id < 0; }));
    QCOMPARE(copiesOfText(), 1);
    // Requests that went over HTTP are counted, not the direct call of the handler above. So 1
    // means that the first send was enough, and 2 is right just where the server had stored
    // nothing.
    QCOMPARE(f.to("POST", "/chats/42/messages").size(), known == "resend" ? 2 : 1);
  }

  void muteAndDeleteRequests_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("mute forever") << "muteForever"
                                  << "POST"
                                  << "/chats/42/mute" << QJsonObject{{"forever", true}};
    // A week in minutes: 7 * 24 * 60 = 10080.
    QTest::newRow("mute a week") << "muteWeek"
                                 << "POST"
                                 << "/chats/42/mute" << QJsonObject{{"duration_minutes", 10080}};
    QTest::newRow("unmute") << "unmute"
                            << "DELETE"
                            << "/chats/42/mute" << QJsonObject{};
    QTest::newRow("delete for me") << "deleteMine"
                                   << "DELETE"
                                   << "/messages/8405" << QJsonObject{};
    QTest::newRow("delete for everyone") << "deleteEveryone"
                                         << "DELETE"
                                         << "/messages/8405/everyone" << QJsonObject{};
    QTest::newRow("delete chat") << "deleteChat"
                                 << "DELETE"
                                 << "/chats/42" << QJsonObject{};
  }
  void muteAndDeleteRequests() {
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    ChatFixture f(false, shortDelays);
    f.state->chats().selectChat(42);
    QTRY_VERIFY(f.room(42)->messagesLoaded);
    // Selecting the chat sends requests of its own; they are cleared so that the counts below
    // belong to the operation.
    f.server.clearLog();
    if (operation == "muteForever") awaitTask(f.state->chats().muteChat(42, true, std::nullopt, true));
    if (operation == "muteWeek") awaitTask(f.state->chats().muteChat(42, true, 10080, false));
    if (operation == "unmute") awaitTask(f.state->chats().muteChat(42, false, std::nullopt, false));
    if (operation == "deleteMine") awaitTask(f.state->chats().deleteMessage(8405));
    if (operation == "deleteEveryone") awaitTask(f.state->chats().deleteMessageForEveryone(8405));
    if (operation == "deleteChat") awaitTask(f.state->chats().deleteChat(42));
    const QList<StandinRequest> sent = f.to(method.toLatin1(), path);
    QCOMPARE(sent.size(), 1);
    // The DELETE rows carry an empty object to fill the column, so the body is compared for POST
    // alone.
    if (method == "POST") QCOMPARE(sent.first().json(), body);
    // The list is fetched again within the awaited task, so no polling is needed. "unmute" is
    // named by itself because it does not start with "mute".
    if (operation.startsWith("mute") || operation == "unmute") QCOMPARE(f.to("GET", "/chats").size(), 1);
    if (operation == "muteWeek") QVERIFY(f.room(42)->isMuted);
    if (operation == "deleteMine") QVERIFY(!idsOf(f.room(42)).contains(8405));
    // Deleting for everyone keeps the message in the thread and marks it, while deleting for
    // oneself takes it out.
    if (operation == "deleteEveryone") QVERIFY(f.room(42)->messages.last().isDeletedForEveryone);
    // The chat was selected above, so deleting it must also clear the selection; otherwise the
    // active id would point to a room that is gone.
    if (operation == "deleteChat") {
      QVERIFY(!f.room(42));
      QVERIFY(!f.state->chats().activeChatId());
    }
  }

  // The local copy belongs to the account signed in: "draft:user:<user id>:chat:<chat id>".
  void draftIsKeptLocallyOnlyAfterTheServerTookIt() {
    ChatFixture f(false, shortDelays);
    // The user's id is part of the key, so another account on the same machine does not get this
    // draft.
    const QString key = QStringLiteral("draft:user:%1:chat:42").arg(f.state->session().user()->id);
    f.server.route("PUT", "/api/chats/42/draft", failure());
    QCOMPARE(failureOf(f.state->chats().saveChatDraft(42, QStringLiteral("Tomorrow at"), std::nullopt)),
             QStringLiteral("Server error"));
    QVERIFY(!f.settings.contains(key));
    f.server.route("PUT", "/api/chats/42/draft", data(QJsonObject{}));
    awaitTask(f.state->chats().saveChatDraft(42, QStringLiteral("Tomorrow at"), 8404));
    QCOMPARE(f.to("PUT", "/chats/42/draft").last().json(),
             (QJsonObject{{"body", "Tomorrow at"}, {"reply_to_message_id", 8404}}));
    // The local copy holds the text alone; the reply target 8404 went to the server but is not
    // kept here.
    QCOMPARE(f.settings.value(key).toString(), QStringLiteral(R"({"body":"Tomorrow at"})"));
    awaitTask(f.state->chats().deleteChatDraft(42));
    QVERIFY(!f.settings.contains(key));
  }

  void desktopNotificationActions() {
    ChatFixture f(false, shortDelays);
    // Three actions that must do nothing: a chat id that is not a number, a reply without text,
    // and the identifier macOS gives when the notification itself is clicked. None may send a
    // message or mark chat 41 as read.
    awaitTask(f.state->chats().handleDesktopNotificationAction({"CHAT_REPLY", "4x", "Yes"}));
    awaitTask(f.state->chats().handleDesktopNotificationAction({"CHAT_REPLY", "41", ""}));
    awaitTask(f.state->chats().handleDesktopNotificationAction(
        {"com.apple.UNNotificationDefaultActionIdentifier", "41", ""}));
    QVERIFY(f.to("POST", "/chats/41/messages").isEmpty());
    QVERIFY(f.to("POST", "/chats/41/read").isEmpty());
    // A reply with text does two things: it sends the message and marks the chat as read.
    // CHAT_MARK_READ below needs no text.
    awaitTask(f.state->chats().handleDesktopNotificationAction({"CHAT_REPLY", "41", "Yes, at 7:30"}));
    QCOMPARE(f.to("POST", "/chats/41/messages").first().json().value("body").toString(),
             QStringLiteral("Yes, at 7:30"));
    QCOMPARE(f.to("POST", "/chats/41/read").size(), 1);
    QCOMPARE(f.room(41)->unreadCount, qint64(0));
    awaitTask(f.state->chats().handleDesktopNotificationAction({"CHAT_MARK_READ", "42", ""}));
    QCOMPARE(f.to("POST", "/chats/42/read").size(), 1);
  }
};

QTEST_MAIN(ChatsStoreMessagesTest)
#include "chats_store_messages_test.moc"
