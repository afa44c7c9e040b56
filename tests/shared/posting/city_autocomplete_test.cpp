// test-label: posting
// The city field against the stand-in's city search: the debounce and minimum length, stale
// answers, picking, and the list that shows only while the field has the focus.
#include "posting_fixture.h"

#include <QVBoxLayout>

namespace {

struct CityFixture : PostingFixture {
  CityFixture() {
    auto *layout = new QVBoxLayout(&root);
    field = new CityAutocomplete(QStringLiteral("Origin city"), [this](const LocationOption &o) { picks.append(o); });
    other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    layout->addStretch(1);
    field->lineEdit()->setFocus();
  }
  QList<StandinRequest> searches() const { return chats.to("GET", "/locations/cities"); }
  QString lastQuery() const {
    return searches().isEmpty() ? QString()
                                : searches().last().query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
  }

  CityAutocomplete *field = nullptr;
  QLineEdit *other = nullptr;
  QList<LocationOption> picks;
};

}  // namespace

class CityAutocompleteTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void shortTextSendsNothingAndClearsSuggestions() {
    CityFixture f;
    QTest::keyClicks(f.field->lineEdit(), QStringLiteral("Wi"));
    QTRY_COMPARE(f.field->suggestions().size(), 1);
    QVERIFY(f.field->suggestionList()->isVisible());
    f.chats.server.clearLog();
    // One letter between blanks: no request, and the shown suggestions go.
    f.field->lineEdit()->setText(QStringLiteral(" W "));
    QVERIFY(f.field->suggestions().isEmpty());
    QVERIFY(!f.field->suggestionList()->isVisible());
    QTest::qWait(450);
    QVERIFY(f.searches().isEmpty());
  }

  void typingWithinTheDebounceMakesOneRequestForTheTrimmedText() {
    CityFixture f;
    f.chats.server.clearLog();
    QTest::keyClicks(f.field->lineEdit(), QStringLiteral("  Ber"), {}, 40);
    QTest::keyClicks(f.field->lineEdit(), QStringLiteral(" "));
    QTRY_VERIFY(f.field->suggestionList()->isVisible());
    QTest::qWait(350);
    QCOMPARE(f.searches().size(), 1);
    QCOMPARE(f.lastQuery(), QStringLiteral("Ber"));
    QCOMPARE(f.field->suggestions().first().name, QStringLiteral("Berlin"));
  }

  void answerForAnOlderTextIsDroppedAndFailuresAreSilent() {
    CityFixture f;
    StandinResponse slow = StandinResponse::json(QJsonObject{
        {"data",
         QJsonArray{QJsonObject{{"id", 501}, {"name", "Wien"}, {"country", QJsonObject{{"name", "Austria"}}}}}}});
    slow.delayMs = 500;
    f.chats.server.route("GET", "/api/locations/cities", slow);
    QTest::keyClicks(f.field->lineEdit(), QStringLiteral("Wi"));
    QTRY_COMPARE(f.searches().size(), 1);
    QVERIFY(f.field->isLoading());
    f.field->lineEdit()->setText(QStringLiteral("Zü"));
    // The answer for "Wi" arrives while the text reads "Zü" (before that text's own): dropped.
    QTest::qWait(600);
    QVERIFY(f.field->suggestions().isEmpty());
    QTRY_COMPARE(f.searches().size(), 2);
    QTRY_COMPARE(f.field->suggestions().size(), 1);
    QVERIFY(!f.field->isLoading());

    // A failed search stops the spinner and keeps what was offered.
    f.chats.server.route("GET", "/api/locations/cities", chat_json::failure(0, 500));
    f.field->lineEdit()->setText(QStringLiteral("Zür"));
    QTRY_COMPARE(f.searches().size(), 3);
    QTRY_VERIFY(!f.field->isLoading());
    QCOMPARE(f.field->suggestions().size(), 1);
    QVERIFY(MessageBar::current(&f.root) == nullptr);
  }

  void pickReportsOnceAndLaterSearchesOrEditsReportNothing() {
    CityFixture f;
    QTest::keyClicks(f.field->lineEdit(), QStringLiteral("Pri"));
    QListWidget *list = f.field->suggestionList();
    QTRY_VERIFY(list->isVisible() && list->count() == 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(f.field->lineEdit()->text(), QStringLiteral("Prizren"));
    QCOMPARE(f.picks.size(), 1);
    QCOMPARE(f.picks.first().id, qint64(102));
    QCOMPARE(f.picks.first().countryName, QStringLiteral("Kosovo"));
    QVERIFY(!f.field->lineEdit()->hasFocus());
    QVERIFY(!list->isVisible());

    // The search for the picked name answers later: hidden until the field has the focus.
    const qsizetype before = f.searches().size();
    QTRY_COMPARE(f.searches().size(), before + 1);
    QTRY_COMPARE(f.field->suggestions().size(), 1);
    QVERIFY(!list->isVisible());
    f.field->lineEdit()->setFocus();
    QTRY_VERIFY(list->isVisible());

    QTest::keyClicks(f.field->lineEdit(), QStringLiteral(" X"));
    f.field->lineEdit()->clear();
    QTest::qWait(400);
    QCOMPARE(f.picks.size(), 1);

    // Leaving the field closes the list after a short grace.
    QTest::keyClicks(f.field->lineEdit(), QStringLiteral("Wi"));
    QTRY_VERIFY(list->isVisible());
    f.other->setFocus();
    QVERIFY(list->isVisible());
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(f.field->suggestions().isEmpty());
  }
};

QTEST_MAIN(CityAutocompleteTest)
#include "city_autocomplete_test.moc"
