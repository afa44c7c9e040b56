// test-label: overview
// The administration overview against the stand-in: the sample figures, tasks and settings
// cards, empty answers, a failed load and its retry, the access switch that waits for the
// server, the review account's card and editor and what saving them sends.
#include "core/state/app_state.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/dashboard/admin_overview_page.h"
#include "features/admin/dialogs/admin_review_account_dialog.h"
#include "features/admin/page_kit/admin_views.h"
#include "shared/message_bar.h"
#include "shared/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace admin_fixture;

namespace {

// The two constants are written differently on purpose of use: kSettings has no "/api" prefix
// because answer() takes paths without it, so route and log lookups prepend it. kPublic is the
// full path, as it is compared with the request log alone.
const QString kSettings = QStringLiteral("/admin/platform-settings");
const QString kPublic = QStringLiteral("/api/platform/settings/public");

// Text that does not parse, or whose top level is no object, gives an empty object and no error. A
// typing slip in a literal therefore shows up as a strange comparison, not as a parse failure.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Reads accessible names, not painted text, in the order findChildren returns them, so callers can
// compare the whole list. It searches at any depth, which lets it take a chip row or a whole card.
// `within` is dereferenced unchecked and must not be null.
QStringList chipTexts(QWidget *within) {
  QStringList texts;
  for (QWidget *child : within->findChildren<QWidget *>("adminOverviewChip")) texts.append(child->accessibleName());
  return texts;
}

// With no message bar the result is an empty string, so QTRY_COMPARE can poll this before the
// message has appeared.
QString messageShown(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

// Hosts one overview tab for a test and finds widgets in it by object name. Cards are replaced
// when an answer arrives, so tests ask shown() again after each change and do not keep widget
// pointers across a load or save.
struct OverviewFixture : Fixture {
  AdminOverviewTab *openTab() {
    // The tab gets root as its parent, which owns it; `tab` is a plain borrowed pointer. Answers a
    // test wants for the first load must be set before this runs.
    tab = new AdminOverviewTab(&root);
    tab->setGeometry(root.rect());
    root.show();
    // On failure QVERIFY executes a bare return, which would not compile in a function that
    // returns a pointer, hence the void lambda. The failure is recorded, but openTab still goes on
    // and returns the tab.
    [&] { QVERIFY(QTest::qWaitFor([this] { return !tab->isLoading(); }, 10000)); }();
    return tab;
  }
  // The change is over and its cards are on screen (they show once the event loop has run).
  void changeOver() {
    // As in openTab, a failed check leaves just the lambda. Waiting for the flags alone would be
    // too early, because the rebuilt switch becomes visible on a later turn of the event loop.
    [&] {
      QVERIFY(QTest::qWaitFor(
          [this] { return !tab->isSaving() && !tab->isLoading() && visible<ToggleSwitch>("adminAccessSwitch"); },
          10000));
    }();
  }
  // Holds the answers to settings saves back by `delayMs`.
  void delaySaves(int delayMs) {
    // The current handler is copied out before the route is replaced. Looking it up inside the new
    // handler would find that handler itself and recurse. Only PUT is wrapped, so loads keep their
    // normal speed.
    const StandinHandler save = server.routeFor("PUT", QStringLiteral("/api") + kSettings);
    server.route("PUT", QStringLiteral("/api") + kSettings, [save, delayMs](const StandinRequest &request) {
      StandinResponse response = save(request);
      response.delayMs = delayMs;
      return response;
    });
  }
  // The figures are spread over several grids, so the tiles of each are joined into one list.
  // Visibility is not looked at.
  QList<OperationalMetric *> tiles() const {
    QList<OperationalMetric *> all;
    for (AdminMetricGrid *grid : tab->findChildren<AdminMetricGrid *>("adminMetricGrid")) all += grid->tiles();
    return all;
  }
  // The visible widget of that name; cards made anew with an answer show on a later turn of the
  // event loop, so a moment is given for one to show.
  template <typename T>
  T *shown(const char *name) const {
    // The first look costs nothing when the widget is already there; otherwise the lambda polls
    // for up to 5 seconds and leaves its find in `found`. On a timeout the result is null, which a
    // caller that dereferences it at once does not survive.
    T *found = visible<T>(name);
    if (!found) (void)QTest::qWaitFor([&] { return (found = visible<T>(name)) != nullptr; }, 5000);
    return found;
  }
  // None visible, at once.
  template <typename T>
  bool noneShown(const char *name) const {
    // For checks of absence. shown() would use up its whole 5 seconds before it could answer null.
    return visible<T>(name) == nullptr;
  }
  // Several widgets can carry the same name while old and new cards exist side by side, so hidden
  // ones are skipped and the first visible one is returned.
  template <typename T>
  T *visible(const char *name) const {
    // isVisibleTo(tab) looks at the hidden state between the widget and the tab, so the answer
    // does not depend on whether the window itself is on screen.
    for (T *widget : tab->findChildren<T *>(QLatin1String(name)))
      if (widget->isVisibleTo(tab)) return widget;
    return nullptr;
  }
  // Null until openTab() or the test itself sets it. tiles(), changeOver() and the lookups by name
  // dereference it without a check.
  AdminOverviewTab *tab = nullptr;
};

}  // namespace

// Tests of the page build a fresh OverviewFixture each, so answers, routes and the request log do
// not carry over. They mostly follow one order: set the answers, open the tab, clear the log, act,
// wait for the end state, then read the log. The card and dialog tests at the end of the range
// build their widget directly and need no server.
class AdminOverviewTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void sampleOverviewShowsTasksCardsAndFigures();
  void emptyAnswersShowZerosAndNoTasks();
  void failedLoadShowsItsTextOnTheRetryButton();
  void accessSwitchWaitsForTheServer();
  void switchKeepsTheKeyboardAfterASave();
  void reviewCardChips_data();
  void reviewCardChips();
  void savingTheReviewAccountRefreshesThePublicSettings();
  void cancellingTheEditorSendsNothing();
  void reviewDialogReadsAndWritesTheSetting();
  void reviewDialogKeepsAnUnknownCompanyType();
};

// Goes through the whole console instead of openTab(), so it also covers that the overview is the
// page shown first. The fixture's `tab` is then pointed at the console's own page, which makes the
// lookup helpers work on it.
void AdminOverviewTest::sampleOverviewShowsTasksCardsAndFigures() {
  OverviewFixture f;
  f.open();
  // The console opens on the overview, which loads when it is first shown.
  QTRY_VERIFY(f.screen->page(kAdminOverviewTab));
  // The cast gives null when the page is of another type, so the pointer is verified before it is
  // used.
  f.tab = qobject_cast<AdminOverviewTab *>(f.screen->page(kAdminOverviewTab));
  QVERIFY(f.tab);
  QTRY_VERIFY(!f.tab->isLoading());
  QVERIFY(!f.tab->error());

  QCOMPARE(f.tab->findChildren<QWidget *>("adminTaskRow").size(), 5);
  QCOMPARE(f.tab->findChild<AdminStatusBadge *>("adminStatusBadge")->text(), QStringLiteral("Warning"));
  // Keyed by accessible name, so two tiles with the same name would fall together and the count of
  // 10 below also proves the names distinct. The pair holds the shown value and the attention
  // mark.
  QMap<QString, QPair<QString, bool>> tiles;
  for (OperationalMetric *tile : f.tiles())
    tiles.insert(tile->accessibleName(),
                 {tile->findChild<QLabel *>("adminMetricValue")->text(), tile->needsAttention()});
  QCOMPARE(tiles.size(), 10);
  // A missing tile would give an empty text and false here, so these comparisons fail for a lost
  // tile as well as for a wrong figure.
  QCOMPARE(tiles.value("Pending verification"), qMakePair(QStringLiteral("3"), true));
  QCOMPARE(tiles.value("Users"), qMakePair(QStringLiteral("1284"), false));
  QCOMPARE(tiles.value("Revenue this month"), qMakePair(QStringLiteral("18649.50 EUR"), false));
  QVERIFY(f.shown<ToggleSwitch>("adminAccessSwitch")->isOn());
  // The order counts: login identifier first, then company name, then the readable company type.
  QCOMPARE(chipTexts(f.shown<QWidget>("adminReviewChips")),
           (QStringList{"+38344000111", "Vemtor Review Company", "Transport company"}));
  QCOMPARE(chipTexts(f.shown<QWidget>("adminDownloadsChips")).size(), 4);
  QCOMPARE(chipTexts(f.shown<QWidget>("adminPublicContentChips")).first(), QStringLiteral("Vemtor"));
  QVERIFY(f.shown<QPushButton>("adminDownloadsEdit")->isEnabled());
  QVERIFY(f.shown<QPushButton>("adminReviewEdit")->isEnabled());
  f.screenshot(f.screen, QStringLiteral("admin-overview"));
  // The same page again at a width of 640. A child follows its parent's size only through a layout
  // or a resize handler, so the screen is given the new rectangle explicitly.
  f.root.resize(640, 2200);
  f.screen->setGeometry(f.root.rect());
  f.screenshot(f.screen, QStringLiteral("admin-overview-narrow"));
}

// Covers the difference between an answer with nothing in it and a failed one: an empty "data"
// object is valid and turns into zeros. The answers are set before openTab(), which waits for the
// first load to end.
void AdminOverviewTest::emptyAnswersShowZerosAndNoTasks() {
  OverviewFixture f;
  f.answer("/admin/overview", QJsonObject{{"data", QJsonObject{}}});
  f.answer("/admin/tasks", json(R"({"data": {"tasks": []}})"));
  f.openTab();
  const QList<OperationalMetric *> tiles = f.tiles();
  QCOMPARE(tiles.size(), 10);
  // The revenue tile keeps two decimals and a currency even though the answer names none, so it
  // reads "0.00 EUR" where the other tiles read "0". No zero figure may ask for attention.
  for (OperationalMetric *tile : tiles) {
    const QString value = tile->findChild<QLabel *>("adminMetricValue")->text();
    QCOMPARE(value, tile->accessibleName() == "Revenue this month" ? QStringLiteral("0.00 EUR") : QStringLiteral("0"));
    QVERIFY(!tile->needsAttention());
  }
  QCOMPARE(f.shown<QLabel>("adminTasksEmpty")->text(), QStringLiteral("No task data available."));
  // The icon's colour is read through a property. fromRgba takes alpha first: 0xFF0F5F4C is fully
  // opaque with red 15, green 95 and blue 76.
  QCOMPARE(f.shown<QWidget>("adminTasksIcon")->property("iconColour").value<QColor>(), QColor::fromRgba(0xFF0F5F4C));
  // With no tasks and no urgent total the badge falls to "Ok", where the sample data gives
  // "Warning".
  QCOMPARE(f.tab->findChild<AdminStatusBadge *>("adminStatusBadge")->text(), QStringLiteral("Ok"));

  // A task without a count shows a grey 0.
  f.answer("/admin/tasks", json(R"({"data": {"total_urgent": 0, "tasks": [{"label": "Failed jobs"}]}})"));
  // The tab is already open, so the changed answer needs an explicit load. awaitTask returns once
  // that load has ended.
  awaitTask(f.tab->load());
  // The new content takes the old one's place, the settings cards included.
  QTRY_COMPARE(f.tab->findChildren<QWidget *>("adminSettingsCards").size(), 1);
  // Looked up after the wait above: while two sets of cards exist, a search by name could still
  // hit the old content.
  QWidget *count = f.shown<QWidget>("adminTaskCount");
  QCOMPARE(count->accessibleName(), QStringLiteral("0"));
  // The missing "count" key is read as 0 and drawn in opaque grey, red 100, green 112 and blue
  // 106.
  QCOMPARE(count->property("countColour").value<QColor>(), QColor::fromRgba(0xFF64706A));
}

// Three loads in a row: one refused with a message, one answered with the wrong shape, and one
// that works. Each later load is started by the retry button, so the button must survive a second
// failure.
void AdminOverviewTest::failedLoadShowsItsTextOnTheRetryButton() {
  OverviewFixture f;
  // Only the tasks request fails; the overview and settings requests keep their normal answers.
  // One failure of the three is enough to replace the page content with the retry button.
  f.answer("/admin/tasks", QJsonObject{{"message", "Tasks are unavailable."}}, 503);
  f.openTab();
  // error() is an optional: no value means the load went well, and the text inside comes from the
  // "message" of the refused answer.
  QCOMPARE(f.tab->error(), std::optional<QString>("Tasks are unavailable."));
  QVERIFY(f.noneShown<QWidget>("adminTasksPanel"));
  QPushButton *retry = f.shown<QPushButton>("adminLoadRetry");
  QVERIFY(retry);
  QCOMPARE(retry->text(), QStringLiteral("Tasks are unavailable."));
  f.screenshot(f.tab, QStringLiteral("admin-overview-error"));

  // An answer whose "data" is no object fails the same way.
  f.answer("/admin/tasks", json(R"({"data": [1, 2]})"));
  retry->click();
  QTRY_VERIFY(!f.tab->isLoading());
  // Only the presence of an error is checked, since this answer carries no message of its own to
  // compare with.
  QVERIFY(f.tab->error());

  f.answer("/admin/tasks", json(R"({"data": {"tasks": []}})"));
  // Cleared just before the last click, so that the counts of one below belong to this retry and
  // not to the earlier loads.
  f.server.clearLog();
  // The button is looked up again because the pointer in `retry` may not outlive the second failed
  // load.
  f.shown<QPushButton>("adminLoadRetry")->click();
  QTRY_VERIFY(!f.tab->isLoading());
  QVERIFY(!f.tab->error());
  QVERIFY(f.shown<QWidget>("adminTasksPanel"));
  // One retry loads all three again.
  for (const char *path : {"/api/admin/overview", "/api/admin/tasks", "/api/admin/platform-settings"})
    QCOMPARE(f.server.requestsTo("GET", QLatin1String(path)).size(), 1);
}

// Follows one accepted and one refused save. The switch must show what the server has stored,
// never what was just clicked, so it is checked before the answer, after it and after a refusal.
void AdminOverviewTest::accessSwitchWaitsForTheServer() {
  OverviewFixture f;
  // The text "true" is not the boolean: the switch is off.
  f.answer(kSettings, json(R"({"data": {"app_access": {"allow_mobile_web_app": "true"}}})"));
  f.openTab();
  QVERIFY(!f.shown<ToggleSwitch>("adminAccessSwitch")->isOn());
  // The 300 ms hold the save open long enough to look at the page while it waits. Without the
  // delay the checks before changeOver() could run after the answer.
  f.delaySaves(300);
  f.server.clearLog();
  f.shown<ToggleSwitch>("adminAccessSwitch")->click();
  // Until the answer the switch keeps the stored value, and no control of the cards works.
  QTRY_VERIFY(f.tab->isSaving());
  QTRY_VERIFY(f.server.requestsTo("PUT", "/api" + kSettings).size() == 1);
  QVERIFY(!f.shown<ToggleSwitch>("adminAccessSwitch")->isOn());
  QVERIFY(!f.shown<ToggleSwitch>("adminAccessSwitch")->isEnabled());
  QVERIFY(!f.shown<QPushButton>("adminReviewEdit")->isEnabled());
  f.changeOver();
  // Loads still answer with the text "true", which reads as off. The switch being on therefore
  // cannot come from loading the settings again.
  QVERIFY(f.shown<ToggleSwitch>("adminAccessSwitch")->isOn());
  QVERIFY(f.shown<ToggleSwitch>("adminAccessSwitch")->isEnabled());
  // The whole body is compared, so sending any further setting beside the changed one would fail
  // here.
  QCOMPARE(f.server.requestsTo("PUT", "/api" + kSettings).first().json(),
           json(R"({"app_access": {"allow_mobile_web_app": true}})"));
  QCOMPARE(messageShown(f.tab), QStringLiteral("Mobile browsers can now enter the web app."));
  // Changing the access switch does not fetch the public settings, unlike saving the review
  // account.
  QVERIFY(f.server.requestsTo("GET", kPublic).isEmpty());

  // A refused save loads the settings again and leaves the switch where the stored value puts
  // it (the server now holds the saved boolean).
  f.answer(kSettings, json(R"({"data": {"app_access": {"allow_mobile_web_app": true}}})"));
  // This also replaces the delayed handler set by delaySaves(), so the refusal comes back without
  // the 300 ms.
  f.server.route("PUT", "/api" + kSettings, StandinResponse::json(QJsonObject{{"message", "Not allowed."}}, 403));
  f.server.clearLog();
  f.shown<ToggleSwitch>("adminAccessSwitch")->click();
  QTRY_COMPARE(messageShown(f.tab), QStringLiteral("Not allowed."));
  f.changeOver();
  // The log was cleared before the click, so the single GET is the reload that follows the
  // refusal.
  QCOMPARE(f.server.requestsTo("GET", "/api" + kSettings).size(), 1);
  // The click asked for off; on is the stored value that came back with the reload.
  QVERIFY(f.shown<ToggleSwitch>("adminAccessSwitch")->isOn());
}

// A save rebuilds the cards and with them the switch that had the focus. The page has to hand the
// focus to the replacement, or a keyboard user would lose their place.
void AdminOverviewTest::switchKeepsTheKeyboardAfterASave() {
  OverviewFixture f;
  f.openTab();
  // QApplication::focusWidget() gives null while no window of the application is active, so the
  // window is activated and waited for before any focus is set.
  f.root.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f.root));
  // The delay keeps the save open, so that isSaving() can be seen as true before the answer ends
  // it.
  f.delaySaves(200);
  // Focus is set before the click, so the test does not depend on whether click() moves it.
  f.shown<ToggleSwitch>("adminAccessSwitch")->setFocus();
  f.shown<ToggleSwitch>("adminAccessSwitch")->click();
  QTRY_VERIFY(f.tab->isSaving());
  f.changeOver();
  // The cards were made anew with the answer; the keyboard is on the new switch.
  QCOMPARE(QApplication::focusWidget(), f.shown<ToggleSwitch>("adminAccessSwitch"));
}

// The account is kept as JSON bytes, so that rows can differ in value types as well as in values.
// The chips are listed in display order.
void AdminOverviewTest::reviewCardChips_data() {
  QTest::addColumn<QByteArray>("account");
  QTest::addColumn<QStringList>("chips");
  QTest::addColumn<QString>("state");
  QTest::newRow("empty") << QByteArray("{}")
                         << QStringList{"No login identifier", "Review company", "Company type not set"} << "Disabled";
  // An empty company name is shown as it is, an empty chip; the text "Review company" in the row
  // above stands in only when the key is missing.
  QTest::newRow("email, empty company")
      << QByteArray(R"({"enabled": true, "email": "review@vemtor.test", "company_name": ""})")
      << QStringList{"review@vemtor.test", "", "Company type not set"} << "Active";
  // A phone number takes the place of the email when both are there. The text "true" is not the
  // boolean, so the state is "Disabled".
  QTest::newRow("phone first") << QByteArray(R"({"enabled": "true", "phone": "+38344000111", "email": "r@v.test",
                                   "company_name": "Haul Co", "user_type": "freight_forwarder"})")
                               << QStringList{"+38344000111", "Haul Co", "Freight forwarder"} << "Disabled";
}

void AdminOverviewTest::reviewCardChips() {
  QFETCH(QByteArray, account);
  QFETCH(QStringList, chips);
  QFETCH(QString, state);
  // The card is made without a parent, so the unique_ptr owns it. The callback does nothing, as no
  // button is pressed here.
  std::unique_ptr<QWidget> card(makeAdminReviewAccountCard(parseJsonObject(account), false, [] {}));
  QCOMPARE(chipTexts(card.get()), chips);
  QCOMPARE(card->findChild<QWidget *>("adminReviewState")->accessibleName(), state);
}

// Two saves in one test: the first sets a new phone and password, the second disables the account.
// The sign-in between them proves the login good, so its failure at the end can be put down to the
// disabling.
void AdminOverviewTest::savingTheReviewAccountRefreshesThePublicSettings() {
  OverviewFixture f;
  f.openTab();
  f.server.clearLog();
  f.shown<QPushButton>("adminReviewEdit")->click();
  ReviewAccountDialog *dialog = nullptr;
  // QTRY_VERIFY evaluates its expression again on each try, so the assignment inside it picks the
  // dialog up as soon as it exists, and isVisible() holds the test until it is shown.
  QTRY_VERIFY((dialog = f.tab->findChild<ReviewAccountDialog *>()) && dialog->isVisible());
  // The stored password is never shown.
  QVERIFY(dialog->findChild<QLineEdit *>("reviewPassword")->text().isEmpty());
  f.screenshot(dialog, QStringLiteral("admin-review-account-dialog"));
  // Both values are typed with spaces around them; the request below must carry them trimmed.
  dialog->findChild<QLineEdit *>("reviewPhone")->setText(" +38344000222 ");
  dialog->findChild<QLineEdit *>("reviewPassword")->setText(" review-pass ");
  dialog->saveButton()->click();
  QTRY_COMPARE(messageShown(f.tab), QStringLiteral("Review account is active."));
  f.changeOver();
  // The save names only its own section, so other settings such as the access switch are not sent
  // along.
  const QJsonObject sent = f.server.requestsTo("PUT", "/api" + kSettings).first().json();
  QCOMPARE(sent.keys(), QStringList{"review_account"});
  QCOMPARE(sent.value("review_account").toObject().value("phone").toString(), QStringLiteral("+38344000222"));
  QCOMPARE(sent.value("review_account").toObject().value("password").toString(), QStringLiteral("review-pass"));
  // A saved review account causes one fetch of the public settings, through which the session's
  // copy of the account is brought up to date.
  QCOMPARE(f.server.requestsTo("GET", kPublic).size(), 1);
  // The application's copy follows, and the stand-in's sign-in takes the new login.
  QCOMPARE(f.state->session().reviewAccount().value(QLatin1StringView("phone")).toString(),
           QStringLiteral("+38344000222"));
  // The password went out with the save, yet the settings the tab holds afterwards have no such
  // key.
  QVERIFY(!f.tab->settings().value(QLatin1StringView("review_account")).toMap().contains(QStringLiteral("password")));
  QCOMPARE(chipTexts(f.shown<QWidget>("adminReviewChips")).first(), QStringLiteral("+38344000222"));
  // The same login is used twice: here it must yield a token, and after the disabling it must be
  // refused.
  const QJsonObject login{{"phone", "+38344000222"},
                          {"password", "review-pass"},
                          {"device_name", "Test"},
                          {"platform", "linux"},
                          {"client_type", "native"}};
  QVERIFY(awaitTask(f.api->post(QStringLiteral("/auth/login"), login)).contains(QStringLiteral("token")));

  // Switched off: saved without a password, and the sign-in is blocked.
  f.server.clearLog();
  // The log is empty again at this point, so first() below picks the second save and not the one
  // that carried the password.
  f.shown<QPushButton>("adminReviewEdit")->click();
  QTRY_VERIFY((dialog = f.tab->findChild<ReviewAccountDialog *>()) && dialog->isVisible());
  dialog->findChild<ToggleSwitch *>("reviewEnabled")->click();
  dialog->saveButton()->click();
  QTRY_COMPARE(messageShown(f.tab), QStringLiteral("Review account is disabled."));
  // The password field was left blank this time, and a blank field leaves the key out instead of
  // sending an empty text.
  QVERIFY(!f.server.requestsTo("PUT", "/api" + kSettings)
               .first()
               .json()
               .value("review_account")
               .toObject()
               .contains("password"));
  // Disabling the account fetches the public settings once as well.
  QCOMPARE(f.server.requestsTo("GET", kPublic).size(), 1);
  QCOMPARE(f.shown<QWidget>("adminReviewState")->accessibleName(), QStringLiteral("Disabled"));
  // Passes only when an ApiException comes out of the awaited task; a normal answer or another
  // exception type fails it.
  QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(f.api->post(QStringLiteral("/auth/login"), login)));
}

// Opening the editor already marks the settings as saving, so leaving it without a save must
// release them again. Otherwise the cards would stay disabled.
void AdminOverviewTest::cancellingTheEditorSendsNothing() {
  OverviewFixture f;
  f.openTab();
  f.server.clearLog();
  f.shown<QPushButton>("adminReviewEdit")->click();
  ReviewAccountDialog *dialog = nullptr;
  QTRY_VERIFY((dialog = f.tab->findChild<ReviewAccountDialog *>()) && dialog->isVisible());
  // From the editor on, the settings are busy: no second editor or switch sends beside it.
  QVERIFY(f.tab->isSaving());
  // The button is asked for twice because it can be missing for a moment while the cards are
  // rebuilt; the first half of the condition keeps the second from dereferencing null.
  QTRY_VERIFY(f.shown<QPushButton>("adminReviewEdit") && !f.shown<QPushButton>("adminReviewEdit")->isEnabled());
  dialog->reject();
  // Waits until the dialog object is gone from the tab, not merely hidden.
  QTRY_VERIFY(!f.tab->findChild<ReviewAccountDialog *>());
  // That nothing is sent cannot be waited for, so the event loop gets 50 ms in which a mistaken
  // request would reach the log.
  QTest::qWait(50);
  QVERIFY(f.server.requestsTo("PUT", "/api" + kSettings).isEmpty());
  QVERIFY(!f.tab->isSaving());
  QTRY_VERIFY(f.shown<QPushButton>("adminReviewEdit") && f.shown<QPushButton>("adminReviewEdit")->isEnabled());
}

// Drives the dialog alone, without page or server: a setting goes in through the constructor, and
// account() gives back what a save would send.
void AdminOverviewTest::reviewDialogReadsAndWritesTheSetting() {
  // An empty setting: off, the default names, a transport company, empty contact fields.
  {
    ReviewAccountDialog dialog({});
    QVERIFY(!dialog.findChild<ToggleSwitch *>("reviewEnabled")->isOn());
    QCOMPARE(dialog.findChild<QLineEdit *>("reviewName")->text(), QStringLiteral("App Store Reviewer"));
    QCOMPARE(dialog.findChild<QLineEdit *>("reviewCompany")->text(), QStringLiteral("Vemtor Review Company"));
    QCOMPARE(dialog.findChild<QComboBox *>("reviewUserType")->currentData().toString(),
             QStringLiteral("transport_company"));
    // The complete object is compared, which also shows that no "password" key exists when that
    // field is blank.
    QCOMPARE(toQJsonObject(dialog.account()),
             json(R"({"enabled": false, "name": "App Store Reviewer", "company_name": "Vemtor Review Company",
               "phone": "", "email": "", "user_type": "transport_company", "country": "", "city": "",
               "notes": ""})"));
  }
  // Typed texts are trimmed, stored ones left as they show go back as stored; a blank password or
  // phone sends no password and an empty phone; a stored password is never read; a number is
  // taken by its text form.
  ReviewAccountDialog dialog(parseJsonObject(QByteArray(R"({"enabled": true, "name": " Rev ", "phone": 38344,
    "password": "stored-secret", "notes": "  remember  "})")));
  QVERIFY(dialog.findChild<ToggleSwitch *>("reviewEnabled")->isOn());
  QCOMPARE(dialog.findChild<QLineEdit *>("reviewPhone")->text(), QStringLiteral("38344"));
  QVERIFY(dialog.findChild<QLineEdit *>("reviewPassword")->text().isEmpty());
  QCOMPARE(dialog.findChild<QLineEdit *>("reviewPassword")->echoMode(), QLineEdit::Password);
  // Spaces alone count as blank, but the two fields differ: the phone is still sent, as an empty
  // text that clears the stored 38344, while the password key is left out.
  dialog.findChild<QLineEdit *>("reviewPhone")->setText("   ");
  dialog.findChild<QLineEdit *>("reviewPassword")->setText("   ");
  JsonObject account = dialog.account();
  QVERIFY(!account.contains(QStringLiteral("password")));
  QCOMPARE(account.value(QLatin1StringView("phone")).toString(), QString(""));
  // The name field was not touched, so " Rev " comes back with its spaces. The edit further down
  // to " Reviewer " is trimmed to "Reviewer".
  QCOMPARE(account.value(QLatin1StringView("name")).toString(), QStringLiteral(" Rev "));
  QCOMPARE(account.value(QLatin1StringView("notes")).toString(), QStringLiteral("  remember  "));
  dialog.findChild<QLineEdit *>("reviewName")->setText(" Reviewer ");
  dialog.findChild<QPlainTextEdit *>("reviewNotes")->setPlainText("  remember this  ");
  account = dialog.account();
  QCOMPARE(account.value(QLatin1StringView("name")).toString(), QStringLiteral("Reviewer"));
  QCOMPARE(account.value(QLatin1StringView("notes")).toString(), QStringLiteral("remember this"));
  dialog.findChild<QLineEdit *>("reviewPassword")->setText(" pw ");
  QCOMPARE(dialog.account().value(QLatin1StringView("password")).toString(), QStringLiteral("pw"));
  // Turning the switch off changes only "enabled".
  account = dialog.account();
  // `account` was taken just before this click and still has the password "pw". With "enabled" put
  // back to true the two objects must be equal, so disabling may not drop or change any other
  // value.
  dialog.findChild<ToggleSwitch *>("reviewEnabled")->click();
  JsonObject off = dialog.account();
  QCOMPARE(off.value(QLatin1StringView("enabled")), JsonValue(false));
  off.insert(QStringLiteral("enabled"), true);
  QCOMPARE(off, account);
}

// A stored type the dialog does not know must survive opening and saving, so that an edit to
// another field does not silently change it.
void AdminOverviewTest::reviewDialogKeepsAnUnknownCompanyType() {
  ReviewAccountDialog dialog(parseJsonObject(QByteArray(R"({"user_type": "shipper"})")));
  auto *type = dialog.findChild<QComboBox *>("reviewUserType");
  // The two known types and an added entry for the stored "shipper". The added entry's label is
  // the raw value with a capital letter, and its data stays the raw value.
  QCOMPARE(type->count(), 3);
  QCOMPARE(type->currentText(), QStringLiteral("Shipper"));
  QCOMPARE(dialog.account().value(QLatin1StringView("user_type")).toString(), QStringLiteral("shipper"));
  type->setCurrentIndex(type->findData(QStringLiteral("freight_forwarder")));
  QCOMPARE(dialog.account().value(QLatin1StringView("user_type")).toString(), QStringLiteral("freight_forwarder"));
  // The card's label function differs from the dialog: an unknown type and a missing one both read
  // as not set.
  QCOMPARE(reviewUserTypeLabel(JsonValue(QStringLiteral("shipper"))), QStringLiteral("Company type not set"));
  QCOMPARE(reviewUserTypeLabel(JsonValue()), QStringLiteral("Company type not set"));
}

// QTEST_MAIN supplies main() and the QApplication the widgets need. The moc output is included
// below because a class with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(AdminOverviewTest)
#include "admin_overview_test.moc"
