// test-label: account
// The development stand-in answers every account operation of AppState with sample data that
// the program reads, and keeps the changes for its run.
#include "backend/sample_data.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"
#include "core/media/profile_picture_cache.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "platform/memory_secure_store.h"
#include "support/state_doubles.h"
#include "support/test_support.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class SampleAccountTest : public QObject {
  Q_OBJECT

  StandinServer server;
  MemorySecureStore store;
  QTemporaryDir dir;
  std::unique_ptr<QSettings> settings;
  std::unique_ptr<ApiClient> api;
  RecordingHostBridge host;
  RecordingNotificationHooks hooks;
  // Declared last and so destroyed first: it holds plain pointers to the client, settings, hooks
  // and host above, which must outlive it.
  std::unique_ptr<AppState> state;

 private Q_SLOTS:
  void initTestCase() {
    // Sends Qt's standard locations to test folders, so the run does not touch the files of the
    // real user.
    QStandardPaths::setTestModeEnabled(true);
    installSampleData(server);
    QVERIFY(server.start());
    settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
    api = std::make_unique<ApiClient>(QUrl(server.apiBaseUrl()), &store);
    state = std::make_unique<AppState>(api.get(), &hooks, nullptr, &host, settings.get());
    // The token has to be in the store before `bootstrap`, which takes it from there and restores
    // the session without a login.
    store.values.insert(ApiClient::kTokenKey, QString::fromLatin1(sample::kToken));
    awaitTask(state->session().bootstrap());
    // The user and the lists are polled for, since they may arrive only after `bootstrap` has
    // returned.
    QTRY_VERIFY(state->session().user().has_value());
    QTRY_COMPARE(state->account().blockedUsers().size(), 1);
    // One document of each review state beside the two current ones.
    QCOMPARE(state->session().user()->company.documents.size(), 6);
  }

  void companyChangesShowInProfile() {
    awaitTask(state->account().updateCompany(QJsonObject{
        {QStringLiteral("company_name"), QStringLiteral("Krasniqi Transport")}, {QStringLiteral("fleet_size"), 16}}));
    QCOMPARE(state->session().user()->company.companyName, QStringLiteral("Krasniqi Transport"));
    QCOMPARE(state->session().user()->company.fleetSize, std::optional<qint64>(16));
    // A company name of only spaces is refused by the server, and the refusal reaches the caller
    // as an exception.
    QVERIFY_THROWS_EXCEPTION(
        ApiException,
        awaitTask(state->account().updateCompany(QJsonObject{{QStringLiteral("company_name"), QStringLiteral(" ")}})));

    const QByteArray picture("\xff\xd8\xff\xe0 sample picture");
    awaitTask(state->account().uploadProfilePicture(
        ApiUpload{QStringLiteral("profile_picture"), QStringLiteral("logo.jpg"), picture}));
    // A missing address becomes an empty text, which then fails the check below in place of
    // throwing.
    const QString url = state->session().user()->company.profilePictureUrl.value_or(QString());
    QVERIFY(url.startsWith(server.origin() + QStringLiteral("/storage/")));
    // The stored picture is served at its address, without credentials.
    QCOMPARE(awaitTask(api->getPublicBytes(url)), picture);

    awaitTask(state->account().uploadCompanyDocument(
        QStringLiteral("CMR insurance"), QStringLiteral("2027-12-31"), 904,
        ApiUpload{QStringLiteral("document"), QStringLiteral("cmr.pdf"), QByteArray("%PDF-1.4 renewed")}));
    const QList<CompanyDocument> documents = state->session().user()->company.documents;
    // Still six, as at the start: the upload renewed an existing document and did not add one. The
    // last entry now has version 3 and waits for review again.
    QCOMPARE(documents.size(), 6);
    QCOMPARE(documents.last().version, 3);
    QCOMPARE(documents.last().status, QStringLiteral("pending"));
    // Documents are fetched with `getBytes`, the client's ordinary call, unlike the picture above,
    // which uses the public one.
    QCOMPARE(awaitTask(api->getBytes(documents.last().downloadUrl.value())), QByteArray("%PDF-1.4 renewed"));
    QVERIFY(awaitTask(api->getBytes(documents.first().downloadUrl.value())).startsWith("%PDF-1.4"));

    // A later profile load brings the same company.
    awaitTask(state->refreshAll());
    // The reload replaces the local copy, so this shows that the server itself kept the change.
    QCOMPARE(state->session().user()->company.companyName, QStringLiteral("Krasniqi Transport"));
  }

  void aPendingResetNeedsNoCurrentPassword() {
    // The forced reset sends an empty current password: only a pending reset lets it through.
    const QString next = QStringLiteral("Another-pass-2026");
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(state->session().updatePassword(QString(), next)));
    sample::passwordResetPending() = true;
    awaitTask(state->session().updatePassword(QString(), next));
    // The successful change clears the flag on the server, and the next line checks that the
    // signed-in user is updated with it.
    QVERIFY(!sample::passwordResetPending());
    QVERIFY(!state->session().user()->mustResetPassword);
  }

  void sessionsAndActivity() {
    awaitTask(state->account().refreshSessions());
    QCOMPARE(state->account().sessions().size(), 3);
    QVERIFY(state->account().sessions().first().isCurrent);
    // The current session is the first in the list, so index 1 is another device and revoking it
    // does not sign this one out.
    awaitTask(state->account().revokeSession(state->account().sessions().at(1).id));
    QCOMPARE(state->account().sessions().size(), 2);
    awaitTask(state->account().revokeOtherSessions());
    QCOMPARE(state->account().sessions().size(), 1);
    awaitTask(state->account().refreshActivity());
    QVERIFY(state->account().activity().size() > 5);
    // The newest entry comes first, so the list starts with the action taken just above.
    QCOMPARE(state->account().activity().first().action, QStringLiteral("Signed out of all other devices"));
  }

  void blockingAndReports() {
    awaitTask(state->account().blockUser(21));
    // The reload makes the count come from the server: the new user 21 beside the one blocked in
    // the sample data, 57.
    awaitTask(state->refreshAll());
    QCOMPARE(state->account().blockedUsers().size(), 2);
    awaitTask(state->account().unblockUser(57));
    QCOMPARE(state->account().blockedUsers().size(), 1);
    QCOMPARE(state->account().blockedUsers().first().id, 21);
    awaitTask(state->account().reportUser(21, 41, QStringLiteral("Spam"), QStringLiteral("Repeated offers")));
    // A report without a reason is refused, while the one before it with a reason goes through.
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(state->account().reportUser(21, 41, QString(), QString())));
  }

  // None, then pending with a date 30 days ahead, then none again; a second request while one is
  // pending and a cancel of none are refused.
  void deletionRequestRoundTrip() {
    const QString path = QStringLiteral("/account/deletion-request");
    // A null "data" is how the server says that no request is open.
    QVERIFY(awaitTask(api->get(path)).value(QStringLiteral("data")).isNull());
    const QJsonObject body{{QStringLiteral("confirm"), true}, {QStringLiteral("reason"), QString()}};
    const JsonObject sent = awaitTask(api->post(path, body)).value(QStringLiteral("data")).toMap();
    QCOMPARE(sent.value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
    const QDateTime scheduled =
        QDateTime::fromString(sent.value(QStringLiteral("scheduled_deletion_at")).toString(), Qt::ISODate);
    // `daysTo` compares calendar dates and ignores the time of day, so the moments between the
    // request and this check do not turn 30 into 29.
    QCOMPARE(QDateTime::currentDateTimeUtc().daysTo(scheduled), 30);
    // Reading it back must give exactly the record that the request returned.
    QCOMPARE(awaitTask(api->get(path)).value(QStringLiteral("data")).toMap(), sent);
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(api->post(path, body)));
    awaitTask(api->del(path));
    QVERIFY(awaitTask(api->get(path)).value(QStringLiteral("data")).isNull());
    // The first cancel removed the request, so a second one finds nothing to cancel.
    QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(api->del(path)));
  }
};

QTEST_MAIN(SampleAccountTest)
#include "sample_account_test.moc"
