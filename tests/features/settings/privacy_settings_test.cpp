// test-label: documents
// The privacy pane against the stand-in: a visibility change sends only its own field, unblocking
// empties the list (a refused unblock is told and the list loads again), and the account deletion row loads, requests
// and cancels with the texts and bodies the server and the user expect (a failed load shows with Retry, the
// scheduled day in the language shown).
#include "features/settings/privacy_settings.h"
#include "documents_fixture.h"
#include "features/settings/account_deletion_tile.h"
#include "shared/brand_views.h"
#include "shared/confirm_dialog.h"
#include "shared/elided_text.h"
#include "shared/load_state_pages.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

using namespace documents_fixture;

// Opens the privacy pane on the shared documents fixture and checks what its three parts send and
// show: the visibility boxes, the list of blocked users and the account deletion row. Routes that
// shape the first load are replaced before openPrivacy(), which waits until the deletion row has
// its answer; routes for a later action are replaced just before it. Actions go through the real
// buttons and dialogs, and the tests then compare request bodies, message bar texts and the row's
// title and button. The deletion row has one button that requests or cancels, depending on the
// status the server last gave.
Q_DECLARE_METATYPE(PrivacySettings::Visibility)

namespace {

// %1 takes the scheduled day, or "admin review" when the request has none.
const QString kPending = QStringLiteral("Scheduled for review before %1. You can cancel while it is pending.");
const QString kOffer =
    QStringLiteral("Request removal of your account, sessions, devices, preferences, and associated personal data.");

// Returns with the deletion row settled, or after 3 seconds if it is still loading, so a test that
// wants to see the loading state has to open the pane itself. The result is null when the pane is
// not found.
PrivacySettings *openPrivacy(Fixture &f) {
  f.open();
  f.screen->openSection(SettingsSection::Privacy);
  auto *pane = f.pane<PrivacySettings>();
  if (pane) (void)QTest::qWaitFor([&] { return !pane->deletionTile()->loading(); }, 3000);
  return pane;
}

// Finds a button by its exact text and gives null when none has it, so a changed label stops the
// test at the place of use.
QPushButton *dialogButton(QDialog *dialog, const QString &text) {
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->text() == text) return button;
  return nullptr;
}

// Wraps the value as the server does, under "data"; a null value means that there is no request. A
// delay keeps the row loading for that long.
StandinResponse deletionAnswer(const QJsonValue &data, int delayMs = 0) {
  StandinResponse response = StandinResponse::json(QJsonObject{{"data", data}});
  response.delayMs = delayMs;
  return response;
}

}  // namespace

class PrivacySettingsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void visibilityChangeSendsOnlyItsField_data();
  void visibilityChangeSendsOnlyItsField();
  void unblockingTheLastUserShowsNone();
  void aRefusedUnblockIsToldAndTheListLoadsAgain();
  void deletionIsRequestedThenCancelled();
  void loadedRequestDecidesTheRow_data();
  void loadedRequestDecidesTheRow();
  void refusalsKeepTheRow();
  void screenshots();
};

void PrivacySettingsTest::visibilityChangeSendsOnlyItsField_data() {
  // The enum can serve as a column type because it is declared as a metatype at the top.
  QTest::addColumn<PrivacySettings::Visibility>("which");
  QTest::addColumn<QString>("field");
  QTest::newRow("last seen") << PrivacySettings::Visibility::LastSeen << "last_seen_visibility";
  QTest::newRow("profile picture") << PrivacySettings::Visibility::ProfilePicture << "profile_picture_visibility";
  QTest::newRow("about") << PrivacySettings::Visibility::About << "about_visibility";
}

void PrivacySettingsTest::visibilityChangeSendsOnlyItsField() {
  QFETCH(PrivacySettings::Visibility, which);
  QFETCH(QString, field);
  Fixture f;
  // Three different values, so that a field reset or copied from another shows.
  awaitTask(f.chats.state->preferences().setPrivacy(QStringLiteral("contacts"), QStringLiteral("nobody"),
                                                    QStringLiteral("everyone")));
  PrivacySettings *pane = openPrivacy(f);
  QVERIFY(pane);
  // setPrivacy() takes about, last seen and profile picture in that order, which is how its three
  // values map to these fields.
  const QJsonObject before{
      {"last_seen_visibility", "nobody"}, {"profile_picture_visibility", "everyone"}, {"about_visibility", "contacts"}};
  QComboBox *box = pane->visibilityBox(which);
  QCOMPARE(box->currentData().toString(), before.value(field).toString());
  // Choosing the value already shown sends nothing.
  Q_EMIT box->activated(box->currentIndex());
  // Gives a needless save time to reach the log before its absence is checked.
  QTest::qWait(50);
  QVERIFY(f.to("PUT", "/preferences").isEmpty());

  // Steps to the next entry and wraps at the end: with three entries, index 2 leads to 0. It
  // differs from the current one as long as the box has at least two.
  const int other = (box->currentIndex() + 1) % box->count();
  box->setCurrentIndex(other);
  // QComboBox emits activated when a user chooses, not when setCurrentIndex() is called, so the
  // test emits it after moving the index.
  Q_EMIT box->activated(other);
  QTRY_COMPARE(f.to("PUT", "/preferences").size(), 1);
  const QJsonObject body = f.to("PUT", "/preferences").first().json();
  QJsonObject expected = before;
  expected.insert(field, box->itemData(other).toString());
  // The body carries all three visibility fields, and the two that were not touched must keep
  // their earlier values. Looking up just these keys leaves room for other preferences in the same
  // body.
  for (auto it = expected.begin(); it != expected.end(); ++it) QCOMPARE(body.value(it.key()), it.value());
  // The state has to agree with the body sent, or the next save would start from outdated values.
  const AppPreferences held = f.chats.state->preferences().current();
  QCOMPARE(QJsonObject({{"last_seen_visibility", held.lastSeenVisibility},
                        {"profile_picture_visibility", held.profilePictureVisibility},
                        {"about_visibility", held.aboutVisibility}}),
           expected);
}

void PrivacySettingsTest::unblockingTheLastUserShowsNone() {
  Fixture f;
  PrivacySettings *pane = openPrivacy(f);
  QWidget *card = pane->blockedList()->findChild<QWidget *>("blockedUser57");
  QVERIFY(card);
  QVERIFY(card->findChild<CompanyAvatar *>());
  auto *name = card->findChild<ElidedText *>(QStringLiteral("blockedName"));
  QVERIFY(name);
  QCOMPARE(name->text(), QStringLiteral("Marko Petrović"));
  card->findChild<QPushButton *>("unblock")->click();
  // The card goes and the text appears once the unblock has been answered, so this is polled
  // before the label is read.
  QTRY_VERIFY(pane->blockedList()->findChild<QLabel *>("noBlockedUsers"));
  QCOMPARE(pane->blockedList()->findChild<QLabel *>("noBlockedUsers")->text(), QStringLiteral("No blocked users."));
  QCOMPARE(f.to("DELETE", "/users/57/block").size(), 1);
  // The text for an empty list must replace the card, not merely join it.
  QVERIFY(!pane->blockedList()->findChild<QWidget *>("blockedUser57"));
}

void PrivacySettingsTest::aRefusedUnblockIsToldAndTheListLoadsAgain() {
  Fixture f;
  PrivacySettings *pane = openPrivacy(f);
  f.chats.server.route("DELETE", "/api/users/{id}/block",
                       StandinResponse::json(QJsonObject{{"message", "Blocks cannot change right now."}}, 503));
  // Opening the pane has loaded the list once already; with the log cleared, the single GET
  // expected below is the reload after the refusal.
  f.chats.server.clearLog();
  pane->blockedList()->findChild<QWidget *>("blockedUser57")->findChild<QPushButton *>("unblock")->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Blocks cannot change right now."));
  QTRY_COMPARE(f.to("GET", "/blocked-users").size(), 1);
  QWidget *card = nullptr;
  // The reload may build new cards, so the card is looked up on each try instead of kept from
  // before. Its button has to be usable again, so that the user can try once more.
  QTRY_VERIFY((card = pane->blockedList()->findChild<QWidget *>("blockedUser57")) &&
              card->findChild<QPushButton *>("unblock")->isEnabled());
  // The refused unblock must not be repeated by the reload or by the pane itself.
  QCOMPARE(f.to("DELETE", "/users/57/block").size(), 1);
}

void PrivacySettingsTest::deletionIsRequestedThenCancelled() {
  Fixture f;
  // A slow first answer: until it comes, the row cannot be used.
  f.chats.server.route("GET", "/api/account/deletion-request", deletionAnswer(QJsonValue(), 400));
  // Opened step by step, since openPrivacy() would wait out the 400 ms during which the row has to
  // be seen loading.
  f.open();
  f.screen->openSection(SettingsSection::Privacy);
  AccountDeletionTile *tile = f.pane<PrivacySettings>()->deletionTile();
  QVERIFY(tile->loading());
  QVERIFY(!tile->actionButton()->isEnabled());
  QVERIFY(tile->findChild<QProgressBar *>()->isVisible());
  QTRY_VERIFY(!tile->loading());
  QCOMPARE(tile->title(), QStringLiteral("Delete account and data"));
  QCOMPARE(tile->actionButton()->text(), QStringLiteral("Request"));
  QVERIFY(tile->actionButton()->isEnabled());

  tile->actionButton()->click();
  auto *dialog = settings_fixture::waitForDialog<QDialog>(&f.root);
  QVERIFY(dialog);
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Request account deletion"));
  // Blanks and a line break count as no reason: the body below has to carry an empty string and
  // not this text.
  dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("   \n "));
  dialogButton(dialog, "Send request")->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Account deletion request submitted."));
  // The message can appear while the row is still busy, so its end is awaited before the title and
  // button are read.
  QTRY_VERIFY(!tile->busy());
  QCOMPARE(f.to("POST", "/account/deletion-request").first().json(), QJsonObject({{"confirm", true}, {"reason", ""}}));
  QCOMPARE(tile->title(), QStringLiteral("Account deletion pending"));
  // The day depends on when the test runs, so just the fixed start of the sentence is compared;
  // the table below covers the dates.
  QVERIFY(tile->subtitle().startsWith(QStringLiteral("Scheduled for review before ")));
  QCOMPARE(tile->actionButton()->text(), QStringLiteral("Cancel"));

  // The same button now cancels, and a question comes first; the request is withdrawn only through
  // its confirm button.
  tile->actionButton()->click();
  auto *confirm = settings_fixture::waitForDialog<ConfirmDialog>(&f.root);
  QVERIFY(confirm);
  QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("Cancel request"));
  QCOMPARE(confirm->cancelButton()->text(), QStringLiteral("Keep request"));
  confirm->confirmButton()->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Account deletion request cancelled."));
  QTRY_VERIFY(!tile->busy());
  QCOMPARE(f.to("DELETE", "/account/deletion-request").size(), 1);
  // After the cancellation the row is back at its starting point and could be used for a new
  // request.
  QCOMPARE(tile->title(), QStringLiteral("Delete account and data"));
  QCOMPARE(tile->actionButton()->text(), QStringLiteral("Request"));
}

void PrivacySettingsTest::loadedRequestDecidesTheRow_data() {
  QTest::addColumn<QJsonValue>("data");
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("subtitle");
  QTest::addColumn<QString>("action");
  // A null `at` leaves the field out altogether, while an empty string is sent as it is, so the
  // first two rows test a missing date and an empty one.
  const auto request = [](const QString &status, const QJsonValue &at = QJsonValue()) {
    QJsonObject r{{"id", 5}, {"status", status}, {"requested_at", "2025-02-03T10:00:00Z"}};
    if (!at.isNull()) r.insert("scheduled_deletion_at", at);
    return QJsonValue(r);
  };
  QTest::newRow("pending without a date") << request("pending") << "en" << kPending.arg("admin review") << "Cancel";
  QTest::newRow("pending with an empty date")
      << request("pending", "") << "en" << kPending.arg("admin review") << "Cancel";
  // The scheduled day is written in the language shown (Serbian in Latin script).
  QTest::newRow("a date, English") << request("pending", "2025-03-05T12:00:00Z") << "en" << kPending.arg("Mar 5, 2025")
                                   << "Cancel";
  // Just the day follows the language; the sentence around it stays English in this test. Noon UTC
  // falls on 5 March in time zones less than twelve hours away, so the day does not depend on the
  // computer's zone there.
  QTest::newRow("a date, German selected")
      << request("pending", "2025-03-05T12:00:00Z") << "de" << kPending.arg("5. März 2025") << "Cancel";
  QTest::newRow("a date, Serbian selected")
      << request("pending", "2025-03-05T12:00:00Z") << "sr" << kPending.arg("5. mar 2025.") << "Cancel";
  // A text that is not a time is put into the sentence unchanged, as with the passkeys' last use.
  QTest::newRow("no timestamp") << request("pending", "next month") << "en" << kPending.arg("next month") << "Cancel";
  // A request that is rejected, completed or cancelled no longer counts, so the row offers a new
  // one although the server sent an object.
  QTest::newRow("rejected") << request("rejected") << "en" << kOffer << "Request";
  QTest::newRow("completed") << request("completed") << "en" << kOffer << "Request";
  QTest::newRow("cancelled") << request("cancelled") << "en" << kOffer << "Request";
  QTest::newRow("no request") << QJsonValue() << "en" << kOffer << "Request";
  // Data of an unexpected kind reads as no request, and the test below also demands that no
  // message is shown for it.
  QTest::newRow("not an object") << QJsonValue(QJsonArray{}) << "en" << kOffer << "Request";
}

void PrivacySettingsTest::loadedRequestDecidesTheRow() {
  QFETCH(QJsonValue, data);
  QFETCH(QString, language);
  QFETCH(QString, subtitle);
  QFETCH(QString, action);
  Fixture f;
  // Set before the pane opens, so the row is built in that language from the start. English is
  // skipped because the fixture begins with it.
  if (language != QLatin1String("en")) awaitTask(f.chats.state->preferences().setLanguage(language));
  f.chats.server.route("GET", "/api/account/deletion-request", deletionAnswer(data));
  AccountDeletionTile *tile = openPrivacy(f)->deletionTile();
  QCOMPARE(tile->subtitle(), subtitle);
  QCOMPARE(tile->actionButton()->text(), action);
  // Each of these answers is a successful load, so the message bar has to stay empty.
  QCOMPARE(f.messageBar(), QString());
}

void PrivacySettingsTest::refusalsKeepTheRow() {
  Fixture f;
  f.chats.server.route("GET", "/api/account/deletion-request",
                       StandinResponse::json(QJsonObject{{"message", "Deletion requests are paused."}}, 503));
  AccountDeletionTile *tile = openPrivacy(f)->deletionTile();
  // A failed load is no answer: the row shows the failure with Retry, never an offer to request.
  auto *pages = tile->findChild<LoadStatePages *>();
  QVERIFY(pages);
  QTRY_COMPARE(pages->page(), LoadStatePages::Page::Error);
  QCOMPARE(pages->errorLabel()->text(), QStringLiteral("Deletion requests are paused."));
  // With a failed load the app cannot know whether a request is pending, so neither Request nor
  // Cancel may be offered.
  QVERIFY(!tile->actionButton()->isVisible());
  QVERIFY(pages->retryButton()->isVisible());
  // Retry asks again; a pending request answered now shows with Cancel.
  f.chats.server.route(
      "GET", "/api/account/deletion-request",
      deletionAnswer(QJsonObject{{"id", 5}, {"status", "pending"}, {"requested_at", "2025-02-03T10:00:00Z"}}));
  // The new answer has to be in place before the click, because Retry sends its GET at once.
  pages->retryButton()->click();
  QTRY_VERIFY(tile->pending());
  QCOMPARE(pages->page(), LoadStatePages::Page::Content);
  QCOMPARE(tile->actionButton()->text(), QStringLiteral("Cancel"));
  QVERIFY(tile->actionButton()->isEnabled());
  // A refused change keeps the row as it was.
  f.chats.server.route("DELETE", "/api/account/deletion-request",
                       StandinResponse::json(QJsonObject{{"message", "Too many requests."}}, 429));
  tile->actionButton()->click();
  settings_fixture::waitForDialog<ConfirmDialog>(&f.root)->confirmButton()->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Too many requests."));
  // The refused change may be followed by a fresh load, so both states have to end before the row
  // is read. The GET route still answers "pending", which is what the title then has to show.
  QTRY_VERIFY(!tile->busy());
  QTRY_VERIFY(!tile->loading());
  QCOMPARE(tile->title(), QStringLiteral("Account deletion pending"));
  QVERIFY(tile->actionButton()->isVisible());
}

void PrivacySettingsTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  Fixture f;
  openPrivacy(f);
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("privacy"));
  // The sample account starts without a request, so this click opens the request dialog; the same
  // click further down opens the question about cancelling.
  f.pane<PrivacySettings>()->deletionTile()->actionButton()->click();
  auto *dialog = settings_fixture::waitForDialog<QDialog>(&f.root);
  QTest::qWait(200);
  saveLook(dialog, QStringLiteral("privacy-deletion-dialog"));
  dialogButton(dialog, "Send request")->click();
  // The next picture shows the pending row, so the server's answer has to be in before it is
  // taken.
  QTRY_VERIFY(f.pane<PrivacySettings>()->deletionTile()->pending());
  f.pane<PrivacySettings>()->blockedList()->findChild<QPushButton *>("unblock")->click();
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("privacy-pending"));
  f.pane<PrivacySettings>()->deletionTile()->actionButton()->click();
  auto *confirm = settings_fixture::waitForDialog<ConfirmDialog>(&f.root);
  QTest::qWait(200);
  saveLook(confirm, QStringLiteral("privacy-cancel-dialog"));
  // Keeps the request and closes the dialog, so none is left open when the fixture is torn down.
  confirm->cancelButton()->click();
}

QTEST_MAIN(PrivacySettingsTest)
#include "privacy_settings_test.moc"
