// test-label: content-editors
// The editors of the public content and the app download links, opened from the overview
// against the stand-in: how the questions, lists and texts are read back, the byte order of a
// saved setting, the built-in entries of a part the server lacks, and Cancel.
#include "core/net/ordered_json.h"
#include "core/state/public_content.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/dashboard/admin_overview_page.h"
#include "features/admin/dialogs/admin_app_downloads_dialog.h"
#include "features/admin/dialogs/admin_public_content_dialog.h"
#include "shared/message_bar.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace admin_fixture;

namespace {

const QString kSettingsRoute = QStringLiteral("/api/admin/platform-settings");
// Counted to tell the two editors apart: one GET is expected after a save of the public content,
// none after a save of the download links.
const QString kPublic = QStringLiteral("/api/platform/settings/public");

// Yields an empty array when the file can't be opened, also when the environment variable is
// unset. The caller therefore checks for empty first, so that missing test data shows as its own
// failure and not as a difference in the body.
QByteArray testData(const QString &name) {
  QFile file(qEnvironmentVariable("VEMTOR_TEST_DATA") + QStringLiteral("/admin/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// With no bar on screen this is an empty text, so QTRY_COMPARE can poll it from the moment of the
// click.
QString messageShown(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

// Text that is no valid JSON gives an empty object without an error. QJsonObject also keeps its
// keys sorted, so an answer built here says nothing about member order.
QJsonObject parsed(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// openTab() has to run before the other methods, as they all go through tab or through the log it
// clears. Settings that differ from the sample are set with answer() before openTab(), because the
// tab loads them while openTab() waits.
struct EditorFixture : Fixture {
  AdminOverviewTab *openTab() {
    tab = new AdminOverviewTab(&root);
    tab->setGeometry(root.rect());
    root.show();
    // QVERIFY leaves its function with a bare return, which a method returning a value can't hold,
    // hence the lambda. By default a failed check ends the lambda alone: it is recorded, and the
    // method goes on.
    [&] { QVERIFY(QTest::qWaitFor([this] { return !tab->isLoading(); }, 10000)); }();
    // Drops the requests of the first load, so the counts in the tests cover only what the test
    // itself caused.
    server.clearLog();
    return tab;
  }
  // Several buttons can carry the same name while cards are being replaced, so the one visible
  // within the tab is taken. Between two sets of cards the result is null, and the waits below
  // poll for that.
  QPushButton *edit(const char *name) const {
    for (QPushButton *button : tab->findChildren<QPushButton *>(QLatin1String(name)))
      if (button->isVisibleTo(tab)) return button;
    return nullptr;
  }
  // The change is over and its cards are on screen (they show once the event loop has run).
  void changeOver() {
    // All three conditions must hold in the same poll. The review card's button stands for the
    // whole set of cards: as long as edit() finds none, the new cards are not on screen.
    [&] {
      QVERIFY(
          QTest::qWaitFor([this] { return !tab->isSaving() && !tab->isLoading() && edit("adminReviewEdit"); }, 10000));
    }();
  }
  template <typename Dialog>
  Dialog *openEditor(const char *button) {
    // The cards are made anew once an earlier editor's change is over.
    [&] { QVERIFY(QTest::qWaitFor([&] { return edit(button) && edit(button)->isEnabled(); })); }();
    // The button is looked up once more instead of being kept from the wait, since a pointer from
    // before a rebuild could belong to a card that is gone.
    edit(button)->click();
    Dialog *dialog = nullptr;
    // The predicate also stores the dialog it finds. It takes the first child of that type, so an
    // earlier dialog of the same type must have been deleted before the next one is opened.
    [&] { QVERIFY(QTest::qWaitFor([&] { return (dialog = tab->findChild<Dialog *>()) && dialog->isVisible(); })); }();
    return dialog;
  }
  QList<StandinRequest> saves() const { return server.requestsTo("PUT", kSettingsRoute); }
  // Null until openTab(). The root widget is the parent and deletes it.
  AdminOverviewTab *tab = nullptr;
};

}  // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. The tests that need a page build their own EditorFixture, so a setting saved in one does
// not reach the next.
class AdminContentEditorsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void questionsAreReadFromBlocks_data();
  void questionsAreReadFromBlocks();
  void storedItemsTheTextShowsWholeGoBackAsStored_data();
  void storedItemsTheTextShowsWholeGoBackAsStored();
  void publicContentWithoutAServerPartSavesTheDefaultsInOrder();
  void editedListsAndTextsAreSentAsTyped();
  void downloadsSaveEveryPlatformWithEveryMember();
  void cancelSendsNothing();
};

void AdminContentEditorsTest::questionsAreReadFromBlocks_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("questions");
  // A block is one question: its first line asks, the lines after it are joined with a space, so
  // A1 and A2 become "A1 A2". The last block has no second line, hence no answer, and is left out.
  QTest::newRow("lone line dropped") << "Q\nA1\nA2\n\n\nlone" << QByteArray(R"([{"question":"Q","answer":"A1 A2"}])");
  // A line of spaces and a tab separates blocks just as an empty line does.
  QTest::newRow("line of blanks splits") << "Q1\nA1\n  \t \nQ2\nA2"
                                         << QByteArray(
                                                R"([{"question":"Q1","answer":"A1"},{"question":"Q2","answer":"A2"}])");
  QTest::newRow("lines trimmed")
      << "  Who pays?  \n  The shipper. \n\n\n  Q2\n A2 "
      << QByteArray(R"([{"question":"Who pays?","answer":"The shipper."},{"question":"Q2","answer":"A2"}])");
  // The blank line makes two blocks of one line each, and neither has an answer, so the list is
  // empty instead of pairing Q with A.
  QTest::newRow("single lines only") << "Q\n\nA" << QByteArray("[]");
  QTest::newRow("empty") << "" << QByteArray("[]");
}

// The comparison is on the written JSON text, so it also fails if "answer" were to come before
// "question".
void AdminContentEditorsTest::questionsAreReadFromBlocks() {
  QFETCH(QString, text);
  QFETCH(QByteArray, questions);
  QCOMPARE(toOrderedJsonText(publicQuestionsFromText(text)), questions);
}

// A list edited in one place: every stored item it still shows whole, each on lines of its own,
// goes back as stored (its spaces, no-break spaces and line breaks kept); only what was typed is
// read as typed.
void AdminContentEditorsTest::storedItemsTheTextShowsWholeGoBackAsStored_data() {
  // "questions" picks the reader, "held" is the stored JSON, "text" what the field contains after
  // the edit and "sent" the JSON expected from both together.
  QTest::addColumn<bool>("questions");
  QTest::addColumn<QString>("held");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("sent");
  const QString lines = QStringLiteral(R"([" Rruga B\u00a0Ha\u00e7i ", "10000  Prisht"])");
  QTest::newRow("lines: one added at the end")
      << false << lines << QStringLiteral(" Rruga B\u00a0Ha\u00e7i \n10000  Prisht\n Kosovo ")
      << QStringLiteral(R"([" Rruga B\u00a0Ha\u00e7i ","10000  Prisht","Kosovo"])");
  // The second line no longer equals a stored item and is read as typed. The two spaces inside it
  // survive, since reading a line trims only its ends.
  QTest::newRow("lines: the second edited")
      << false << lines << QStringLiteral(" Rruga B\u00a0Ha\u00e7i \n10000  Prishtin\u00eb")
      << QStringLiteral(R"([" Rruga B\u00a0Ha\u00e7i ","10000  Prishtin\u00eb"])");
  // Items are matched by what they contain, not by position: the second stored line is now the
  // first and still goes back unchanged.
  QTest::newRow("lines: the first removed")
      << false << lines << QStringLiteral("10000  Prisht") << QStringLiteral(R"(["10000  Prisht"])");
  // One stored item can cover two lines of the text. Here "a\r\nb" comes back as a single item,
  // where a plain split at line breaks would make "a" and "b" of it.
  QTest::newRow("lines: a stored line holding a break")
      << false << QStringLiteral(R"(["a\r\nb", "c"])") << QStringLiteral("a\r\nb\nc\nd")
      << QStringLiteral(R"(["a\r\nb","c","d"])");
  const QString questions = QStringLiteral(R"([{"question":"Who pays?","answer":"The shipper.\nAlways\u00a0 first."},)"
                                           R"({"question":"Q2","answer":"A2"}])");
  // The stored answer keeps its line break, which a typed answer would lose to a space. The new
  // third block is read as typed, so " A3 " becomes "A3".
  QTest::newRow("questions: one added")
      << true << questions << QStringLiteral("Who pays?\nThe shipper.\nAlways\u00a0 first.\n\nQ2\nA2\n\nQ3\n A3 ")
      << QStringLiteral(R"([{"question":"Who pays?","answer":"The shipper.\nAlways\u00a0 first."},)"
                        R"({"question":"Q2","answer":"A2"},{"question":"Q3","answer":"A3"}])");
  QTest::newRow("questions: the second's answer edited")
      << true << questions << QStringLiteral("Who pays?\nThe shipper.\nAlways\u00a0 first.\n\nQ2\nA2!")
      << QStringLiteral(R"([{"question":"Who pays?","answer":"The shipper.\nAlways\u00a0 first."},)"
                        R"({"question":"Q2","answer":"A2!"}])");
  // With a further line the first block is no longer the stored one, so its whole answer is read
  // as typed and the three lines are joined with spaces. The second question is untouched and goes
  // back as stored.
  QTest::newRow("questions: a line added to the first's answer")
      << true << questions << QStringLiteral("Who pays?\nThe shipper.\nAlways\u00a0 first.\nOr not.\n\nQ2\nA2")
      << QStringLiteral(R"([{"question":"Who pays?","answer":"The shipper. Always\u00a0 first. Or not."},)"
                        R"({"question":"Q2","answer":"A2"}])");
}

void AdminContentEditorsTest::storedItemsTheTextShowsWholeGoBackAsStored() {
  QFETCH(bool, questions);
  QFETCH(QString, held);
  QFETCH(QString, text);
  QFETCH(QString, sent);
  const JsonValue stored = parseJson(held);
  const JsonArray read = questions ? publicQuestionsFromText(text, stored) : publicLinesFromText(text, stored);
  // The expected text is parsed and written again, so spacing and escapes in the table don't
  // matter, while the order of the members still does.
  QCOMPARE(toOrderedJsonText(read), toOrderedJsonText(parseJson(sent)));
}

void AdminContentEditorsTest::publicContentWithoutAServerPartSavesTheDefaultsInOrder() {
  EditorFixture f;
  // An empty data object has no public content at all, so the dialog has to start from the
  // built-in entries.
  f.answer("/admin/platform-settings", QJsonObject{{"data", QJsonObject{}}});
  f.openTab();
  auto *dialog = f.openEditor<PublicContentDialog>("adminPublicContentEdit");
  auto *scroll = dialog->findChild<QScrollArea *>();
  QWidget *questions = dialog->field("landing", "joining_questions");
  // Only for the screenshot: the field's position inside the scrolled widget, less 80 pixels,
  // leaves some room above the questions.
  scroll->verticalScrollBar()->setValue(questions->mapTo(scroll->widget(), QPoint()).y() - 80);
  f.screenshot(dialog, QStringLiteral("admin-public-content-editor"));
  dialog->saveButton()->click();
  QTRY_COMPARE(messageShown(f.tab), QStringLiteral("Public content updated."));
  // The message alone does not show that the requests after the save have gone out, so the counts
  // below wait until saving and loading are over.
  f.changeOver();
  QCOMPARE(f.saves().size(), 1);
  const QByteArray expected = testData(QStringLiteral("public-content-defaults.json")).trimmed();
  QVERIFY(!expected.isEmpty());
  // Byte for byte, so a changed member order fails here even if the values are the same. trimmed()
  // above takes off a line break at the end of the file.
  QCOMPARE(f.saves().first().body, expected);
  // The public settings follow the stored content.
  QCOMPARE(f.server.requestsTo("GET", kPublic).size(), 1);
}

void AdminContentEditorsTest::editedListsAndTextsAreSentAsTyped() {
  EditorFixture f;
  f.openTab();
  auto *dialog = f.openEditor<PublicContentDialog>("adminPublicContentEdit");
  // The sample stores a product name only; the other fields start with the built-in texts.
  QCOMPARE(static_cast<QLineEdit *>(dialog->field("brand", "product_name"))->text(), QStringLiteral("Vemtor"));
  QVERIFY(!static_cast<QLineEdit *>(dialog->field("brand", "company_name"))->text().isEmpty());
  // The casts check nothing at run time: the type must match the widget the dialog makes for that
  // field. Of the six lines set here, four are empty or blank and are dropped, and the other two
  // are trimmed.
  static_cast<QPlainTextEdit *>(dialog->field("landing", "hero_pills"))
      ->setPlainText("\n  Free to join \n\n   \nVerified companies\n");
  static_cast<QPlainTextEdit *>(dialog->field("brand", "address_lines"))
      ->setPlainText(" Rruga 1 \n\n 10000 Prishtine ");
  // Blanks alone count as an emptied field. The save then carries an empty text, and the fallback
  // to the built-in name happens only when the content is read.
  static_cast<QLineEdit *>(dialog->field("brand", "company_name"))->setText("   ");
  static_cast<QLineEdit *>(dialog->field("brand", "product_name"))->setText("  Vemtor Freight ");
  dialog->saveButton()->click();
  QTRY_COMPARE(messageShown(f.tab), QStringLiteral("Public content updated."));
  const QJsonObject content = f.saves().first().json().value("public_content").toObject();
  // The parts are sent together, three of them, although only "brand" and "landing" were edited.
  QCOMPARE(content.keys().size(), 3);
  const QJsonObject brand = content.value("brand").toObject();
  // A missing member would read as undefined and not equal "", so this proves that the emptied
  // name is really sent.
  QCOMPARE(brand.value("company_name"), QJsonValue(""));
  QCOMPARE(brand.value("product_name"), QJsonValue("Vemtor Freight"));
  QCOMPARE(brand.value("address_lines").toArray(), (QJsonArray{"Rruga 1", "10000 Prishtine"}));
  QCOMPARE(content.value("landing").toObject().value("hero_pills").toArray(),
           (QJsonArray{"Free to join", "Verified companies"}));
  // The card reads the stored content: the emptied name shows the built-in one again.
  f.changeOver();
  // The card is built again from the reloaded content, which slower code finishes later.
  const auto chipTexts = [&f] {
    // During the rebuild the old row may still exist, so the visible one is used. Without one the
    // list is empty and value(0) gives an empty text, which lets the comparison below keep
    // polling.
    QWidget *chips = nullptr;
    for (QWidget *row : f.tab->findChildren<QWidget *>("adminPublicContentChips"))
      if (row->isVisibleTo(f.tab)) chips = row;
    QStringList texts;
    if (chips)
      for (QWidget *chip : chips->findChildren<QWidget *>("adminOverviewChip")) texts.append(chip->accessibleName());
    return texts;
  };
  QTRY_COMPARE(chipTexts().value(0), QStringLiteral("Vemtor Freight"));
  QVERIFY(!chipTexts().value(1).isEmpty());
}

void AdminContentEditorsTest::downloadsSaveEveryPlatformWithEveryMember() {
  EditorFixture f;
  // A part without "ios", whose Windows entry prefers a store page it does not have.
  f.answer("/admin/platform-settings", parsed(R"({"data": {"app_downloads": {
    "windows": {"label": "Windows", "store_url": "", "direct_url": "/downloads/old.msix", "preferred_link_type": "store"},
    "macos": {"label": "macOS", "store_url": "", "direct_url": "", "preferred_link_type": "direct"},
    "android": {"label": "Android", "store_url": "https://play.example/vemtor", "direct_url": "",
      "preferred_link_type": "store"}}}})"));
  f.openTab();
  auto *dialog = f.openEditor<AppDownloadsDialog>("adminDownloadsEdit");
  f.screenshot(dialog, QStringLiteral("admin-app-downloads-editor"));
  // The expected entry is taken from the built-in downloads and not written out here, so the test
  // stays right when those change.
  const AppDownloadEntry ios = AppDownloadLinks(defaultAppDownloads()).entry(QStringLiteral("ios"));
  QWidget *iosCard = dialog->findChild<QWidget *>("appDownloads_ios");
  QCOMPARE(iosCard->findChild<QLineEdit *>("label")->text(), ios.label);
  QWidget *windows = dialog->findChild<QWidget *>("appDownloads_windows");
  // The stored preference is shown as it is, even though the store link beside it is empty. The
  // save below keeps it too.
  QCOMPARE(windows->findChild<QComboBox *>("primaryLink")->currentText(), QStringLiteral("Store link"));
  windows->findChild<QLineEdit *>("label")->setText("  Windows 11 ");
  windows->findChild<QLineEdit *>("directUrl")->setText(" /downloads/Vemtor-Windows.msix ");
  dialog->findChild<QWidget *>("appDownloads_android")->findChild<QLineEdit *>("storeUrl")->clear();
  dialog->saveButton()->click();
  QTRY_COMPARE(messageShown(f.tab), QStringLiteral("App download links updated."));
  QVERIFY(f.server.requestsTo("GET", kPublic).isEmpty());

  // Read with the ordered parser, because QJsonObject would sort the platforms and hide the order
  // they were sent in.
  const JsonObject sent = parseJsonObject(f.saves().first().body).value(QLatin1StringView("app_downloads")).toMap();
  QStringList platforms;
  for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) platforms.append(it.key().toString());
  // The answer set above passed through a QJsonObject and so had android first. The order expected
  // here is therefore the dialog's own, with the missing "ios" added at the end.
  QCOMPARE(platforms, (QStringList{"windows", "macos", "android", "ios"}));
  QCOMPARE(toOrderedJsonText(sent.value(QLatin1StringView("windows"))),
           QByteArray(R"({"label":"Windows 11","store_url":"","direct_url":"/downloads/Vemtor-Windows.msix",)"
                      R"("preferred_link_type":"store"})"));
  // A cleared link stays in the entry as an empty text.
  QCOMPARE(sent.value(QLatin1StringView("android")).toMap().value(QLatin1StringView("store_url")), JsonValue(""));
  const JsonObject sentIos = sent.value(QLatin1StringView("ios")).toMap();
  QCOMPARE(sentIos.value(QLatin1StringView("label")).toString(), ios.label);
  // The links of an entry are optional. One that is absent is compared with the empty text.
  QCOMPARE(sentIos.value(QLatin1StringView("store_url")).toString(), ios.storeUrl.value_or(QString()));
  QCOMPARE(sentIos.value(QLatin1StringView("direct_url")).toString(), ios.directUrl.value_or(QString()));
  QCOMPARE(sentIos.value(QLatin1StringView("preferred_link_type")).toString(),
           ios.preferredLinkType == AppDownloadLinkType::Store ? QStringLiteral("store") : QStringLiteral("direct"));
}

void AdminContentEditorsTest::cancelSendsNothing() {
  EditorFixture f;
  f.openTab();
  auto *content = f.openEditor<PublicContentDialog>("adminPublicContentEdit");
  QTest::keyClick(content, Qt::Key_Escape);
  // Waits until the dialog is deleted and not just hidden, as findChild() would still find a
  // hidden one. The first editor is left with Escape, the second by reject().
  QTRY_VERIFY(!f.tab->findChild<PublicContentDialog *>());
  auto *downloads = f.openEditor<AppDownloadsDialog>("adminDownloadsEdit");
  downloads->reject();
  QTRY_VERIFY(!f.tab->findChild<AppDownloadsDialog *>());
  // That nothing is sent can't be waited for, so a request sent by mistake gets 50 ms to show up
  // in the log.
  QTest::qWait(50);
  QVERIFY(f.saves().isEmpty());
  QVERIFY(!f.tab->isSaving());
}

QTEST_MAIN(AdminContentEditorsTest)
#include "admin_content_editors_test.moc"
