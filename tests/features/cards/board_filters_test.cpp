// test-label: cards
// The board's filter panel and the saved load filters against the stand-in: when there is
// something to save, the proposed names, the save dialog (blank and padded names, push alerts),
// applying and deleting saved filters from the menu, and "Clear".
#include "features/exchange/board_filters.h"
#include "core/task_util.h"
#include "features/cards/cards_fixture.h"
#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/board_post_model.h"
#include "features/exchange/saved_load_filters.h"
#include "shared/message_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using Mode = ExchangeScreen::Mode;
using Field = ExchangeScreen::TextFilter;

namespace {

// Waits up to three seconds for the save dialog to appear under the given root, handling events
// meanwhile. The search is repeated at each try because the dialog may not exist yet at the first
// one.
SaveLoadFilterDialog *openDialog(QWidget *root) {
  SaveLoadFilterDialog *dialog = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        dialog = root->findChild<SaveLoadFilterDialog *>();
        return dialog && dialog->isVisible();
      },
      3000);
  // The last try may have found a dialog that was not visible, so the pointer alone proves
  // nothing. Null is returned unless the wait succeeded.
  return shown ? dialog : nullptr;
}

}  // namespace

// The screen holds the filter values and the panel shows them, so tests change a value on one side
// and read it on the other. Switching the board or applying a saved filter can replace the panel.
// That is why tests ask the column for filters() again instead of keeping an older pointer.
class BoardFiltersTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Has to run before any fixture is built, so that stored settings come from Qt's test locations
  // and not from the user's.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void saveIsEnabledOnlyWithLoadFilters_data() {
    QTest::addColumn<int>("field");  // -1: none, else a TextFilter
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("equipment");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("urgent");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("nothing") << -1 << ""
                             << ""
                             << "newest" << false << false;
    // Search text and minimum capacity are no part of a saved load filter, so these two rows leave
    // the button disabled although a filter is set.
    QTest::newRow("search only") << int(Field::search) << "reefer"
                                 << ""
                                 << "newest" << false << false;
    QTest::newRow("minimum capacity only") << int(Field::minCapacity) << "12000"
                                           << ""
                                           << "newest" << false << false;
    // A field with only blanks counts as empty, since the values are trimmed before they are
    // judged.
    QTest::newRow("blank origin") << int(Field::origin) << "   "
                                  << ""
                                  << "newest" << false << false;
    QTest::newRow("origin") << int(Field::origin) << "Wien"
                            << ""
                            << "newest" << false << true;
    QTest::newRow("destination") << int(Field::destination) << "Bari"
                                 << ""
                                 << "newest" << false << true;
    QTest::newRow("date") << int(Field::date) << "2026-12-20"
                          << ""
                          << "newest" << false << true;
    QTest::newRow("max weight") << int(Field::maxWeight) << "9000"
                                << ""
                                << "newest" << false << true;
    QTest::newRow("min rate") << int(Field::minRate) << "1000"
                              << ""
                              << "newest" << false << true;
    QTest::newRow("equipment") << -1 << ""
                               << "Reefer"
                               << "newest" << false << true;
    QTest::newRow("urgent") << -1 << ""
                            << ""
                            << "newest" << true << true;
    // "newest" is the default order and adds nothing to save. Any other order is a filter in its
    // own right, even with all fields empty.
    QTest::newRow("sort") << -1 << ""
                          << ""
                          << "lowest_rate" << false << true;
  }
  void saveIsEnabledOnlyWithLoadFilters() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, equipment);
    QFETCH(QString, sort);
    QFETCH(bool, urgent);
    QFETCH(bool, enabled);
    CardsFixture f;
    ExchangeScreen *screen = f.makeScreen();
    screen->toggleFilters();
    BoardFilters *panel = f.column()->filters();
    QVERIFY(panel);
    QVERIFY(!panel->saveButton()->isEnabled());
    if (field >= 0) screen->setFilterText(Field(field), text);
    if (!equipment.isEmpty()) screen->setEquipment(equipment);
    screen->setSort(sort);
    screen->setUrgentOnly(urgent);
    QCOMPARE(panel->saveButton()->isEnabled(), enabled);
    // The button's state and the map that would be saved must agree. Otherwise the button could
    // offer to save an empty filter or refuse a real one.
    QCOMPARE(currentLoadFilters(screen->filterValues()).isEmpty(), !enabled);
    // The button does nothing while there is nothing to save.
    runDetached(screen->saveLoadFilter(), QStringLiteral("save"));
    // There is no wait here: when there is something to save, the dialog already exists by the
    // time the detached call returns.
    QCOMPARE(bool(f.root.findChild<SaveLoadFilterDialog *>()), enabled);
  }

  void proposedNames_data() {
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("urgent");
    QTest::addColumn<QString>("name");
    // The blanks around the origin are dropped before the name is put together, so " Prishtinë "
    // and "München" give "Prishtinë to München".
    QTest::newRow("both") << " Prishtinë "
                          << "München" << false << "Prishtinë to München";
    QTest::newRow("origin") << "Durrës"
                            << "" << false << "Loads from Durrës";
    QTest::newRow("destination") << ""
                                 << "Bari" << false << "Loads to Bari";
    // Without a place there is nothing to build a name from, so a fixed text is proposed.
    QTest::newRow("only the urgent flag") << ""
                                          << "" << true << "Saved load filter";
  }
  void proposedNames() {
    QFETCH(QString, origin);
    QFETCH(QString, destination);
    QFETCH(bool, urgent);
    QFETCH(QString, name);
    BoardFilterValues values;
    values.origin = origin;
    values.destination = destination;
    values.urgentOnly = urgent;
    QCOMPARE(defaultFilterName(currentLoadFilters(values)), name);
  }

  void savingAFilterSendsItsMapNameAndPush_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("push");
    QTest::addColumn<QString>("saved");
    // An empty typed text means that the dialog's own proposal is left in the field, not that the
    // name is cleared.
    QTest::newRow("proposed name, push on") << "" << true << "Prishtinë to München";
    QTest::newRow("padded name, push off") << "  Weekly Munich run  " << false << "Weekly Munich run";
  }
  void savingAFilterSendsItsMapNameAndPush() {
    QFETCH(QString, typed);
    QFETCH(bool, push);
    QFETCH(QString, saved);
    CardsFixture f;
    ExchangeScreen *screen = f.makeScreen();
    screen->toggleFilters();
    screen->setFilterText(Field::origin, QStringLiteral("Prishtinë"));
    screen->setFilterText(Field::destination, QStringLiteral(" München "));
    // Search and minimum capacity are set only to show that they do not end up in the saved map.
    screen->setFilterText(Field::search, QStringLiteral("VT-"));
    screen->setFilterText(Field::minCapacity, QStringLiteral("9000"));
    screen->setUrgentOnly(true);
    QTest::mouseClick(f.column()->filters()->saveButton(), Qt::LeftButton);
    SaveLoadFilterDialog *dialog = openDialog(&f.root);
    QVERIFY(dialog);
    QCOMPARE(dialog->nameField()->text(), QStringLiteral("Prishtinë to München"));
    QVERIFY(dialog->pushSwitch()->isChecked());
    if (!typed.isEmpty()) dialog->nameField()->setText(typed);
    dialog->pushSwitch()->setChecked(push);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(f.chats.to("POST", "/saved-load-filters").size(), 1);
    const QJsonObject body = f.chats.to("POST", "/saved-load-filters").first().json();
    QCOMPARE(body.value("name").toString(), saved);
    QCOMPARE(body.value("push_enabled"), QJsonValue(push));
    // The whole object is compared, so an extra key fails too. " München " arrives trimmed, while
    // "VT-", the capacity of 9000 and the default order are absent.
    QCOMPARE(body.value("filters").toObject(),
             (QJsonObject{{"origin", "Prishtinë"}, {"destination", "München"}, {"urgent_only", true}}));
    QTRY_VERIFY(MessageBar::current(f.screen));
    QCOMPARE(MessageBar::current(f.screen)->text(), QStringLiteral("Saved load filter created."));
    // A new filter is put at the front of the list, so the first entry is the one just saved.
    QCOMPARE(f.chats.state->exchange().savedLoadFilters().first().name, saved);
    // The button follows the state at its next announcement.
    QTRY_COMPARE(f.column()->filters()->savedButton()->text(), QStringLiteral("Saved 3"));
  }

  void aBlankNameCannotBeSavedAndCancelSendsNothing() {
    CardsFixture f;
    ExchangeScreen *screen = f.makeScreen();
    screen->setFilterText(Field::origin, QStringLiteral("Wien"));
    runDetached(screen->saveLoadFilter(), QStringLiteral("save"));
    SaveLoadFilterDialog *dialog = openDialog(&f.root);
    QVERIFY(dialog);
    // Replaces the proposed name with four blanks. Trimmed, nothing is left, so Save has to keep
    // the dialog open and send no request.
    dialog->nameField()->setText(QStringLiteral("    "));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(dialog->isVisible());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Leaves time for a request or a message that should not come, before both are checked once
    // for the two buttons.
    QTest::qWait(150);
    QVERIFY(f.chats.to("POST", "/saved-load-filters").isEmpty());
    QVERIFY(!MessageBar::current(f.screen));
  }

  void aFailedSaveShowsTheError() {
    CardsFixture f;
    f.chats.server.route("POST", "/api/saved-load-filters",
                         StandinResponse::json(QJsonObject{{"message", "Too many saved filters."}}, 422));
    ExchangeScreen *screen = f.makeScreen();
    screen->setFilterText(Field::origin, QStringLiteral("Wien"));
    // A copy of the list from before the attempt. Comparing all of it later shows that a refused
    // filter is not added locally.
    const auto before = f.chats.state->exchange().savedLoadFilters();
    runDetached(screen->saveLoadFilter(), QStringLiteral("save"));
    SaveLoadFilterDialog *dialog = openDialog(&f.root);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(MessageBar::current(f.screen));
    QCOMPARE(MessageBar::current(f.screen)->text(), QStringLiteral("Too many saved filters."));
    QCOMPARE(f.chats.state->exchange().savedLoadFilters(), before);
  }

  void applyingASavedFilter_data() {
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("equipment");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("urgent");
    // The urgent flag is accepted as the text "true", as the number 1 and as the text "1". Other
    // texts such as "yes" count as off.
    QTest::newRow("urgent as text") << R"({"origin": "Wien", "urgent_only": "true"})"
                                    << "Wien"
                                    << ""
                                    << ""
                                    << "newest" << true;
    QTest::newRow("urgent as 1") << R"({"urgent_only": 1, "sort": "lowest_rate"})"
                                 << ""
                                 << ""
                                 << ""
                                 << "lowest_rate" << true;
    QTest::newRow("urgent as \"1\"") << R"({"urgent_only": "1"})"
                                     << ""
                                     << ""
                                     << ""
                                     << "newest" << true;
    QTest::newRow("urgent as yes is not") << R"({"urgent_only": "yes"})"
                                          << ""
                                          << ""
                                          << ""
                                          << "newest" << false;
    // The weight is a number in the JSON but text in the panel, so 24000 must become "24000". The
    // equipment is a value that the fixed list does not offer.
    QTest::newRow("numbers as text, equipment outside the list")
        << R"({"weight": 24000, "equipment": "Mega trailer", "sort": "highest_rate"})"
        << ""
        << "24000"
        << "Mega trailer"
        << "highest_rate" << false;
  }
  void applyingASavedFilter() {
    QFETCH(QString, filters);
    QFETCH(QString, origin);
    QFETCH(QString, weight);
    QFETCH(QString, equipment);
    QFETCH(QString, sort);
    QFETCH(bool, urgent);
    // The 320 ms set the pace of the waits below: 200 ms after applying no query may have gone
    // out, while 400 ms must be long enough for a pending one to be sent.
    CardsFixture f(320ms);
    const SavedLoadFilter saved = SavedLoadFilter::fromJson(
        parseJsonObject(QStringLiteral(R"({"id": 9, "name": "Under test", "filters": %1})").arg(filters)));
    ExchangeScreen *screen = f.makeScreen();
    // Starts from the vehicle board with a destination already set, so that applying has to switch
    // the board and also clear a field the saved filter does not mention.
    screen->setModeValue(Mode::vehicles);
    screen->setFilterText(Field::search, QStringLiteral("VT-2026"));
    screen->setFilterText(Field::minCapacity, QStringLiteral("5000"));
    screen->setFilterText(Field::destination, QStringLiteral("Hamburg"));
    // Lets the query caused by these changes go out first. Otherwise it could be taken for the one
    // that applying the filter causes.
    QTest::qWait(400);
    screen->toggleFilters();
    const int queries = int(f.chats.to("GET", "/loads").size());
    BoardFilters *panel = f.column()->filters();
    QCOMPARE(panel->mode(), BoardKind::vehicles);
    // The vehicle panel has no menu; the load board's applies from anywhere on the screen.
    screen->applySavedLoadFilter(saved);
    QCOMPARE(screen->mode(), Mode::loads);
    const BoardFilterValues &v = screen->filterValues();
    QCOMPARE(v.origin, origin);
    // "Hamburg" is gone although the saved filter has no destination: applying replaces the load
    // filters as a set and does not merge them.
    QCOMPARE(v.destination, QString());
    QCOMPARE(v.maxWeight, weight);
    QCOMPARE(v.equipment, equipment);
    QCOMPARE(v.sortKey, sort);
    QCOMPARE(v.urgentOnly, urgent);
    // Search and minimum capacity are not saved with a filter, so applying one leaves them as the
    // user typed them.
    QCOMPARE(v.search, QStringLiteral("VT-2026"));
    QCOMPARE(v.minCapacity, QStringLiteral("5000"));
    // The panel of the load board shows the applied values.
    panel = f.column()->filters();
    QCOMPARE(panel->mode(), BoardKind::loads);
    QCOMPARE(panel->field(BoardTextField::origin)->text(), origin);
    QCOMPARE(panel->urgentChip()->isChecked(), urgent);
    QCOMPARE(panel->sortBox()->currentData().toString(), sort);
    // A value outside the fixed list shows too: the panel shows every filter in effect.
    QCOMPARE(panel->equipmentBox()->currentText(), equipment);
    // One board query, after the debounce.
    QTest::qWait(200);
    QCOMPARE(f.chats.to("GET", "/loads").size(), queries);
    // Applying changes several values at once. The count may rise by one only, and the longer wait
    // after it would reveal a second query.
    QTRY_COMPARE(f.chats.to("GET", "/loads").size(), queries + 1);
    QTest::qWait(400);
    QCOMPARE(f.chats.to("GET", "/loads").size(), queries + 1);
    const QUrlQuery sent = f.chats.to("GET", "/loads").last().query;
    // The default order is left out of the query. A missing item reads as an empty string, so
    // "newest" is expected as empty and "lowest_rate" as itself.
    QCOMPARE(sent.queryItemValue("sort"), sort == QStringLiteral("newest") ? QString() : sort);
  }

  void theMenuAppliesAndDeletes() {
    CardsFixture f;
    ExchangeScreen *screen = f.makeScreen();
    screen->toggleFilters();
    BoardFilters *panel = f.column()->filters();
    QCOMPARE(panel->savedButton()->text(), QStringLiteral("Saved 2"));
    QVERIFY(panel->savedButton()->isEnabled());
    // Two entries per filter, in the list's order.
    QStringList values;
    for (QAction *a : panel->savedMenu()->actions()) values.append(a->data().toString());
    // Each entry carries its action and the filter's id, joined by a colon. Filter 3 stands before
    // filter 2, so index 2 in the menu is "apply:2".
    QCOMPARE(values, (QStringList{"apply:3", "delete:3", "apply:2", "delete:2"}));
    QVERIFY(panel->savedMenu()->actions().value(2)->text().contains(QStringLiteral("Push alerts off")));
    // Malformed choices change nothing.
    const BoardFilterValues before = screen->filterValues();
    // Tries a missing id, an id that is no number, an id that no filter has, an unknown action and
    // an empty action. Each must be ignored without touching the filter values.
    for (const char *value : {"apply", "apply:x", "apply:999", "rename:2", ":2"}) panel->handleSavedFilterAction(value);
    QCOMPARE(screen->filterValues(), before);
    panel->savedMenu()->actions().value(2)->trigger();
    QCOMPARE(screen->filterValues().equipment, QStringLiteral("Reefer"));
    QVERIFY(screen->filterValues().urgentOnly);

    // The panel is asked for anew, since applying the filter from the menu may have replaced the
    // one used above.
    f.column()->filters()->handleSavedFilterAction(QStringLiteral("delete:2"));
    QTRY_VERIFY(MessageBar::current(f.screen));
    QCOMPARE(MessageBar::current(f.screen)->text(), QStringLiteral("Urgent reefer loads deleted."));
    QCOMPARE(f.chats.to("DELETE", "/saved-load-filters/2").size(), 1);
    QTRY_COMPARE(f.column()->filters()->savedButton()->text(), QStringLiteral("Saved 1"));

    f.chats.server.route("DELETE", "/api/saved-load-filters/{id}",
                         StandinResponse::json(QJsonObject{{"message", "Server error"}}, 500));
    f.column()->filters()->handleSavedFilterAction(QStringLiteral("delete:3"));
    // The bar may still show the message of the earlier deletion, so the test waits for the text
    // to change and not merely for a bar to be there.
    QTRY_COMPARE(MessageBar::current(f.screen)->text(), QStringLiteral("Server error"));
    // The filter stays in the list when the server refuses, so the same deletion can be tried
    // again below.
    QCOMPARE(f.chats.state->exchange().savedLoadFilters().size(), 1);
    f.chats.server.route("DELETE", "/api/saved-load-filters/{id}", StandinResponse::empty(204));
    f.column()->filters()->handleSavedFilterAction(QStringLiteral("delete:3"));
    QTRY_COMPARE(f.column()->filters()->savedButton()->text(), QStringLiteral("Saved 0"));
    // With no filter left the menu would be empty, so the button that opens it is disabled.
    QVERIFY(!f.column()->filters()->savedButton()->isEnabled());
  }

  // The sample's "Kosovo → Germany, curtainsider" sets all three fields and finds the
  // Prishtinë → München curtainsider load, at once and after the server's answer: a country's
  // name finds the posts that carry its code.
  void aSavedFilterFindsWhatMatches() {
    CardsFixture f;
    ExchangeScreen *screen = f.makeScreen();
    screen->toggleFilters();
    f.column()->filters()->handleSavedFilterAction(QStringLiteral("apply:3"));
    BoardFilters *panel = f.column()->filters();
    QCOMPARE(panel->field(BoardTextField::origin)->text(), QStringLiteral("Prishtinë"));
    QCOMPARE(panel->field(BoardTextField::destination)->text(), QStringLiteral("Germany"));
    QCOMPARE(panel->equipmentBox()->currentText(), QStringLiteral("Curtainsider"));
    // Collects the ids of the posts that pass the filter. The proxy's rows are indexes into the
    // full model, so each is looked up in that model's keys and not in the shown list.
    const auto shown = [&] {
      QList<qint64> ids;
      const BoardFilterProxy *proxy = screen->shownPosts(Mode::loads);
      for (int row : proxy->rows()) ids.append(proxy->posts()->keys()[row].id);
      return ids;
    };
    // Checked before any server answer, so this result comes from filtering the loads already
    // held. "Germany" has to match a post that carries only the country's code.
    QVERIFY(shown().contains(501));
    // Taken before the delayed query goes out, so the next line waits for exactly that one.
    const qsizetype queries = f.chats.to("GET", "/loads").size();
    QTRY_COMPARE(f.chats.to("GET", "/loads").size(), queries + 1);
    // The query has only been sent at this point. The wait gives the answer time to replace the
    // loads, and load 501 must still be shown afterwards.
    QTest::qWait(200);
    QVERIFY(shown().contains(501));
    QCOMPARE(f.chats.to("GET", "/loads").last().query.queryItemValue("destination"), QStringLiteral("Germany"));
  }

  // The panel fades in and out over 180 ms; while it fades out its slot stays open.
  void thePanelCrossFades() {
    CardsFixture f;
    ExchangeScreen *screen = f.makeScreen();
    screen->toggleFilters();
    BoardFilters *panel = f.column()->filters();
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(panel->graphicsEffect());
    QVERIFY(fade);
    // Read right after opening, when the fade in has hardly begun. A panel that appeared at once
    // would already be at full opacity.
    QVERIFY(fade->opacity() < 0.5);
    // The effect is removed when the fade in ends, so the second toggle starts from a panel that
    // is fully shown.
    QTRY_VERIFY(!panel->graphicsEffect());
    // The panel deletes itself after fading out. The guarded pointer turns null at that moment,
    // which a plain pointer could not show.
    QPointer<BoardFilters> leaving(panel);
    QElapsedTimer clock;
    clock.start();
    screen->toggleFilters();
    // The column stops reporting the panel at once, although the widget is still visible while it
    // fades.
    QVERIFY(!f.column()->filters());
    QVERIFY(leaving && leaving->isVisible());
    QVERIFY(f.column()->filterSlot()->isVisible());
    QTRY_VERIFY(!leaving);
    // The clock starts before the toggle, so it covers the whole fade. The 20 ms allow for timers
    // that fire slightly early: with a fade of 180 ms, at least 160 must have passed.
    QVERIFY(clock.elapsed() >= BoardColumn::kFilterFadeMs - 20);
    QVERIFY(!f.column()->filterSlot()->isVisible());
  }

  void clearKeepsTheSearch() {
    CardsFixture f;
    ExchangeScreen *screen = f.makeScreen();
    screen->toggleFilters();
    BoardFilters *panel = f.column()->filters();
    // Types into the field as a user would. The value must reach the screen without a wait, as
    // only the board query is delayed.
    QTest::keyClicks(panel->field(BoardTextField::origin), QStringLiteral("Dur"));
    QCOMPARE(screen->filterValues().origin, QStringLiteral("Dur"));
    screen->setFilterText(Field::search, QStringLiteral("reefer"));
    screen->setFilterText(Field::minCapacity, QStringLiteral("9000"));
    screen->setSort(QStringLiteral("highest_rate"));
    screen->setEquipment(QStringLiteral("Van"));
    screen->setUrgentOnly(true);
    QCOMPARE(panel->equipmentBox()->currentText(), QStringLiteral("Van"));
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    // Default values with only the search filled in. Comparing the whole struct shows that minimum
    // capacity is cleared too, unlike when a saved filter is applied.
    BoardFilterValues expected;
    expected.search = QStringLiteral("reefer");
    QCOMPARE(screen->filterValues(), expected);
    QCOMPARE(panel->field(BoardTextField::origin)->text(), QString());
    // No equipment is shown as no selection at all, not as an entry of the list.
    QCOMPARE(panel->equipmentBox()->currentIndex(), -1);
    QCOMPARE(panel->sortBox()->currentData().toString(), QStringLiteral("newest"));
    QVERIFY(!panel->urgentChip()->isChecked());
  }

  void theVehiclePanelShowsALoadSortAsNewest() {
    CardsFixture f;
    ExchangeScreen *screen = f.makeScreen();
    screen->setSort(QStringLiteral("highest_rate"));
    screen->setModeValue(Mode::vehicles);
    screen->toggleFilters();
    BoardFilters *panel = f.column()->filters();
    QCOMPARE(panel->mode(), BoardKind::vehicles);
    // The vehicle panel does not create these controls, so the accessors return null and code that
    // handles both boards has to check them.
    QVERIFY(!panel->saveButton() && !panel->savedButton() && !panel->urgentChip());
    QCOMPARE(panel->sortBox()->currentData().toString(), QStringLiteral("newest"));
    // Showing "newest" is a matter of the panel alone. The screen keeps the load order, so it is
    // still there when the user goes back to the loads.
    QCOMPARE(screen->filterValues().sortKey, QStringLiteral("highest_rate"));
    QCOMPARE(panel->sortBox()->count(), 3);
    QCOMPARE(panel->sortBox()->itemData(1).toString(), QStringLiteral("lowest_rate"));
  }

  void panelWidths_data() {
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("perLine");
    QTest::addColumn<int>("width");
    // The expected widths fit a gap of 10 between controls. For 380 that leaves (380 - 20) / 3 =
    // 120, which the minimum raises to 132.
    QTest::newRow("narrow: 3, at least 132") << 380 << 3 << 132;
    // One below the limit there are still three on a line: (1039 - 20) / 3 is 339.67, cut to 339.
    QTest::newRow("below 1040: 3") << 1039 << 3 << 339;
    // At 1040 a fourth control fits on the line, so each gets narrower: (1040 - 30) / 4 is 252.5,
    // cut to 252.
    QTest::newRow("from 1040: 4") << 1040 << 4 << 252;
  }
  void panelWidths() {
    QFETCH(int, inner);
    QFETCH(int, perLine);
    QFETCH(int, width);
    QCOMPARE(BoardFilters::perLine(inner), perLine);
    QCOMPARE(BoardFilters::controlWidth(inner), width);
  }

  void panelScreenshot() {
    for (const bool dark : {false, true}) {
      CardsFixture::applyTheme(dark);
      CardsFixture f;
      ExchangeScreen *screen = f.makeScreen(1280, 900);
      screen->toggleFilters();
      screen->setFilterText(Field::origin, QStringLiteral("Prishtinë"));
      QTest::qWait(50);
      QVERIFY(f.root.grab().save(
          QDir::temp().filePath(QStringLiteral("cards_filters_%1.png").arg(dark ? "dark" : "light"))));
      // The chips as a saved filter with "Urgent only" leaves them, without any saved filter
      // (Saved disabled), and with the urgent chip off.
      for (const bool urgent : {true, false}) {
        // This panel stands alone, without the screen that would normally feed it. It lives for
        // one turn of the loop and is destroyed before the root that is its parent.
        BoardFilters panel(BoardKind::loads, {}, &f.root);
        BoardFilterValues values;
        values.urgentOnly = urgent;
        // The second argument is the list of saved filters. Leaving it empty gives the disabled
        // Saved button for the picture.
        panel.setValues(values, {});
        // The controls wrap, so the height depends on the width and has to be asked for the same
        // 1000 that the panel gets.
        panel.resize(1000, panel.heightForWidth(1000));
        panel.show();
        QTest::qWait(20);
        QVERIFY(panel.grab().save(QDir::temp().filePath(
            QStringLiteral("cards_filter_chips_%1_%2.png").arg(urgent ? "on" : "off", dark ? "dark" : "light"))));
      }
    }
    // Sets the application's theme back to light, as the last turn of the loop left it dark.
    CardsFixture::applyTheme(false);
  }
};

QTEST_MAIN(BoardFiltersTest)
#include "board_filters_test.moc"
