// test-label: passkeys
// The account's passkeys against the stand-in: the rows, creating one through a software
// authenticator (and the platform refusals it words as real ones do), deleting one, and the
// texts the user reads for each failure.
#include "backend/sample_passkeys.h"
#include "backend/sample_session.h"
#include "features/settings/account_settings.h"
#include "features/settings/passkeys_client.h"
#include "features/settings/passkeys_dialog.h"
#include "platform/linux_passkey_authenticator.h"
#include "settings_fixture.h"
#include "shared/confirm_dialog.h"
#include "support/software_passkey_authenticator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <ctime>
#include <memory>

using namespace settings_fixture;

namespace {

// Takes the passkeys dialog through listing, creating and deleting, and checks the order of its
// requests, the bodies sent and the texts shown. PasskeysPane installs an authenticator in the
// session, opens the dialog from the account pane and waits for the first load; a test then clears
// the request log so that just its own action is counted. Creating goes from the name prompt to
// the server's options, the authenticator, the registration and a reload of the list. The row and
// error text rules are also tested alone, without a window. Dates depend on the time zone set once
// at the start.
const QString kAlreadyExists = QStringLiteral(
    "A passkey for this account already exists on this device or Apple account. Use the existing passkey to sign in, "
    "or delete the old passkey before creating a new one.");
// A credential the stand-in does not hold yet.
const QString kNewCredential = QStringLiteral("bmK3SGXnmRGeVRVbQc6gGWUlb3X0");

// Selects what open() installs. Software makes a credential the server does not know, Excluded one
// that it already lists, Cancelling acts as a dismissed prompt, and Linux uses the platform's real
// class, which refuses.
enum class Authenticator { Software, Excluded, Cancelling, Linux };

// Owns the authenticator while the session holds a plain pointer to it, so installing and removing
// it both happen here.
struct PasskeysPane : Fixture {
  // Opens the account pane's passkeys with `authenticator` installed in the state, as the
  // program installs the platform's.
  PasskeysDialog *open(Authenticator authenticator = Authenticator::Software) {
    // In this branch double_ stays null, so a test that opens with Linux must not read the
    // double's requests or settings.
    if (authenticator == Authenticator::Linux) {
      platform = std::make_unique<LinuxPasskeyAuthenticator>();
    } else {
      // For Excluded the double gets the id of a sample passkey. The server names that id among
      // the excluded credentials, which makes the double refuse.
      auto software = std::make_unique<SoftwarePasskeyAuthenticator>(
          authenticator == Authenticator::Excluded ? QString::fromLatin1(sample::kPasskeyId) : kNewCredential);
      software->cancel = authenticator == Authenticator::Cancelling;
      // The plain pointer is taken before the move, since `software` is empty afterwards. It stays
      // valid as long as `platform` keeps the object.
      double_ = software.get();
      platform = std::move(software);
    }
    // Installed before the account pane opens, so whatever the pane and dialog ask the session for
    // is already there.
    chats.state->session().setPasskeyAuthenticator(platform.get());
    Fixture::open()->sectionTile(SettingsSection::Account)->click();
    pane<AccountSettings>()->passkeysEntry()->click();
    PasskeysDialog *dialog = waitForDialog<PasskeysDialog>(&root);
    // Waits for the first load, so that a later clearLog() does not leave its GET to be counted
    // among a test's own requests.
    if (dialog) (void)QTest::qWaitFor([&] { return !dialog->loading(); });
    return dialog;
  }
  // Answers the name prompt with `name`, or cancels it when none.
  void name(std::optional<QString> name) {
    PasskeyNamePrompt *prompt = waitForDialog<PasskeyNamePrompt>(&root);
    // A failed QVERIFY returns from this helper alone; the calling test runs on and fails at its
    // next check.
    QVERIFY(prompt);
    if (!name) return prompt->reject();
    prompt->field()->setText(*name);
    prompt->continueButton()->click();
  }
  // Gives the passkey requests as "METHOD path" in the order they arrived. Traffic to other paths
  // is left out, so one list comparison checks both the order and that nothing extra was sent.
  QStringList sent() const {
    QStringList lines;
    for (const StandinRequest &request : chats.server.requests())
      if (request.path.startsWith(QLatin1StringView("/api/passkeys")))
        lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    return lines;
  }
  // The body of a destructor runs before the members are destroyed, so the session lets go of its
  // pointer before `platform` frees the authenticator.
  ~PasskeysPane() {
    if (chats.state) chats.state->session().setPasskeyAuthenticator(nullptr);
  }

  std::unique_ptr<PasskeyAuthenticator> platform;
  SoftwarePasskeyAuthenticator *double_ = nullptr;
};

// Keeps the order of the rows, so comparisons with this list also check where a new passkey
// appears.
QStringList names(PasskeysDialog *dialog) {
  QStringList found;
  for (QWidget *row : dialog->rows()) found << row->accessibleName();
  return found;
}

ConfirmDialog *confirmation(QWidget *root) { return waitForDialog<ConfirmDialog>(root); }

// Joins the text of all labels, so a test can look for a sentence without knowing which label
// holds it.
QString bodyText(QDialog *dialog) {
  QStringList texts;
  for (QLabel *label : dialog->findChildren<QLabel *>()) texts << label->text();
  return texts.join(QLatin1Char('\n'));
}

}  // namespace

class PasskeysTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void rowSubtitle_data();
  void rowSubtitle();
  void friendlyError_data();
  void friendlyError();
  void listsTheSamplePasskeys();
  void createSendsTheCredentialAndReloads_data();
  void createSendsTheCredentialAndReloads();
  void createFailuresShowTheFriendlyText_data();
  void createFailuresShowTheFriendlyText();
  void namePromptWithoutANameSendsNothing_data();
  void namePromptWithoutANameSendsNothing();
  void failedCreateReplacesTheLoadError();
  void deleteOnlyAfterConfirming_data();
  void deleteOnlyAfterConfirming();
  void deleteKeepsTheIdInOnePathSegment();
  void screenshots();
};

void PasskeysTest::initTestCase() {
  // Dates are written in local time: a fixed zone east of UTC moves a late evening to the next day.
  qputenv("TZ", "Europe/Berlin");
  // Makes the C library read TZ again; a zone it had loaded earlier could otherwise stay in use.
  tzset();
}

void PasskeysTest::rowSubtitle_data() {
  QTest::addColumn<QJsonObject>("passkey");
  QTest::addColumn<QString>("subtitle");
  QTest::newRow("nothing known") << QJsonObject{{"name", "Key"}} << "Not used yet";
  // A field that is null has to read the same as one that is absent.
  QTest::newRow("nulls") << QJsonObject{{"authenticator", QJsonValue::Null}, {"last_used_at", QJsonValue::Null}}
                         << "Not used yet";
  QTest::newRow("authenticator, never used")
      << QJsonObject{{"authenticator", "Security key"}} << "Security key | Not used yet";
  // Text that cannot be read as a time is shown as it came, not dropped and not turned into "Not
  // used yet".
  QTest::newRow("not a timestamp") << QJsonObject{{"last_used_at", "last Tuesday"}} << "Last used last Tuesday";
  // Berlin is one hour ahead of UTC in early March, so 23:30 on the 6th is 00:30 on the 7th and
  // the row shows 07/03/2026. Formatting in UTC would give 06/03/2026.
  QTest::newRow("both, in local time") << QJsonObject{{"authenticator", "Security key"},
                                                      {"last_used_at", "2026-03-06T23:30:00Z"}}
                                       << "Security key | Last used 07/03/2026";
  // An empty authenticator must not leave a bare " | " in front. The fraction of a second must not
  // stop the time from being read; 08:15 UTC is 09:15 in Berlin, the same day.
  QTest::newRow("empty authenticator, with fraction")
      << QJsonObject{{"authenticator", ""}, {"last_used_at", "2026-11-02T08:15:00.250000Z"}} << "Last used 02/11/2026";
}

void PasskeysTest::rowSubtitle() {
  QFETCH(QJsonObject, passkey);
  QFETCH(QString, subtitle);
  QCOMPARE(passkeys::rowSubtitle(toJsonObject(passkey)), subtitle);
}

void PasskeysTest::friendlyError_data() {
  const QString notReady = QStringLiteral("Passkeys are not ready for this app build yet. ");
  const QString android = notReady + QStringLiteral(
                                         "Android could not verify that Vemtor is allowed to create passkeys for this "
                                         "domain.");
  const QString origin = notReady + QStringLiteral("The server does not allow this app build for passkeys.");
  const QString domain = notReady + QStringLiteral("This app is not associated with the Vemtor domain.");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::newRow("error 1006") << "The operation couldn't be completed. (error 1006.)" << kAlreadyExists;
  QTest::newRow("lower camel") << "InvalidStateError: matchedExcludedCredential" << kAlreadyExists;
  // Both spellings need a row because the matching respects case, as the lower-case "invalid
  // origin" below shows.
  QTest::newRow("upper camel") << "MatchedExcludedCredential" << kAlreadyExists;
  QTest::newRow("rp id") << "The RP ID cannot be validated." << android;
  QTest::newRow("dom exception") << "TYPE_CREATE_PUBLIC_KEY_CREDENTIAL_DOM_EXCEPTION" << android;
  QTest::newRow("app origin") << "This app origin is not allowed" << origin;
  QTest::newRow("invalid origin") << "Invalid origin: android:apk-key-hash" << origin;
  QTest::newRow("domain") << "Application is not associated with domain vemtor.app" << domain;
  // The text fits two rules, the origin one and the one for error 1006. The latter has to be tried
  // first, so reordering the rules breaks this row.
  QTest::newRow("first rule wins") << "Invalid origin (error 1006)" << kAlreadyExists;
  // Differs from a known text just in its first letter, so no rule applies and it comes back
  // unchanged.
  QTest::newRow("case-sensitive") << "invalid origin"
                                  << "invalid origin";
  // An unknown text is passed through as it is. The dismissed prompt in the create failures below
  // relies on this.
  QTest::newRow("unknown") << "The passkey request was cancelled."
                           << "The passkey request was cancelled.";
}

void PasskeysTest::friendlyError() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QCOMPARE(friendlyPasskeyError(text), shown);
}

void PasskeysTest::listsTheSamplePasskeys() {
  PasskeysPane f;
  PasskeysDialog *dialog = f.open();
  QVERIFY(dialog);
  QCOMPARE(dialog->body(), PasskeysDialog::Body::List);
  QCOMPARE(names(dialog), (QStringList{"Office laptop", "Home desktop"}));
  const QStringList subtitles{dialog->rows()[0]->findChild<QLabel *>("passkeySubtitle")->text(),
                              dialog->rows()[1]->findChild<QLabel *>("passkeySubtitle")->text()};
  // The sample passkey's last use lies seven days before the present, so the expected day is
  // worked out at run time, in the same local zone and format as the row.
  const QString weekAgo = QDateTime::currentDateTime().addDays(-7).toString(QStringLiteral("dd/MM/yyyy"));
  QCOMPARE(subtitles, (QStringList{"Security key | Last used " + weekAgo, "Not used yet"}));
  QVERIFY(dialog->errorText().isEmpty());
  QVERIFY(dialog->closeButton()->isEnabled() && dialog->createButton()->isEnabled());
}

// An authenticator may or may not report the prf extension; the two rows check that the
// registration carries its answer either way.
void PasskeysTest::createSendsTheCredentialAndReloads_data() {
  QTest::addColumn<bool>("prf");
  QTest::newRow("prf reported") << true;
  QTest::newRow("no extension") << false;
}

void PasskeysTest::createSendsTheCredentialAndReloads() {
  QFETCH(bool, prf);
  PasskeysPane f;
  PasskeysDialog *dialog = f.open();
  QVERIFY(dialog);
  // Can be set only after open(), which creates the double, and has to be set before the click
  // that makes it produce a credential.
  f.double_->reportPrf = prf;
  // A slow registration, so that the dialog can be seen busy.
  StandinHandler registering = f.chats.server.routeFor("POST", QStringLiteral("/api/passkeys/register"));
  // The sample handler is fetched first and captured by value, so the new route gives the same
  // answer, 200 ms later.
  f.chats.server.route("POST", QStringLiteral("/api/passkeys/register"), [registering](const StandinRequest &r) {
    StandinResponse response = registering(r);
    response.delayMs = 200;
    return response;
  });
  // Drops the GET that opening the dialog caused; the list of requests compared below then starts
  // with this creation.
  f.chats.server.clearLog();

  dialog->createButton()->click();
  f.name(QStringLiteral("  Truck cab laptop  "));
  // The request is logged before its delayed answer goes out, so the busy checks that follow fall
  // inside those 200 ms.
  QVERIFY(QTest::qWaitFor([&] { return !f.to("POST", "/passkeys/register").isEmpty(); }));
  QVERIFY(dialog->creating());
  QVERIFY(!dialog->createButton()->isEnabled() && !dialog->closeButton()->isEnabled());
  QVERIFY(QTest::qWaitFor([&] { return !dialog->creating(); }));

  // The comparison does not wait, so the reload has to be sent before the dialog stops being busy.
  // Until then a user could otherwise act on an outdated list.
  QCOMPARE(f.sent(),
           (QStringList{"POST /api/passkeys/register/options", "POST /api/passkeys/register", "GET /api/passkeys"}));
  // Asking for the options sends an empty object: the name travels later, with the registration.
  QCOMPARE(f.to("POST", "/passkeys/register/options").first().json(), QJsonObject());
  // The authenticator got the options with every excluded credential's transports as a list.
  QCOMPARE(f.double_->requests.size(), 1);
  const QJsonArray excluded = f.double_->requests.first().value("excludeCredentials").toArray();
  // The two excluded credentials match the two passkeys the sample account starts with.
  QCOMPARE(excluded.size(), 2);
  for (const QJsonValue &credential : excluded) QVERIFY(credential.toObject().value("transports").isArray());
  QCOMPARE(f.double_->requests.first().value("rp").toObject().value("id").toString(), QStringLiteral("vemtor.app"));

  const QJsonObject body = f.to("POST", "/passkeys/register").first().json();
  QCOMPARE(body.value("challenge_id").toString(), QStringLiteral("pkc_1"));
  // Typed with two blanks on each side, the name has to be trimmed before it is sent.
  QCOMPARE(body.value("name").toString(), QStringLiteral("Truck cab laptop"));
  const QJsonObject credential = body.value("credential").toObject();
  QCOMPARE(credential.value("id").toString(), kNewCredential);
  // Both fields carry the same encoded text; rawId must not be sent as raw bytes or in another
  // encoding.
  QCOMPARE(credential.value("rawId").toString(), kNewCredential);
  QCOMPARE(credential.value("type").toString(), QStringLiteral("public-key"));
  const QJsonObject response = credential.value("response").toObject();
  QVERIFY(!response.value("clientDataJSON").toString().isEmpty());
  QVERIFY(!response.value("attestationObject").toString().isEmpty());
  QCOMPARE(response.value("transports").toArray(), (QJsonArray{"internal"}));
  const QJsonObject extensions = prf ? QJsonObject{{"prf", QJsonObject{{"enabled", true}}}} : QJsonObject();
  QCOMPARE(credential.value("clientExtensionResults").toObject(), extensions);
  // toObject() gives an empty object for a missing field too, so the comparison above would pass
  // without it in the row "no extension". This check demands that the field is present.
  QVERIFY(credential.value("clientExtensionResults").isObject());

  // The reloaded list has the new passkey at its end, which also proves that the server stored it.
  QCOMPARE(names(dialog), (QStringList{"Office laptop", "Home desktop", "Truck cab laptop"}));
  QVERIFY(dialog->errorText().isEmpty());
  QVERIFY(dialog->createButton()->isEnabled() && dialog->closeButton()->isEnabled());
}

void PasskeysTest::createFailuresShowTheFriendlyText_data() {
  QTest::addColumn<Authenticator>("authenticator");
  QTest::addColumn<QString>("shown");
  // The double's own refusal is worded as a platform would word it; the row expects the friendly
  // text that replaces it.
  QTest::newRow("already on this device") << Authenticator::Excluded << kAlreadyExists;
  QTest::newRow("prompt dismissed") << Authenticator::Cancelling << "The passkey request was cancelled.";
  QTest::newRow("linux") << Authenticator::Linux << "Passkeys are not available on this computer.";
}

void PasskeysTest::createFailuresShowTheFriendlyText() {
  QFETCH(Authenticator, authenticator);
  QFETCH(QString, shown);
  PasskeysPane f;
  PasskeysDialog *dialog = f.open(authenticator);
  QVERIFY(dialog);
  // Cleared after the dialog has loaded, so the GET in the comparison below can come only from the
  // reload after the failure.
  f.chats.server.clearLog();
  dialog->createButton()->click();
  f.name(QStringLiteral("My device"));
  QVERIFY(QTest::qWaitFor([&] { return !dialog->errorText().isEmpty(); }));
  QCOMPARE(dialog->errorText(), shown);
  // Checked without waiting: once the error is shown, the dialog must already be free for another
  // try.
  QVERIFY(!dialog->creating());
  QVERIFY(dialog->createButton()->isEnabled() && dialog->closeButton()->isEnabled());
  // The list is loaded again (a refused change may still have been carried out) and keeps
  // what it showed.
  QCOMPARE(f.sent(), (QStringList{"POST /api/passkeys/register/options", "GET /api/passkeys"}));
  QCOMPARE(names(dialog), (QStringList{"Office laptop", "Home desktop"}));
}

// Two ways of giving no name, a field with blanks and a dismissed prompt, have to end the same. An
// empty optional makes name() reject the prompt.
void PasskeysTest::namePromptWithoutANameSendsNothing_data() {
  QTest::addColumn<std::optional<QString>>("name");
  QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("   "));
  QTest::newRow("cancelled") << std::optional<QString>();
}

void PasskeysTest::namePromptWithoutANameSendsNothing() {
  QFETCH(std::optional<QString>, name);
  PasskeysPane f;
  PasskeysDialog *dialog = f.open();
  QVERIFY(dialog);
  f.chats.server.clearLog();
  dialog->createButton()->click();
  PasskeyNamePrompt *prompt = waitForDialog<PasskeyNamePrompt>(&f.root);
  QVERIFY(prompt);
  // The field starts filled in, so the row "blanks" really has to overwrite it; continuing at once
  // would send "My device".
  QCOMPARE(prompt->field()->text(), QStringLiteral("My device"));
  QCOMPARE(prompt->field()->maxLength(), 120);
  // name() looks up the open prompt again by its type and finds the one just checked.
  f.name(name);
  // Nothing is expected to happen, so there is no condition to wait for; a request sent by mistake
  // gets 100 ms to show up.
  QTest::qWait(100);
  QVERIFY(f.sent().isEmpty());
  // The authenticator must stay untouched as well, or the user would see a system prompt for a
  // passkey nobody named.
  QVERIFY(f.double_->requests.isEmpty());
  QVERIFY(!dialog->creating());
}

void PasskeysTest::failedCreateReplacesTheLoadError() {
  PasskeysPane f;
  // Set before the dialog opens, because opening starts the load. It stays in place for the rest
  // of the test, so the reload after the failed creation is refused as well.
  f.chats.server.route("GET", QStringLiteral("/api/passkeys"),
                       StandinResponse::json(QJsonObject{{"message", "Passkeys are resting."}}, 503));
  PasskeysDialog *dialog = f.open(Authenticator::Excluded);
  QVERIFY(dialog);
  QCOMPARE(dialog->errorText(), QStringLiteral("Passkeys are resting."));
  // A failed first load leaves no rows to keep, so the body is the empty one, with the error text
  // beside it.
  QCOMPARE(dialog->body(), PasskeysDialog::Body::Empty);
  dialog->createButton()->click();
  f.name(QStringLiteral("My device"));
  // An error text is already shown, so waiting for any text would end at once. The exact text
  // proves that the creation's failure replaced the load's and that the failing reload did not put
  // the old one back.
  QVERIFY(QTest::qWaitFor([&] { return dialog->errorText() == kAlreadyExists; }));
  QVERIFY(!dialog->creating());
}

void PasskeysTest::deleteOnlyAfterConfirming_data() {
  QTest::addColumn<bool>("confirm");
  QTest::newRow("delete") << true;
  QTest::newRow("cancel") << false;
}

void PasskeysTest::deleteOnlyAfterConfirming() {
  QFETCH(bool, confirm);
  PasskeysPane f;
  PasskeysDialog *dialog = f.open();
  QVERIFY(dialog);
  f.chats.server.clearLog();
  // The button is looked up by the passkey's id and not by its position in the list.
  dialog->deleteButton(QString::fromLatin1(sample::kHomePasskeyId))->click();
  ConfirmDialog *question = confirmation(&f.root);
  QVERIFY(question);
  QCOMPARE(question->windowTitle(), QStringLiteral("Delete passkey?"));
  QVERIFY(bodyText(question).contains("You will no longer be able to sign in with \"Home desktop\"."));
  QCOMPARE(question->confirmButton()->text(), QStringLiteral("Delete"));
  (confirm ? question->confirmButton() : question->cancelButton())->click();
  // After a cancel nothing should change, so the test waits a fixed 100 ms and then checks that
  // neither a request was sent nor a row removed.
  if (!confirm) {
    QTest::qWait(100);
    QVERIFY(f.sent().isEmpty());
    QCOMPARE(dialog->rows().size(), 2);
    return;
  }
  QVERIFY(QTest::qWaitFor([&] { return dialog->rows().size() == 1; }));
  // The row disappears with the list loaded after the DELETE; both requests are in the log by
  // then, in this order.
  QCOMPARE(f.sent(),
           (QStringList{"DELETE /api/passkeys/" + QString::fromLatin1(sample::kHomePasskeyId), "GET /api/passkeys"}));
  QCOMPARE(names(dialog), QStringList{"Office laptop"});
  QVERIFY(!dialog->creating());
}

void PasskeysTest::deleteKeepsTheIdInOnePathSegment() {
  PasskeysPane f;
  // Holds three characters that matter in a path: "/" would start a new segment, while "+" and "="
  // must reach the server unchanged.
  const QString id = QStringLiteral("a/b+c==");
  f.chats.server.route("GET", QStringLiteral("/api/passkeys"),
                       StandinResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", id}}}}}));
  PasskeysDialog *dialog = f.open();
  QVERIFY(dialog);
  // The passkey served here has no name, so the row falls back to "Passkey" and the question below
  // to "this passkey".
  QCOMPARE(names(dialog), QStringList{"Passkey"});
  f.chats.server.clearLog();
  dialog->deleteButton(id)->click();
  ConfirmDialog *question = confirmation(&f.root);
  QVERIFY(question);
  QVERIFY(bodyText(question).contains("You will no longer be able to sign in with \"this passkey\"."));
  question->confirmButton()->click();
  // The sample route of one segment took it, and knows no such passkey: its own text is shown.
  QVERIFY(QTest::qWaitFor([&] { return !dialog->errorText().isEmpty(); }));
  QCOMPARE(dialog->errorText(), QStringLiteral("Passkey not found."));
  // Looked up by the decoded path, in which the id's slash cannot be told from a separator; the
  // encoded path below makes the difference.
  const QList<StandinRequest> deletes = f.chats.server.requestsTo("DELETE", "/api/passkeys/a/b+c==");
  QCOMPARE(deletes.size(), 1);
  QCOMPARE(deletes.first().method, QByteArray("DELETE"));
  QCOMPARE(deletes.first().params.value("id"), id);
  // "/" becomes %2F, "+" becomes %2B and each "=" becomes %3D. Sent plainly, the id would span two
  // segments, "a" and "b+c==", and miss the route.
  QCOMPARE(deletes.first().encodedPath, QStringLiteral("/api/passkeys/a%2Fb%2Bc%3D%3D"));
}

void PasskeysTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  PasskeysPane f;
  // The Linux class refuses each creation, which supplies the error picture further down without
  // any extra setup.
  PasskeysDialog *dialog = f.open(Authenticator::Linux);
  QVERIFY(dialog);
  QTest::qWait(150);
  saveLook(dialog, QStringLiteral("settings-passkeys"));
  dialog->createButton()->click();
  PasskeyNamePrompt *prompt = waitForDialog<PasskeyNamePrompt>(&f.root);
  QVERIFY(prompt);
  QTest::qWait(150);
  saveLook(prompt, QStringLiteral("settings-passkeys-name"));
  // Continues with the name the field was filled with, so the attempt goes as far as the
  // authenticator.
  prompt->continueButton()->click();
  QVERIFY(QTest::qWaitFor([&] { return !dialog->errorText().isEmpty(); }));
  QTest::qWait(150);
  saveLook(dialog, QStringLiteral("settings-passkeys-error"));
  // Replaced only now, because the pictures before this point need the sample rows. The reload
  // after the deletion then finds an empty list, although just one of two passkeys is deleted.
  f.chats.server.route("GET", QStringLiteral("/api/passkeys"),
                       StandinResponse::json(QJsonObject{{"data", QJsonArray{}}}));
  dialog->deleteButton(QString::fromLatin1(sample::kHomePasskeyId))->click();
  ConfirmDialog *question = confirmation(&f.root);
  QVERIFY(question);
  QTest::qWait(150);
  saveLook(question, QStringLiteral("settings-passkeys-delete"));
  question->confirmButton()->click();
  QVERIFY(QTest::qWaitFor([&] { return dialog->body() == PasskeysDialog::Body::Empty; }));
  QTest::qWait(150);
  saveLook(dialog, QStringLiteral("settings-passkeys-empty"));
}

QTEST_MAIN(PasskeysTest)
#include "passkeys_test.moc"
