// test-label: my-posts
// The activity log: its row texts, the single load when first shown, the empty text
// while that load runs, and its way in from the settings.
#include "features/activity/activity_log_screen.h"
#include "backend/sample_admin.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_tile.h"
#include "l10n/app_localizations_scope.h"
#include "shared/load_state_pages.h"
#include "shell/hosted_screens.h"
#include "support/chat_fixture.h"
#include "support/theme_switch.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

namespace {

// Goes through parseJson and fromJson, so a data row can leave a key out or set it to null, and
// the way the entry reads that is tested as well.
ActivityItem item(const char *json) { return ActivityItem::fromJson(parseJson(QByteArray(json)).toMap()); }

// The chats member is declared before the root and so is destroyed after it: the screens, which
// are children of the root, go while the state they were given still exists.
struct Fixture {
  Fixture() {
    // Screenshots are taken with the program's own theme, as the root applies it.
    if (!qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR"))
      applyThemeLive(qEnvironmentVariable("VEMTOR_SCREENSHOT_THEME") == QLatin1StringView("dark"));
    // The texts and the state are attached to the root before a test builds its screen under it,
    // so keep this ahead of anything that adds a screen.
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1000, 700);
  }
  ChatFixture chats;
  QWidget root;
};

}  // namespace

class ActivityLogScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test pairs this with rowTexts() by its name and runs that once for each row added here.
  void rowTexts_data();
  void rowTexts();
  void loadsOnceAfterTheFirstFrame();
  void loadsWhenShownNotWhenPainted();
  void failedLoadShowsRetry();
  void opensFromTheSettingsAndLeavesBySection();
  void showsTheSignedInAccountsOwnLogAcrossSwitches();
};

// The title is the action with its dots turned into blanks. The subtitle joins device, address and
// place with " | ", skipping what is missing, except that a missing device reads "Unknown device".
void ActivityLogScreenTest::rowTexts_data() {
  QTest::addColumn<QString>("json");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("subtitle");
  QTest::addColumn<bool>("timeShown");
  QTest::newRow("complete") << R"({"action": "auth.login.success", "device": "Phone", "ip_address": "10.0.0.1",
    "location": "Prizren", "created_at": "2026-12-14T07:41:00Z"})"
                            << "auth login success"
                            << "Phone | 10.0.0.1 | Prizren" << true;
  // The "x" is no date, so the time text has to be empty rather than show the raw value.
  QTest::newRow("no device") << R"({"action": "Signed in", "ip_address": "10.0.0.1", "created_at": "x"})"
                             << "Signed in"
                             << "Unknown device | 10.0.0.1" << false;
  // An empty address goes together with its separator: "Web | Durrës", with no gap between two
  // bars. This row has no created_at at all.
  QTest::newRow("blank address") << R"({"action": "a.b", "device": "Web", "ip_address": "", "location": "Durrës"})"
                                 << "a b"
                                 << "Web | Durrës" << false;
  // The thirtieth of February has the right form but is no real day, so no time is shown. The dot
  // between digits becomes a blank too, and the null place is left out.
  QTest::newRow("nothing but device") << R"({"action": "v1.2 ok!", "device": "Web", "location": null,
    "created_at": "2026-02-30T10:00:00Z"})"
                                      << "v1 2 ok!"
                                      << "Web" << false;
}

void ActivityLogScreenTest::rowTexts() {
  QFETCH(QString, json);
  QFETCH(QString, title);
  QFETCH(QString, subtitle);
  QFETCH(bool, timeShown);
  const ActivityItem entry = item(json.toUtf8().constData());
  QCOMPARE(activity_texts::title(entry), title);
  QCOMPARE(activity_texts::subtitle(entry), subtitle);
  const QString time = activity_texts::time(entry.createdAt);
  QCOMPARE(!time.isEmpty(), timeShown);
  if (timeShown) {
    // The expected text is worked out in the machine's own time zone, so the test holds anywhere:
    // 07:41 UTC reads "14 Dec 2026" and "08:41" one hour east of it. The C locale keeps the month
    // name English.
    const QDateTime local = QDateTime::fromString(entry.createdAt, Qt::ISODate).toLocalTime();
    QCOMPARE(time, QLocale::c().toString(local, "d MMM yyyy") + '\n' + local.toString("HH:mm"));
  }
}

void ActivityLogScreenTest::loadsOnceAfterTheFirstFrame() {
  Fixture f;
  StandinResponse slow = StandinResponse::json(QJsonObject{
      {"data", QJsonArray{QJsonObject{{"id", 1}, {"action", "auth.login"}}, QJsonObject{{"id", 2}, {"action", "x"}}}}});
  // The delay leaves time to look at the empty text after the request has arrived and before its
  // answer does.
  slow.delayMs = 300;
  f.chats.server.route("GET", "/api/activity", slow);
  // Requests made while the fixture was being set up must not count below.
  f.chats.server.clearLog();
  auto *screen = new ActivityLogScreen(&f.root);
  screen->resize(f.root.size());
  // Building and sizing the screen sends nothing; the load waits for the show.
  QVERIFY(f.chats.to("GET", "/activity").isEmpty());
  f.root.show();
  QTRY_COMPARE(f.chats.to("GET", "/activity").size(), 1);
  QCOMPARE(f.chats.to("GET", "/activity").first().query.queryItemValue("per_page"), QStringLiteral("100"));
  // The empty text while the first load runs.
  QVERIFY(screen->showsEmptyText());
  QCOMPARE(screen->emptyText()->text(), QStringLiteral("No recorded activity yet."));
  // The empty text goes once the answer is in, so the rows can be read from here on.
  QTRY_VERIFY(!screen->showsEmptyText());
  QCOMPARE(screen->model()->rowCount(), 2);
  QCOMPARE(screen->model()->index(0, 0).data().toString(), QStringLiteral("auth login"));
  QCOMPARE(screen->model()->index(0, 0).data(ActivityListModel::SubtitleRole).toString(),
           QStringLiteral("Unknown device"));
  // A repaint must not load again. The wait gives a second request time to reach the server, since
  // the count would still be 1 if it were read at once.
  screen->update();
  QTest::qWait(100);
  QCOMPARE(f.chats.to("GET", "/activity").size(), 1);
}

void ActivityLogScreenTest::loadsWhenShownNotWhenPainted() {
  Fixture f;
  f.chats.server.clearLog();
  auto *screen = new ActivityLogScreen(&f.root);
  screen->resize(f.root.size());
  // A grab paints the screen without showing it: painting is no reason to load.
  QVERIFY(!screen->grab().isNull());
  // Without this wait the check below could pass merely because a wrongly sent request had not
  // arrived yet.
  QTest::qWait(100);
  QVERIFY(f.chats.to("GET", "/activity").isEmpty());
  f.root.show();
  QTRY_COMPARE(f.chats.to("GET", "/activity").size(), 1);
}

void ActivityLogScreenTest::failedLoadShowsRetry() {
  Fixture f;
  // The message in the body of the 503 answer is the text the error page has to show.
  f.chats.server.route("GET", "/api/activity",
                       StandinResponse::json(QJsonObject{{"message", "Activity is unavailable."}}, 503));
  auto *screen = new ActivityLogScreen(&f.root);
  screen->resize(f.root.size());
  f.root.show();
  // The failure is shown in place of the list, not only logged.
  QTRY_COMPARE(screen->body()->page(), LoadStatePages::Page::Error);
  QCOMPARE(screen->body()->errorLabel()->text(), QStringLiteral("Activity is unavailable."));
  QVERIFY(screen->body()->retryButton()->isVisible());
  // A failed load must not claim that there is no activity.
  QVERIFY(!screen->showsEmptyText());
  saveLook(screen, "activity-failed");
  // The good answer has to be in place before the click, as the retry sends its request to the
  // same path.
  f.chats.server.route(
      "GET", "/api/activity",
      StandinResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"action", "a.b"}}}}}));
  screen->body()->retryButton()->click();
  QTRY_COMPARE(screen->model()->rowCount(), 1);
  QCOMPARE(screen->body()->page(), LoadStatePages::Page::Content);
  // One request for the failed load and one for the retry: the screen does not try again by
  // itself.
  QCOMPARE(f.chats.to("GET", "/activity").size(), 2);
  saveLook(screen, "activity-loaded");
}

void ActivityLogScreenTest::opensFromTheSettingsAndLeavesBySection() {
  Fixture f;
  auto *settings = new SettingsScreen({}, {}, makeSettingsSubPage, &f.root);
  settings->resize(f.root.size());
  f.root.show();
  QCOMPARE(settings->activityRow()->title(), QStringLiteral("Activity log"));
  settings->activityRow()->click();
  // The cast gives null for no page and for a page of another type, so the check below covers
  // both.
  auto *log = qobject_cast<ActivityLogScreen *>(settings->subPage());
  QVERIFY(log);
  // The sample account's log, some entries without a device, address or place.
  QTRY_VERIFY(log->model()->rowCount() > 25);
  QVERIFY(!log->grab().isNull());
  // It has no way back of its own: choosing a section leaves it.
  settings->sectionTile(SettingsSection::General)->click();
  QVERIFY(!settings->subPage());
}

// As the administrator: Settings, Activity log, "Log in as user" as the console asks for it, then
// "Return to admin": the log is each account's own, and nothing of the user's stays.
void ActivityLogScreenTest::showsTheSignedInAccountsOwnLogAcrossSwitches() {
  Fixture f;
  AppState *state = f.chats.state.get();
  // The sign-in is finished before the settings are built, so the first log loaded is the
  // administrator's.
  awaitTask(state->session().loginWithPassword(QString::fromLatin1(sample::kAdminPhone),
                                               QString::fromLatin1(sample::kAdminPassword)));
  auto *settings = new SettingsScreen({}, {}, makeSettingsSubPage, &f.root);
  settings->resize(f.root.size());
  f.root.show();
  settings->activityRow()->click();
  auto *log = qobject_cast<ActivityLogScreen *>(settings->subPage());
  QVERIFY(log);
  // Gives an empty string while there are no rows, so the waiting checks can poll it during a
  // load.
  const auto first = [log] {
    return log->model()->rowCount() ? log->model()->index(0, 0).data().toString() : QString();
  };
  // Waiting for the first row also makes sure that the count taken next is that of a loaded list.
  QTRY_COMPARE(first(), QStringLiteral("admin users impersonate"));
  const int adminRows = log->model()->rowCount();

  const JsonObject users = awaitTask(state->api()->get(QStringLiteral("/admin/users")));
  const qint64 userId =
      users.value(QStringLiteral("data")).toArray().at(0).toMap().value(QStringLiteral("id")).toInteger();
  const QJsonObject body{{"reason", "Support ticket"},
                         {"two_factor_code", QString::fromLatin1(sample::kAdminAuthenticatorCode)}};
  const JsonObject answer =
      awaitTask(state->api()->post(QStringLiteral("/admin/users/%1/impersonate").arg(userId), body));
  // Nothing is clicked or opened again after this. The same log object is read after both
  // switches, so it has to follow the session by itself.
  awaitTask(state->session().beginImpersonation(answer));
  // The user's own log, which is longer than the administrator's.
  QTRY_VERIFY(log->model()->rowCount() > adminRows);
  QVERIFY(first() != QStringLiteral("admin users impersonate"));

  awaitTask(state->session().endImpersonation());
  QCOMPARE(state->session().user()->id, sample::adminProfile().value("id").toInteger());
  // The count has to come back to exactly the administrator's, so a row of the user's left behind
  // would fail here.
  QTRY_COMPARE(log->model()->rowCount(), adminRows);
  QCOMPARE(first(), QStringLiteral("admin users impersonate"));
}

QTEST_MAIN(ActivityLogScreenTest)
#include "activity_log_screen_test.moc"
