// test-label: settings
// The settings hub and its general pane against the stand-in: the list and its search, the
// shortcuts, sub-pages in the detail pane, and the general preferences changing at once.
#include "features/activity/activity_log_screen.h"
#include "features/advertisements/advertisements_screen.h"
#include "features/feedback/feedback_screen.h"
#include "features/settings/company_team_settings.h"
#include "features/settings/general_settings.h"
#include "features/settings/profile_summary.h"
#include "features/settings/settings_detail.h"
#include "features/settings/verification_documents_settings.h"
#include "features/support/support_screen.h"
#include "settings_fixture.h"
#include "shared/segmented_selector.h"
#include "shared/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace settings_fixture;

Q_DECLARE_METATYPE(QList<SettingsSection>)
Q_DECLARE_METATYPE(SettingsSubPage)

class SettingsScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void searchFiltersOnlyTheSections_data();
  void searchFiltersOnlyTheSections();
  void administrationRowOnlyForAdmins_data();
  void administrationRowOnlyForAdmins();
  void profileSummaryShowsPhoneElseEmail_data();
  void profileSummaryShowsPhoneElseEmail();
  void subPagesOpenInTheDetailPane_data();
  void subPagesOpenInTheDetailPane();
  void sectionLeavesASubPageForGood();
  void fontSizeEntries();
  void generalPaneChangesApplyAtOnce();
  void startAtLoginFollowsTheDesktop_data();
  void startAtLoginFollowsTheDesktop();
  void screenshots();
};

// The rows fix the rule that the query is matched as one run of text, with the blanks around it
// dropped and the title joined to the subtitle. So "chats wallpaper" finds Chats across the join,
// while "tools catalog" finds nothing, because its words are not next to each other in a section's
// text.
void SettingsScreenTest::searchFiltersOnlyTheSections_data() {
  QTest::addColumn<QString>("query");
  QTest::addColumn<QList<SettingsSection>>("listed");
  // The expected lists are compared in order, so an empty or blank query must give the sections in
  // the order of kSettingsSections.
  const QList<SettingsSection> all(kSettingsSections.cbegin(), kSettingsSections.cend());
  QTest::newRow("empty") << QString() << all;
  QTest::newRow("blanks") << QStringLiteral("   ") << all;
  QTest::newRow("adjacent words") << QStringLiteral("  Quick Actions ")
                                  << QList<SettingsSection>{SettingsSection::BusinessTools};
  QTest::newRow("title and subtitle joined")
      << QStringLiteral("chats wallpaper") << QList<SettingsSection>{SettingsSection::Chats};
  QTest::newRow("words apart") << QStringLiteral("tools catalog") << QList<SettingsSection>{};
}

// Only the section tiles answer to the search. The pane is taken before the query is typed and
// compared by pointer afterwards, so a pane that was closed or built anew would fail even if it
// looked the same.
void SettingsScreenTest::searchFiltersOnlyTheSections() {
  QFETCH(QString, query);
  QFETCH(QList<SettingsSection>, listed);
  Fixture f;
  SettingsScreen *screen = f.open();
  // The selected section keeps its pane when the search hides its tile.
  screen->sectionTile(SettingsSection::General)->click();
  QWidget *pane = screen->sectionPane();
  screen->searchField()->setText(query);
  QCOMPARE(screen->listedSections(), listed);
  QCOMPARE(screen->sectionPane(), pane);
  QCOMPARE(screen->detailShown(), pane);
  // The casts give the braced list a single element type. Without them the loop does not compile,
  // because the accessors return different widget classes.
  for (QWidget *always : {screen->notificationPrompt(), static_cast<QWidget *>(screen->profileSummary()),
                          static_cast<QWidget *>(screen->activityRow()), static_cast<QWidget *>(screen->logOutRow())})
    QVERIFY(always->isVisible());
}

// The user type is compared exactly: "admin" shows the row and "Admin" does not.
void SettingsScreenTest::administrationRowOnlyForAdmins_data() {
  QTest::addColumn<QString>("userType");
  QTest::addColumn<bool>("shown");
  QTest::newRow("admin") << QStringLiteral("admin") << true;
  QTest::newRow("Admin") << QStringLiteral("Admin") << false;
  QTest::newRow("company") << QStringLiteral("transport_company") << false;
}

// The row starts hidden for the sample account and must follow a profile that changes while the
// hub is open. serveProfile() waits for the refresh, so the state already holds the new type when
// the row is read.
void SettingsScreenTest::administrationRowOnlyForAdmins() {
  QFETCH(QString, userType);
  QFETCH(bool, shown);
  Fixture f;
  SettingsScreen *screen = f.open();
  QVERIFY(!screen->adminRow()->isVisible());
  // The list follows the signed-in user without being opened again.
  f.serveProfile({{"user_type", userType}});
  QTRY_COMPARE(screen->adminRow()->isVisible(), shown);
  // A hidden row has nothing to click, so the title and the callback are checked for the admin
  // alone. adminOpened is counted by the callback the fixture handed to the screen.
  if (!shown) return;
  QCOMPARE(screen->adminRow()->title(), QStringLiteral("Administration"));
  screen->adminRow()->click();
  QCOMPARE(f.adminOpened, 1);
}

// The e-mail stands in only for a phone that is missing. An empty phone counts as present and
// gives an empty subtitle, which is why the column is a QJsonValue and not a QString: a string
// could not tell the two apart.
void SettingsScreenTest::profileSummaryShowsPhoneElseEmail_data() {
  QTest::addColumn<QJsonValue>("phone");  // undefined: no phone at all
  QTest::addColumn<QString>("subtitle");
  QTest::newRow("phone") << QJsonValue(QStringLiteral("+38344123456")) << QStringLiteral("+38344123456");
  QTest::newRow("no phone") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("arben@krasniqi-transport.example");
  QTest::newRow("empty phone") << QJsonValue(QString()) << QString();
}

void SettingsScreenTest::profileSummaryShowsPhoneElseEmail() {
  QFETCH(QJsonValue, phone);
  QFETCH(QString, subtitle);
  Fixture f;
  SettingsScreen *screen = f.open();
  // The undefined value takes the path that removes the key, so the served profile has no phone at
  // all. The other rows overwrite the sample's value, the empty text included.
  if (phone.isUndefined())
    f.serveProfile({}, {QStringLiteral("phone")});
  else
    f.serveProfile({{"phone", phone}});
  QTRY_COMPARE(screen->profileSummary()->subtitleText(), subtitle);
  QCOMPARE(screen->profileSummary()->titleText(), QStringLiteral("Krasniqi Transport Sh.p.k."));
  screen->profileSummary()->click();
  QCOMPARE(f.profileOpened, 1);
}

// The entry is the object name of a tile inside the section's pane. Renaming a tile or moving it
// to another section breaks its row here.
void SettingsScreenTest::subPagesOpenInTheDetailPane_data() {
  QTest::addColumn<SettingsSection>("section");  // whose pane holds the entry
  QTest::addColumn<QString>("entry");
  QTest::addColumn<SettingsSubPage>("page");
  QTest::newRow("company team") << SettingsSection::BusinessTools << QStringLiteral("settingsCompanyTeam")
                                << SettingsSubPage::CompanyTeam;
  QTest::newRow("verification documents")
      << SettingsSection::BusinessTools << QStringLiteral("settingsVerificationDocuments")
      << SettingsSubPage::VerificationDocuments;
  QTest::newRow("advertising") << SettingsSection::BusinessTools << QStringLiteral("settingsAdvertising")
                               << SettingsSubPage::Advertising;
  QTest::newRow("support") << SettingsSection::Help << QStringLiteral("settingsSupport") << SettingsSubPage::Support;
  QTest::newRow("feedback") << SettingsSection::Help << QStringLiteral("settingsFeedback") << SettingsSubPage::Feedback;
}

// Walks the whole way in and out: section tile, entry tile, sub-page, back arrow. The pane pointer
// is kept from the start, so the last comparison shows that the same pane returns with no second
// one built in its place.
void SettingsScreenTest::subPagesOpenInTheDetailPane() {
  QFETCH(SettingsSection, section);
  QFETCH(QString, entry);
  QFETCH(SettingsSubPage, page);
  Fixture f;
  SettingsScreen *screen = f.open();
  screen->sectionTile(section)->click();
  QWidget *pane = screen->sectionPane();
  auto *tile = pane->findChild<SettingsTile *>(entry);
  QVERIFY(tile);
  tile->click();
  QCOMPARE(screen->subPageKind(), page);
  QWidget *subPage = screen->subPage();
  QVERIFY(subPage);
  QCOMPARE(screen->detailShown(), subPage);
  // The sub-page has the whole detail pane; the section keeps its highlight.
  QCOMPARE(subPage->geometry(), subPage->parentWidget()->rect());
  QVERIFY(screen->sectionTile(section)->isSelected());
  // The five page classes are accepted alike. This check shows that a real page was built, while
  // subPageKind() above has already told which one was asked for.
  const bool landed = dynamic_cast<AdvertisementsScreen *>(subPage) || dynamic_cast<SupportScreen *>(subPage) ||
                      dynamic_cast<FeedbackScreen *>(subPage) ||
                      dynamic_cast<VerificationDocumentsSettings *>(subPage) ||
                      dynamic_cast<CompanyTeamSettings *>(subPage);
  QVERIFY(landed);
  // Its own back arrow closes it and the section's pane returns.
  QToolButton *back = nullptr;
  // The arrow is found by its English tooltip, so the match depends on the fixture's default
  // language. Hidden buttons are passed over, because a page may hold one that the user cannot
  // reach.
  for (QToolButton *button : subPage->findChildren<QToolButton *>())
    if (button->isVisible() && button->toolTip() == QLatin1String("Back")) back = button;
  QVERIFY(back);
  back->click();
  // The arrow may close the page a turn of the event loop later, so this waits where a plain check
  // could come too early.
  QTRY_VERIFY(!screen->subPage());
  QCOMPARE(screen->detailShown(), pane);
}

// A section tile is the only way out of the activity log, and it must drop the page for good. The
// steps build on each other: empty state, log, Chats, Chats again, then the notification shortcut.
void SettingsScreenTest::sectionLeavesASubPageForGood() {
  Fixture f;
  SettingsScreen *screen = f.open();
  QCOMPARE(screen->detailShown()->objectName(), QStringLiteral("settingsEmptyState"));
  QCOMPARE(screen->activityRow()->title(), QStringLiteral("Activity log"));
  screen->activityRow()->click();
  auto *log = dynamic_cast<ActivityLogScreen *>(screen->subPage());
  QVERIFY(log);
  QCOMPARE(screen->detailShown(), log);
  // Waits until the log has loaded its entries, so the buttons examined next are those of a filled
  // page.
  QTRY_VERIFY(log->model()->rowCount() > 25);
  // No way back of its own: a section leaves it.
  for (QToolButton *button : log->findChildren<QToolButton *>()) QVERIFY(button->toolTip() != QLatin1String("Back"));
  // A QPointer turns null when its widget is destroyed. Waiting for that below tells a deleted
  // page from one that is merely hidden, and the deletion may come after the click has returned.
  QPointer<QWidget> gone = log;
  screen->sectionTile(SettingsSection::Chats)->click();
  QVERIFY(!screen->subPage());
  QCOMPARE(screen->selectedSection(), SettingsSection::Chats);
  QTRY_VERIFY(!gone);
  // Choosing the section again does not bring it back.
  screen->sectionTile(SettingsSection::Chats)->click();
  QVERIFY(!screen->subPage());
  QCOMPARE(screen->detailShown(), screen->sectionPane());
  // "Choose now" selects the notifications.
  screen->findChild<QPushButton *>(QStringLiteral("chooseNow"))->click();
  QCOMPARE(screen->selectedSection(), SettingsSection::Notifications);
  QVERIFY(screen->sectionTile(SettingsSection::Notifications)->isSelected());
  QVERIFY(!screen->sectionTile(SettingsSection::Chats)->isSelected());
}

// The order of the entries matters beyond this test: generalPaneChangesApplyAtOnce() picks index 3
// and expects a scale of 125.
void SettingsScreenTest::fontSizeEntries() {
  Fixture f;
  f.open()->sectionTile(SettingsSection::General)->click();
  QComboBox *sizes = f.pane<GeneralSettings>()->fontSizeBox();
  QStringList entries;
  for (int i = 0; i < sizes->count(); ++i) entries << sizes->itemText(i);
  QCOMPARE(entries, (QStringList{"90%", "100% (default)", "110%", "125%"}));
  QCOMPARE(sizes->currentText(), QStringLiteral("100% (default)"));
}

// The request log is not cleared between the steps, so the saves add up: language 1, theme 2, text
// size 3, keep running 4. A step inserted here that saves a preference moves the later counts.
void SettingsScreenTest::generalPaneChangesApplyAtOnce() {
  Fixture f;
  SettingsScreen *screen = f.open();
  screen->sectionTile(SettingsSection::General)->click();
  auto *general = f.pane<GeneralSettings>();
  QCOMPARE(general->languageBox()->currentText(), QStringLiteral("English"));

  // German: the open hub reads German with the language announcement, and one save goes out.
  general->languageBox()->setCurrentIndex(2);
  // Setting the index from code does not emit activated(), which QComboBox keeps for a choice made
  // by the user. The signal is sent by hand so that the pane takes the change as the user's.
  Q_EMIT general->languageBox()->activated(2);
  QCOMPARE(f.chats.state->preferences().current().language, QStringLiteral("de"));
  // The new preference reaches the texts by way of AppState::changed: the fixture sets the locale
  // on its scope and then sends LanguageChange to the application.
  QTRY_COMPARE(AppLocalizations::of(screen).languageCode(), QStringLiteral("de"));
  // Taken only after the locale has moved, so the expected texts come from the same table the open
  // screen reads.
  const AppLocalizations &german = AppLocalizations::of(screen);
  QTRY_COMPARE(screen->findChild<QLabel *>(QStringLiteral("settingsTitle"))->text(), german.settings());
  QCOMPARE(screen->sectionTile(SettingsSection::General)->title(), german.general());
  QCOMPARE(general->title(), german.general());
  QTRY_COMPARE(general->languageBox()->currentText(), german.german());
  QCOMPARE(screen->searchField()->placeholderText(), german.searchSettings());
  QTRY_COMPARE(f.to("PUT", "/preferences").size(), 1);
  QCOMPARE(f.to("PUT", "/preferences").first().json().value("language").toString(), QStringLiteral("de"));
  // The search matches the German texts now.
  screen->searchField()->setText(german.general().toLower());
  QVERIFY(screen->listedSections().contains(SettingsSection::General));

  // Theme and text size: the segments and the list move, and the preference with them.
  general->themeSelector()->segment(2)->click();
  QCOMPARE(f.chats.state->preferences().current().themeMode, QStringLiteral("dark"));
  QCOMPARE(general->themeSelector()->selected(), 2);
  general->fontSizeBox()->setCurrentIndex(3);
  Q_EMIT general->fontSizeBox()->activated(3);
  QCOMPARE(f.chats.state->preferences().current().fontScale, 125);
  // Keep running after closing.
  QVERIFY(general->keepRunningSwitch()->isOn());
  general->keepRunningSwitch()->click();
  QCOMPARE(f.chats.state->preferences().current().minimizeToSystemTray, false);
  QTRY_VERIFY(!general->keepRunningSwitch()->isOn());
  // One save for each of the four changes. A preference saved twice, or two changes sent as one,
  // gives another count.
  QTRY_COMPARE(f.to("PUT", "/preferences").size(), 4);
}

// The preference ends where the desktop says it is, not where the user pushed it. In "on, not
// taken" the switch asks for true, the desktop answers 0, the preference stays false and the
// message is shown. In "save fails" the desktop agrees but the server does not, so the host is
// asked true and then false to take it back.
void SettingsScreenTest::startAtLoginFollowsTheDesktop_data() {
  QTest::addColumn<bool>("before");
  QTest::addColumn<int>("answer");  // what the desktop answers; -1: the call fails
  QTest::addColumn<bool>("saveFails");
  QTest::addColumn<bool>("after");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QList<bool>>("asked");  // of the host, in order
  const QString added = QStringLiteral("Vemtor could not be added to the programs that start at login.");
  const QString removed = QStringLiteral("Vemtor could not be removed from the programs that start at login.");
  QTest::newRow("on, taken") << false << 1 << false << true << QString() << QList<bool>{true};
  QTest::newRow("on, not taken") << false << 0 << false << false << added << QList<bool>{true};
  QTest::newRow("off, taken") << true << 0 << false << false << QString() << QList<bool>{false};
  QTest::newRow("off, not taken") << true << 1 << false << true << removed << QList<bool>{false};
  QTest::newRow("host fails") << false << -1 << false << false << QString() << QList<bool>{true};
  QTest::newRow("save fails") << false << 1 << true << false << QString() << QList<bool>{true, false};
}

// The order of the set-up counts: the starting preference is stored first, then the pane is
// opened, and only then are the host and the server told how to answer the click.
void SettingsScreenTest::startAtLoginFollowsTheDesktop() {
  QFETCH(bool, before);
  QFETCH(int, answer);
  QFETCH(bool, saveFails);
  QFETCH(bool, after);
  QFETCH(QString, message);
  QFETCH(QList<bool>, asked);
  Fixture f;
  if (before) awaitTask(f.chats.state->preferences().setStartAtLogin(true));
  f.open()->sectionTile(SettingsSection::General)->click();
  ToggleSwitch *toggle = f.pane<GeneralSettings>()->startAtLoginSwitch();
  QCOMPARE(toggle->isOn(), before);
  // Drops what the set-up may have asked of the host, so the list holds only what follows the
  // click.
  f.chats.host.launchAtStartup.clear();
  // An answer of -1 makes the call fail and leaves launchAnswer alone; 0 and 1 are the desktop's
  // off and on.
  f.chats.host.failLaunchAtStartup = answer < 0;
  if (answer >= 0) f.chats.host.launchAnswer = answer == 1;
  if (saveFails) f.chats.server.route("PUT", QStringLiteral("/api/preferences"), StandinResponse::empty(500));
  toggle->click();
  // The switch moves only with the desktop's answer.
  QCOMPARE(toggle->isOn(), before);
  QTRY_COMPARE(f.chats.host.launchAtStartup, asked);
  // In several rows the end state equals the start, and a retrying check would pass at once. The
  // fixed wait leaves time for a late change or message to show itself.
  QTest::qWait(200);
  QCOMPARE(f.chats.state->preferences().current().startAtLogin, after);
  QTRY_COMPARE(toggle->isOn(), after);
  // messageBar() gives an empty text when no bar is visible, so the rows with an empty message
  // demand that nothing was said.
  QCOMPARE(f.messageBar(), message);
}

// Skipped unless a folder for the pictures is named in the environment. The fixture takes the
// theme and the language of the pictures from there too.
void SettingsScreenTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  Fixture f;
  SettingsScreen *screen = f.open();
  saveLook(&f.root, QStringLiteral("settings-empty"));
  screen->sectionTile(SettingsSection::General)->click();
  QTest::qWait(100);
  saveLook(&f.root, QStringLiteral("settings-general"));
  screen->searchField()->setText(QStringLiteral("zzz"));
  QTest::qWait(50);
  saveLook(&f.root, QStringLiteral("settings-search-none"));
  // The query "zzz" has hidden the section tiles, so it is cleared before the Help tile is
  // clicked.
  screen->searchField()->clear();
  screen->sectionTile(SettingsSection::Help)->click();
  QTest::qWait(50);
  saveLook(&f.root, QStringLiteral("settings-help"));
  screen->activityRow()->click();
  auto *log = dynamic_cast<ActivityLogScreen *>(screen->subPage());
  QTRY_VERIFY(log && log->model()->rowCount() > 25);
  QTest::qWait(100);
  saveLook(&f.root, QStringLiteral("settings-activity"));
}

// Supplies main() with an application object and runs the slots. The include after it is needed
// because the Q_OBJECT class is defined in a .cpp file, so its meta-object code has to be compiled
// in here.
QTEST_MAIN(SettingsScreenTest)
#include "settings_screen_test.moc"
