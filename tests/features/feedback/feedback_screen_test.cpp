// test-label: feedback
// The feedback screen against the stand-in's sample entries: the body's states, the cards and
// their subtitles, the dialog and what it sends, and loads that overtake each other.
#include "features/feedback/feedback_screen.h"
#include "core/task_util.h"
#include "l10n/app_localizations_scope.h"
#include "shared/message_bar.h"
#include "support/chat_fixture.h"
#include "support/theme_switch.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

struct FeedbackFixture {
  FeedbackFixture() {
    // Screenshots are taken with the program's own theme, as the root applies it.
    if (!qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) {
      const VemtorTheme theme = buildVemtorTheme();
      applyThemeToApplication(theme, DesktopPreferenceTextScaler());
    }
    // The localizations scope and the app state are put on root before open() builds the screen
    // under it.
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1100, 800);
  }
  // Shows the screen and waits until it is no longer loading. A route that the first load should
  // meet has to be set before this call; one set later is met only by the next load.
  FeedbackScreen *open() {
    screen = new FeedbackScreen({}, false, &root);
    screen->setGeometry(root.rect());
    root.show();
    settle();
    return screen;
  }
  // Gives a load ten seconds. It returns at once when nothing is loading, so the load must already
  // be marked as running when this is called. A QVERIFY that fails here marks the test failed but
  // leaves only this helper.
  void settle() const {
    QVERIFY(QTest::qWaitFor([this] { return !screen->isLoading(); }, 10000));
  }
  // Hidden dialogs may still be children of the screen, so visibility decides which one counts.
  // Null when none is shown.
  FeedbackDialog *dialog() const {
    for (FeedbackDialog *d : screen->findChildren<FeedbackDialog *>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  // A dialog that answered is hidden at once, so any dialog shown is a new one.
  FeedbackDialog *waitForDialog() const {
    // The result of the wait is not used: after five seconds without a dialog the caller gets
    // null, which is why callers check the pointer before using it.
    QTest::qWaitFor([&] { return dialog() != nullptr; }, 5000);
    return dialog();
  }

  // Declared before root and so destroyed after it: the widgets go while the state they were given
  // still exists.
  ChatFixture chats;
  QWidget root;
  // Owned by root, its parent, so it is not deleted here.
  FeedbackScreen *screen = nullptr;
};

// Sets just the fields the subtitle is tested on; the others keep their defaults.
FeedbackEntry entry(const QString &category, const QString &status, std::optional<qint64> rating,
                    const QString &createdAt) {
  FeedbackEntry e;
  e.category = category;
  e.status = status;
  e.rating = rating;
  e.createdAt = createdAt;
  return e;
}

}  // namespace

// Qt Test runs the slots in the order they are declared, and a slot with a matching _data slot
// once per row. Screens and routes belong to a test's own fixture, but the theme is
// application-wide and carries over to later tests.
class FeedbackScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void humanize_data();
  void humanize();
  void subtitle_data();
  void subtitle();
  void answerWithoutDataShowsEmptyText();
  void cardsExpandToTheirMessage();
  void dialogStartsAfreshRefusesBlanksAndTrims();
  void failedSendReopensDialog();
  void spinnerReplacesListWhileReloading();
  void slowOlderLoadIsDropped();
  // Last: it leaves the program's theme applied.
  void headerIconsFollowALiveThemeSwitch();
};

void FeedbackScreenTest::humanize_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("words");
  QTest::newRow("one piece") << "experience"
                             << "Experience";
  QTest::newRow("several") << "waiting_for_user"
                           << "Waiting For User";
  QTest::newRow("empty") << ""
                         << "";
  // Splitting at each underscore gives "", "A", "", "B", "". Joined with single spaces that is a
  // leading space, two in the middle and one at the end: empty pieces are kept, not skipped.
  QTest::newRow("empty pieces") << "_a__b_"
                                << " A  B ";
  // Only the first letter of a piece is raised. Lowering the others as well would give "Vip
  // Client".
  QTest::newRow("rest unchanged") << "vIP_cLIENT"
                                  << "VIP CLIENT";
}

void FeedbackScreenTest::humanize() {
  QFETCH(QString, value);
  QFETCH(QString, words);
  QCOMPARE(FeedbackScreen::humanize(value), words);
}

void FeedbackScreenTest::subtitle_data() {
  QTest::addColumn<FeedbackEntry>("entry");
  QTest::addColumn<QString>("subtitle");
  // Local noon stays on its day in any time zone.
  const QString noon = QDateTime(QDate(2025, 3, 5), QTime(12, 0)).toUTC().toString(Qt::ISODate);
  // The time goes in as UTC and the day is expected in local time. In a zone 13 hours ahead, noon
  // is 23:00 UTC on 4 March, yet the subtitle must say 5 Mar.
  QTest::newRow("rated") << entry("bug", "planned", 4, noon) << "Bug · Planned · 4/5 · 5 Mar 2025";
  QTest::newRow("no rating") << entry("idea", "new", std::nullopt, noon) << "Idea · New · 5 Mar 2025";
  // A time that can't be parsed drops the date together with its separator, and the rating stays.
  QTest::newRow("unreadable time") << entry("other", "in_review", 2, "soon") << "Other · In Review · 2/5";
  QTest::newRow("neither") << entry("experience", "resolved", std::nullopt, "") << "Experience · Resolved";
}

void FeedbackScreenTest::subtitle() {
  // Inside this slot the fetched value hides the helper function of the same name.
  QFETCH(FeedbackEntry, entry);
  QFETCH(QString, subtitle);
  QCOMPARE(FeedbackCard::subtitleFor(entry), subtitle);
}

void FeedbackScreenTest::answerWithoutDataShowsEmptyText() {
  FeedbackFixture f;
  // An object with no "data" at all counts as an empty list, not as a failure. The route is set
  // before open() so that the first load gets it.
  f.chats.server.route("GET", QStringLiteral("/api/feedback"), StandinResponse::json(QJsonObject{}));
  f.open();
  QCOMPARE(f.screen->bodyState(), QStringLiteral("empty"));
  QCOMPARE(f.screen->bodyText()->text(), QStringLiteral("No feedback submitted yet."));
  // A "data" that is no list is a failed load, shown in place of the list.
  f.chats.server.route("GET", QStringLiteral("/api/feedback"),
                       StandinResponse::json(QJsonObject{{"data", QJsonArray{1, 2}}}));
  // The click must mark the screen as loading before it returns; otherwise settle() would pass at
  // once and the old "empty" state would be read.
  f.screen->refreshButton()->click();
  f.settle();
  QCOMPARE(f.screen->bodyState(), QStringLiteral("error"));
  QVERIFY(!f.screen->bodyText()->text().isEmpty());
}

void FeedbackScreenTest::cardsExpandToTheirMessage() {
  FeedbackFixture f;
  f.open();
  QCOMPARE(f.screen->bodyState(), QStringLiteral("list"));
  const QList<FeedbackCard *> cards = f.screen->cards();
  // The indexes below rest on the order of the five sample entries: 1 has the photo message, 2 is
  // an idea without a rating, 4 has no date.
  QCOMPARE(cards.size(), 5);
  QVERIFY(cards[2]->subtitle().startsWith(QStringLiteral("Idea · Planned · ")));
  QVERIFY(!cards[2]->subtitle().contains(QStringLiteral("/5")));
  // Without a date, the line ends with what it has, not with a lone separator.
  QVERIFY2(!cards[4]->subtitle().trimmed().endsWith(QStringLiteral("·")), qPrintable(cards[4]->subtitle()));
  QVERIFY(!cards[1]->isExpanded());
  // The point lies near the card's top left, so the same click also finds the card once it has
  // grown and closes it again.
  QTest::mouseClick(cards[1], Qt::LeftButton, {}, QPoint(40, 20));
  QVERIFY(cards[1]->isExpanded());
  QCOMPARE(cards[1]->findChild<QLabel *>(QStringLiteral("feedbackMessage"))->text(),
           QStringLiteral("After sending a photo the conversation jumps back to the first message."));
  const QString dir = qEnvironmentVariable("VEMTOR_SCREENSHOT_DIR");
  if (!dir.isEmpty()) f.screen->grab().save(QDir(dir).filePath(QStringLiteral("feedback-list.png")));
  QTest::mouseClick(cards[1], Qt::LeftButton, {}, QPoint(40, 20));
  QVERIFY(!cards[1]->isExpanded());
}

void FeedbackScreenTest::dialogStartsAfreshRefusesBlanksAndTrims() {
  FeedbackFixture f;
  f.open();
  f.screen->sendButton()->click();
  FeedbackDialog *dialog = f.waitForDialog();
  QVERIFY(dialog);
  QCOMPARE(dialog->categoryBox()->currentText(), QStringLiteral("Experience"));
  QCOMPARE(dialog->ratingBox()->currentText(), QStringLiteral("5 / 5"));
  QCOMPARE(dialog->subjectField()->text(), QString());
  QCOMPARE(dialog->messageField()->toPlainText(), QString());
  // Labelled fields: their names stay in view while the user types.
  for (const QString &name : {QStringLiteral("Subject"), QStringLiteral("Feedback")}) {
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    QVERIFY2(std::any_of(labels.cbegin(), labels.cend(), [&](QLabel *l) { return l->text() == name; }),
             qPrintable(name));
  }
  QVERIFY(dialog->subjectField()->placeholderText().isEmpty());
  QVERIFY(dialog->messageField()->placeholderText().isEmpty());

  // Each blank field is tried beside a filled one, so each must be refused on its own account.
  dialog->subjectField()->setText(QStringLiteral("   "));
  dialog->messageField()->setPlainText(QStringLiteral("Works well"));
  dialog->submitButton()->click();
  dialog->subjectField()->setText(QStringLiteral("Routes"));
  dialog->messageField()->setPlainText(QStringLiteral(" \n "));
  dialog->submitButton()->click();
  QVERIFY(dialog->isVisible());

  dialog->categoryBox()->setCurrentIndex(0);
  // The rating is the index plus one: index 2 is sent as 3.
  dialog->ratingBox()->setCurrentIndex(2);
  dialog->subjectField()->setText(QStringLiteral("  Routes  "));
  dialog->messageField()->setPlainText(QStringLiteral("  Please add a map view.\n"));
  dialog->submitButton()->click();
  // The bar may not exist yet, so the pointer is tested before its text on every try.
  QTRY_VERIFY(MessageBar::current(f.screen) && MessageBar::current(f.screen)->text() == "Feedback submitted.");
  const QList<StandinRequest> posts = f.chats.to("POST", QStringLiteral("/feedback"));
  // One request in all: the two refused submits sent nothing.
  QCOMPARE(posts.size(), 1);
  const QJsonObject body = posts.first().json();
  QCOMPARE(body.value("category").toString(), QStringLiteral("idea"));
  QCOMPARE(body.value("rating").toInt(), 3);
  QCOMPARE(body.value("subject").toString(), QStringLiteral("Routes"));
  QCOMPARE(body.value("message").toString(), QStringLiteral("Please add a map view."));
  // Reloaded: the new entry leads the list.
  QCOMPARE(f.screen->cards().size(), 6);
  QCOMPARE(f.screen->entries().first().subject, QStringLiteral("Routes"));

  // The next dialog starts afresh.
  f.screen->sendButton()->click();
  FeedbackDialog *next = f.waitForDialog();
  QVERIFY(next);
  QCOMPARE(next->subjectField()->text(), QString());
  QCOMPARE(next->ratingBox()->currentText(), QStringLiteral("5 / 5"));
  next->reject();
}

void FeedbackScreenTest::failedSendReopensDialog() {
  FeedbackFixture f;
  f.open();
  f.chats.server.route("POST", QStringLiteral("/api/feedback"),
                       StandinResponse::json(QJsonObject{{"message", "Too many requests."}}, 429));
  // Counted before sending and compared at the end, so the test does not depend on how many loads
  // opening the screen took.
  const qsizetype loads = f.chats.to("GET", QStringLiteral("/feedback")).size();
  f.screen->sendButton()->click();
  FeedbackDialog *dialog = f.waitForDialog();
  QVERIFY(dialog);
  // Bug and 1 differ from the starting values, Experience and 5 / 5, so a dialog that merely
  // started afresh would not pass.
  dialog->categoryBox()->setCurrentIndex(1);
  dialog->ratingBox()->setCurrentIndex(0);
  dialog->subjectField()->setText(QStringLiteral("Crash"));
  dialog->messageField()->setPlainText(QStringLiteral("On start"));
  dialog->submitButton()->click();
  QTRY_VERIFY(MessageBar::current(f.screen) && MessageBar::current(f.screen)->text() == "Too many requests.");
  FeedbackDialog *again = f.waitForDialog();
  QVERIFY(again);
  // Read without submitting: result() reflects what the fields hold now.
  QCOMPARE(again->result().category, QStringLiteral("bug"));
  QCOMPARE(again->result().rating, 1);
  QCOMPARE(again->subjectField()->text(), QStringLiteral("Crash"));
  QCOMPARE(again->messageField()->toPlainText(), QStringLiteral("On start"));
  // Not reloaded.
  QCOMPARE(f.chats.to("GET", QStringLiteral("/feedback")).size(), loads);
  again->reject();
}

void FeedbackScreenTest::spinnerReplacesListWhileReloading() {
  FeedbackFixture f;
  f.open();
  StandinResponse slow =
      StandinResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"subject", "Only"}}}}});
  // Keeps the answer away long enough for the spinner to be seen.
  slow.delayMs = 400;
  f.chats.server.route("GET", QStringLiteral("/api/feedback"), slow);
  f.screen->refreshButton()->click();
  // Checked straight after the click with no event loop in between, so the list must give way at
  // once.
  QCOMPARE(f.screen->bodyState(), QStringLiteral("spinner"));
  f.settle();
  QCOMPARE(f.screen->bodyState(), QStringLiteral("list"));
  QCOMPARE(f.screen->cards().size(), 1);
}

void FeedbackScreenTest::slowOlderLoadIsDropped() {
  FeedbackFixture f;
  f.open();
  int calls = 0;
  f.chats.server.route("GET", QStringLiteral("/api/feedback"), [&calls](const StandinRequest &) {
    // The counter starts after open(), so the first call here is the first of the two loads below:
    // it gets "older" after 700 ms, the next gets "newer" without delay.
    const bool first = calls++ == 0;
    StandinResponse r = StandinResponse::json(
        QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"subject", first ? "older" : "newer"}}}}});
    r.delayMs = first ? 700 : 0;
    return r;
  });
  runDetached(f.screen->load(), QStringLiteral("first load"));
  // The second load may start only once the server has the first request; otherwise the two could
  // swap answers.
  QTRY_COMPARE(calls, 1);
  runDetached(f.screen->load(), QStringLiteral("second load"));
  f.settle();
  // Outlasts the 700 ms delay, so the older answer has arrived and had its chance to overwrite the
  // newer one.
  QTest::qWait(1000);
  QCOMPARE(f.screen->entries().first().subject, QStringLiteral("newer"));
  QCOMPARE(f.screen->bodyState(), QStringLiteral("list"));
}

void FeedbackScreenTest::headerIconsFollowALiveThemeSwitch() {
  // Starts in light, so that the screen is built with the light icons and has to change them
  // later.
  applyThemeLive(false);
  FeedbackFixture f;
  f.open();
  auto *refresh = f.screen->findChild<QToolButton *>(QStringLiteral("feedbackRefresh"));
  auto *send = f.screen->findChild<QPushButton *>(QStringLiteral("feedbackSend"));
  // Both themes are built here just for their colours; applyThemeLive() does the switching.
  const VemtorTheme light = buildVemtorTheme();
  const VemtorTheme dark = buildVemtorDarkTheme();
  QVERIFY(pixelsNear(refresh, light.ink) > 0);
  QVERIFY(!f.screen->cards().isEmpty());
  // Kept to compare by address after the switch; expanding it gives it a state that rebuilt cards
  // would lose.
  FeedbackCard *card = f.screen->cards().first();
  card->setExpanded(true);
  saveLook(f.screen, "feedback-light");
  applyThemeLive(true);
  // An edge pixel may blend near the light ink by chance; the icon itself is drawn in the dark ink.
  QVERIFY(pixelsNear(refresh, dark.ink) > 0);
  // Light pixels must stay below an eighth of the dark ones: with 100 dark, 12 pass (96) and 13
  // fail (104).
  QVERIFY(pixelsNear(refresh, light.ink) * 8 < pixelsNear(refresh, dark.ink));
  QVERIFY(pixelsNear(send, dark.scheme.onPrimary) > 0);
  saveLook(f.screen, "feedback-dark");
  // The cards are not built again for the new theme: an open card stays open.
  QCOMPARE(f.screen->cards().first(), card);
  QVERIFY(card->isExpanded());
  applyThemeLive(false);
}

QTEST_MAIN(FeedbackScreenTest)
#include "feedback_screen_test.moc"
