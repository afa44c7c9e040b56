// test-label: chats
#include "support/chat_fixture.h"

using namespace chat_json;

class InboxStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void inboxReloadDropsOwnMessagesAndCounts() {
    ChatFixture f;
    // Entry 17 is a message whose sender_id is the signed-in user's own id, sent as text, so it is
    // left out. Of the two that remain, "a" has a null read_at and "b" has a time, which gives one
    // unread.
    f.server.route(
        "GET", "/api/notifications",
        StandinResponse::json(QJsonObject{
            {"data",
             QJsonArray{QJsonObject{{"id", 17}, {"category", "message"}, {"data", QJsonObject{{"sender_id", "1"}}}},
                        QJsonObject{{"id", "a"}, {"read_at", QJsonValue::Null}},
                        QJsonObject{{"id", "b"}, {"read_at", "2026-12-01T00:00:00Z"}}}}}));
    awaitTask(f.state->inbox().refreshInbox());
    QCOMPARE(f.to("GET", "/notifications").last().query.toString(), QStringLiteral("per_page=50"));
    QCOMPARE(f.state->inbox().notifications().size(), 2);
    QCOMPARE(f.state->inbox().notifications()[0].category, QStringLiteral("general"));
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 1);

    // An answer without data empties the list and resets the count; the entries of the previous
    // reload must not linger.
    f.server.route("GET", "/api/notifications", StandinResponse::json(QJsonObject{}));
    awaitTask(f.state->inbox().refreshInbox());
    QVERIFY(f.state->inbox().notifications().isEmpty());
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 0);
  }

  void inboxMarksAndDeleteWithCounts() {
    ChatFixture f;
    QSignalSpy changed(f.state.get(), &AppState::changed);
    // The fixture starts with two unread entries, so marking one leaves one. The single signal
    // shows that the list and the count are announced together.
    awaitTask(f.state->inbox().markNotificationRead(QStringLiteral("6f0c2a52-8d1e-4d7b-9b64-0a1c5e2f7a10")));
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 1);
    QCOMPARE(changed.size(), 1);

    awaitTask(f.state->inbox().markAllNotificationsRead());
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 0);
    QVERIFY(std::none_of(f.state->inbox().notifications().cbegin(), f.state->inbox().notifications().cend(),
                         [](const AppNotification &n) { return n.isUnread(); }));
    QCOMPARE(f.to("POST", "/notifications/read-all").size(), 1);
    // Nothing left to mark: the request still goes, no notification.
    changed.clear();
    // The count is already 0, so the state does not change and no signal is due, yet the server is
    // still told.
    awaitTask(f.state->inbox().markAllNotificationsRead());
    QCOMPARE(f.to("POST", "/notifications/read-all").size(), 2);
    QCOMPARE(changed.size(), 0);

    awaitTask(f.state->inbox().deleteAllNotifications());
    QVERIFY(f.state->inbox().notifications().isEmpty());
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 0);
    QCOMPARE(f.to("DELETE", "/notifications").size(), 1);
    // The stand-in forgot them too.
    awaitTask(f.state->inbox().refreshInbox());
    QVERIFY(f.state->inbox().notifications().isEmpty());
  }

  // A reload answered after the user's own mark shows the inbox as it was before the mark: it
  // is dropped instead of turning the marked entries unread again.
  void reloadAnsweredAfterAMarkKeepsTheMark() {
    ChatFixture f;
    awaitTask(f.state->inbox().refreshInbox());
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 2);
    StandinResponse before = StandinResponse::json(
        QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "a"}, {"read_at", QJsonValue::Null}},
                                        QJsonObject{{"id", "b"}, {"read_at", QJsonValue::Null}}}}});
    // Holds the answer back long enough for the mark to be made while the reload is still waiting.
    // Its content is the state before the mark, with both entries unread.
    before.delayMs = 300;
    f.server.route("GET", "/api/notifications", before);
    // Kept in a variable instead of awaited: the reload has to be in flight while the mark is
    // made.
    QCoro::Task<> reload = f.state->inbox().refreshInbox();
    // One GET came from the first refresh, so the second is the delayed reload reaching the
    // server. Without this wait the mark could be made before the reload was asked for, and the
    // order under test would not occur.
    QTRY_COMPARE(f.to("GET", "/notifications").size(), 2);
    awaitTask(f.state->inbox().markAllNotificationsRead());
    // The task is move-only, so it is handed over to be awaited. Only once it has ended do the
    // checks below cover the late answer.
    awaitTask(std::move(reload));
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 0);
    QVERIFY(std::none_of(f.state->inbox().notifications().cbegin(), f.state->inbox().notifications().cend(),
                         [](const AppNotification &n) { return n.isUnread(); }));
    // A reload asked for after the mark is taken as usual.
    f.server.route("GET", "/api/notifications", StandinResponse::json(QJsonObject{}));
    awaitTask(f.state->inbox().refreshInbox());
    QVERIFY(f.state->inbox().notifications().isEmpty());
  }

  // A refused mark or delete reloads the server's inbox and raises the error; a mark that
  // changed nothing reloads nothing.
  void refusedInboxChangesReload() {
    ChatFixture f;
    f.server.route("POST", "/api/notifications/read-all", failure());
    f.server.route("DELETE", "/api/notifications", failure());
    f.server.route("POST", "/api/notifications/{id}/read", failure());
    f.server.clearLog();
    QCOMPARE(failureOf(f.state->inbox().markAllNotificationsRead()), QStringLiteral("Server error"));
    // The count is back at 2 because the refusal led to a reload, which is the one GET counted
    // next.
    QCOMPARE(f.state->inbox().unreadNotificationCount(), 2);
    QCOMPARE(f.to("GET", "/notifications").size(), 1);

    QCOMPARE(failureOf(f.state->inbox().markNotificationRead(QStringLiteral("b7d3e9f1-2c44-4b0a-8f3e-5d6a7c8b9e01"))),
             QStringLiteral("Server error"));
    // Still one GET: this entry's mark changed nothing locally, so there is nothing to restore,
    // though the error is raised all the same.
    QCOMPARE(f.to("GET", "/notifications").size(), 1);

    QCOMPARE(failureOf(f.state->inbox().deleteAllNotifications()), QStringLiteral("Server error"));
    // All three entries are back after the refused delete, through the second GET.
    QCOMPARE(f.state->inbox().notifications().size(), 3);
    QCOMPARE(f.to("GET", "/notifications").size(), 2);
  }

  void notificationRecordReadsEveryValueAsText() {
    // One record with a value of an unexpected type in nearly every member: the numbers 17 and 5
    // become text, the missing category becomes "general", the list in data becomes an empty
    // object, and a null read_at means unread.
    const AppNotification n = AppNotification::fromJson(
        parseJsonObject(R"({"id": 17, "title": 5, "data": [1], "deep_link": "/chats/5", "read_at": null})"));
    QCOMPARE(n.id, QStringLiteral("17"));
    QCOMPARE(n.title, QStringLiteral("5"));
    QCOMPARE(n.category, QStringLiteral("general"));
    QVERIFY(n.data.isEmpty());
    QVERIFY(n.isUnread());
    QCOMPARE(n.copyWith(QStringLiteral("t")).readAt, QStringLiteral("t"));
  }
};

QTEST_MAIN(InboxStoreTest)
#include "inbox_store_test.moc"
