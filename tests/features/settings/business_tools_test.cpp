// test-label: team
// The business tools and help panes against the stand-in: the saved filters read as their
// summaries, a push switch moves only with the server's answer, deleting goes at once, the team
// entry follows the user's role, and the help pane names the site and the version.
#include "core/app_config.h"
#include "features/settings/business_tools_settings.h"
#include "features/settings/help_settings.h"
#include "shared/toggle_switch.h"

#include "settings_fixture.h"

#include <QJsonArray>
#include <QToolButton>

using settings_fixture::Fixture;

namespace {

// The screen is opened first because f.screen is used right after; the section is then selected so
// that its pane is there to be looked up.
BusinessToolsSettings *openTools(Fixture &f) {
  f.open();
  f.screen->openSection(SettingsSection::BusinessTools);
  return f.pane<BusinessToolsSettings>();
}

// Replaces the list route and waits for a full refresh, so the app state already holds these
// filters when the pane opens. Call it before openTools().
void serveFilters(Fixture &f, const QJsonArray &filters) {
  f.chats.server.route("GET", "/api/saved-load-filters", StandinResponse::json(QJsonObject{{"data", filters}}));
  awaitTask(f.chats.state->refreshAll());
}

}  // namespace

// Qt Test runs the private slots as tests and calls a matching _data slot first to fill the rows.
// Each test builds its own Fixture, so routes replaced in one don't reach the next.
class BusinessToolsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void filterSummary_data();
  void filterSummary();
  void pushSwitchMovesWithTheAnswer();
  void deletingEmptiesTheList();
  void teamSubtitleFollowsTheRole();
  void helpShowsTheSiteAndVersion();
  void screenshots();
};

void BusinessToolsTest::filterSummary_data() {
  QTest::addColumn<QJsonObject>("filters");
  QTest::addColumn<QString>("summary");
  // Underscores in a key turn into spaces and a boolean is written as a word, so urgent_only with
  // true reads "urgent only: true". QJsonObject keeps its keys sorted, which puts origin first
  // however the row is written.
  QTest::newRow("two entries") << QJsonObject{{"origin", "Berlin"}, {"urgent_only", true}}
                               << "origin: Berlin - urgent only: true";
  QTest::newRow("none") << QJsonObject{} << "No filters";
  QTest::newRow("a number") << QJsonObject{{"min_weight", 12000}} << "min weight: 12000";
}

void BusinessToolsTest::filterSummary() {
  QFETCH(QJsonObject, filters);
  QFETCH(QString, summary);
  Fixture f;
  serveFilters(f, QJsonArray{QJsonObject{{"id", 7}, {"name", "Mine"}, {"filters", filters}}});
  BusinessToolsSettings *pane = openTools(f);
  // The size is checked before first(), which must not be called on an empty list; a failed
  // QCOMPARE leaves the test here.
  QCOMPARE(pane->filterCards().size(), 1);
  QCOMPARE(pane->filterCards().first()->summary(), summary);
  QVERIFY(!pane->showsEmptyCard());
}

void BusinessToolsTest::pushSwitchMovesWithTheAnswer() {
  Fixture f;
  BusinessToolsSettings *pane = openTools(f);
  QCOMPARE(pane->filterCards().size(), 2);
  // The pointer is kept across both saves, so the test also relies on the pane keeping this card
  // while the answers come in.
  SavedFilterCard *reefer = pane->filterCards().at(1);
  QCOMPARE(reefer->name(), QStringLiteral("Urgent reefer loads"));
  QVERIFY(!reefer->pushSwitch()->isOn());
  // The sample's handler is fetched before its route is replaced and is captured by value, so the
  // new route gives the same answer, only 300 ms later.
  const StandinHandler sample = f.chats.server.routeFor("PUT", "/api/saved-load-filters/{id}");
  f.chats.server.route("PUT", "/api/saved-load-filters/{id}", [sample](const StandinRequest &request) {
    StandinResponse slow = sample(request);
    slow.delayMs = 300;
    return slow;
  });
  reefer->pushSwitch()->click();
  // At about 100 ms the answer is still held back, so a switch that moved on the click itself
  // would fail the next check.
  QTest::qWait(100);
  QVERIFY(!reefer->pushSwitch()->isOn());
  QTRY_VERIFY(reefer->pushSwitch()->isOn());
  // value(0) gives a default request if none was sent, so the comparisons fail instead of reading
  // past the list. The name has to travel with the changed flag.
  const QJsonObject sent = f.to("PUT", "/saved-load-filters/2").value(0).json();
  QCOMPARE(sent.value("push_enabled"), QJsonValue(true));
  QCOMPARE(sent.value("name"), QJsonValue("Urgent reefer loads"));

  // A refusal leaves the switch where it was and says nothing.
  f.chats.server.route("PUT", "/api/saved-load-filters/{id}",
                       StandinResponse::json(QJsonObject{{"message", "Alerts are paused."}}, 503));
  reefer->pushSwitch()->click();
  // The switch is expected to stay as it is, so the second PUT is what can be waited for; the
  // pause after it leaves time for the refusal to be handled.
  QTRY_COMPARE(f.to("PUT", "/saved-load-filters/2").size(), 2);
  QTest::qWait(100);
  QVERIFY(reefer->pushSwitch()->isOn());
  QCOMPARE(f.messageBar(), QString());
}

void BusinessToolsTest::deletingEmptiesTheList() {
  Fixture f;
  BusinessToolsSettings *pane = openTools(f);
  QVERIFY(!pane->showsEmptyCard());
  pane->filterCards().first()->deleteButton()->click();
  // The first card had id 3. Once it is gone, first() is the other filter, which is why the card
  // is looked up again for the second delete.
  QTRY_COMPARE(pane->filterCards().size(), 1);
  QCOMPARE(f.to("DELETE", "/saved-load-filters/3").size(), 1);
  QCOMPARE(pane->filterCards().first()->deleteButton()->toolTip(), QStringLiteral("Delete filter"));
  pane->filterCards().first()->deleteButton()->click();
  QTRY_VERIFY(pane->showsEmptyCard());
  QCOMPARE(pane->filterCards().size(), 0);
}

void BusinessToolsTest::teamSubtitleFollowsTheRole() {
  Fixture f;
  BusinessToolsSettings *pane = openTools(f);
  const QString tail = QStringLiteral(" · invite operators and manage roles");
  QCOMPARE(pane->teamEntry()->subtitle(), "Owner" + tail);
  f.serveProfile(QJsonObject{{"company_role_label", "Dispatcher"}});
  QTRY_COMPARE(pane->teamEntry()->subtitle(), "Dispatcher" + tail);
  // With the label left out of the profile, the text falls back to "Company member" and keeps the
  // same tail.
  f.serveProfile({}, {"company_role_label"});
  QTRY_COMPARE(pane->teamEntry()->subtitle(), "Company member" + tail);
}

void BusinessToolsTest::helpShowsTheSiteAndVersion() {
  Fixture f;
  f.open();
  f.screen->openSection(SettingsSection::Help);
  auto *help = f.pane<HelpSettings>();
  QVERIFY(help);
  // Checked on its own because the comparison below would also hold if both texts were empty.
  QVERIFY(!help->websiteText().isEmpty());
  QCOMPARE(help->websiteText(), AppConfig::fromEnvironment().webBaseUrl.toString(QUrl::StripTrailingSlash));
  QCOMPARE(help->versionText(), QStringLiteral("Vemtor 1.0.0"));
}

void BusinessToolsTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  Fixture f;
  openTools(f);
  // The wait runs the event loop so that the pane is laid out and painted before the picture is
  // taken.
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("business-tools"));
  f.screen->openSection(SettingsSection::Help);
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("help"));
}

// The test class is declared in this source file, so the moc output has to be included after it
// for its meta-object code to be built.
QTEST_MAIN(BusinessToolsTest)
#include "business_tools_test.moc"
