// test-label: account
#include "core/media/attachment_cache.h"
#include "core/media/profile_picture_cache.h"
#include "support/state_fixture.h"

#include <QJsonArray>
#include <QStandardPaths>
#include <QTest>

namespace {

// The sample account signed in, with a recording stand-in.
struct Fixture : StateFixture {
  // Passing false leaves the fixture signed out, with no dashboard route set. Otherwise the route
  // is set before the session is restored, and the log is cleared last, so that request counts in
  // a test cover only what the test itself sends.
  explicit Fixture(bool signIn = true) {
    if (!signIn) return;
    server.route("GET", QStringLiteral("/api/dashboard"), StandinResponse::json(QJsonObject{}));
    if (!restoreSampleSession()) qWarning("The sample account did not sign in");
    server.clearLog();
  }

  QString origin() const { return server.origin(); }
};

// Returns the bare company object. Callers add a "data" or "company" wrapper themselves when a
// test needs one, so both answer shapes can be built from it.
QJsonObject company(const QString &name, const QJsonValue &picture = QJsonValue::Null) {
  return QJsonObject{{"id", 10}, {"company_name", name}, {"profile_picture_url", picture}};
}

StandinResponse failure(int status = 422) {
  return StandinResponse::json(QJsonObject{{"message", "The given data was invalid."}}, status);
}

// Runs the task to its end and turns an exception into its text; an empty result means that
// nothing was thrown. ApiException is caught first so that its own message() is reported and not
// what().
template <typename T>
QString failureOf(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const ApiException &error) {
    return error.message();
  } catch (const std::exception &error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

}  // namespace

// Each test builds its own Fixture, so server routes and signed-in state do not carry over. The
// picture and attachment caches are reached through instance() and are shared by the whole
// process, which is why tests that count files clear them first.
class AccountStoreTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs once before the first test. Qt's test mode redirects the standard paths, so cache files
  // do not land in the real user's directories.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void updateCompanyReplacesOnlyTheCompany() {
    Fixture f;
    // A copy, not a reference, because the save below changes the session's user and the old
    // profile is needed for comparison.
    const UserProfile before = *f.state->session().user();
    f.server.route("PUT", "/api/company", StandinResponse::json(QJsonObject{{"data", company("Acme Freight")}}));
    // The empty string and the null are deliberate: the request check below expects both to be
    // sent as given, not dropped.
    const QJsonObject fields{{"company_name", "Acme Freight"}, {"website", ""}, {"fleet_size", QJsonValue::Null}};
    QSignalSpy changed(f.state.get(), &AppState::changed);
    awaitTask(f.state->account().updateCompany(fields));
    QCOMPARE(f.to("PUT", "/company").value(0).json(), fields);
    QCOMPARE(f.state->session().user()->company.companyName, QStringLiteral("Acme Freight"));
    // Putting the old company back must give exactly the old profile, which shows that no field
    // outside the company moved.
    QCOMPARE(f.state->session().user()->withCompany(before.company), before);
    QCOMPARE(changed.size(), 1);

    // A refused save changes nothing.
    f.server.route("PUT", "/api/company", failure());
    // The text comes from the "message" member of the 422 answer, so the server's wording has to
    // reach the caller unchanged.
    QCOMPARE(failureOf(f.state->account().updateCompany(fields)), QStringLiteral("The given data was invalid."));
    QCOMPARE(f.state->session().user()->company.companyName, QStringLiteral("Acme Freight"));
  }

  void signedOutTheAnswerIsDiscarded() {
    Fixture f(false);
    f.server.route("PUT", "/api/company", StandinResponse::json(company("Acme")));
    // The save must finish without throwing even though there is no user to put the returned
    // company into.
    awaitTask(f.state->account().updateCompany(QJsonObject{{"company_name", "Acme"}}));
    QVERIFY(!f.state->session().user());
  }

  // The uploaded bytes stand in for the new picture; the replaced picture leaves the cache.
  void profilePictureUploadKeepsTheCacheInStep_data() {
    QTest::addColumn<QString>("oldUrl");
    QTest::addColumn<QJsonValue>("newUrl");
    // oldKept says whether the old URL still has an entry after the upload, newStored whether the
    // uploaded bytes are cached under the URL in the answer.
    QTest::addColumn<bool>("oldKept");
    QTest::addColumn<bool>("newStored");
    QTest::newRow("new picture") << "https://cdn.example/old.jpg" << QJsonValue("https://cdn.example/new.jpg") << false
                                 << true;
    // With an unchanged URL the entry has to be overwritten, not removed. The test body then
    // compares the bytes themselves, "NEW-JPEG" instead of "OLD".
    QTest::newRow("same reference") << "https://cdn.example/old.jpg" << QJsonValue("https://cdn.example/old.jpg")
                                    << true << true;
    // Without a URL there is no key to store the new bytes under, and the old picture is outdated,
    // so the cache must end up with 0 files.
    QTest::newRow("no reference in the answer")
        << "https://cdn.example/old.jpg" << QJsonValue(QJsonValue::Null) << false << false;
  }
  void profilePictureUploadKeepsTheCacheInStep() {
    QFETCH(QString, oldUrl);
    QFETCH(QJsonValue, newUrl);
    QFETCH(bool, oldKept);
    QFETCH(bool, newStored);
    Fixture f;
    // The file count at the end covers the whole cache, so entries left by earlier tests would
    // spoil it.
    awaitTask(f.state->account().clearAttachmentCache());
    ProfilePictureCache &pictures = ProfilePictureCache::instance();
    // The save sends no fields; it only serves to bring oldUrl into the signed-in company through
    // the answer. The upload then has a previous picture to replace, and its bytes are stored
    // next.
    f.server.route("PUT", "/api/company", StandinResponse::json(company("Acme", oldUrl)));
    awaitTask(f.state->account().updateCompany({}));
    awaitTask(pictures.store(*f.api, oldUrl, "OLD"));

    f.server.route("POST", "/api/company/profile-picture",
                   StandinResponse::json(QJsonObject{{"data", company("Acme", newUrl)}}));
    awaitTask(f.state->account().uploadProfilePicture(ApiUpload{"profile_picture", "logo.jpg", "NEW-JPEG"}));

    const auto sent = f.to("POST", "/company/profile-picture");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].parts.size(), 1);
    QCOMPARE(sent[0].parts[0].name, QStringLiteral("profile_picture"));
    QCOMPARE(sent[0].parts[0].filename, QStringLiteral("logo.jpg"));
    QCOMPARE(f.state->session().user()->company.profilePictureUrl,
             newUrl.isNull() ? std::nullopt : std::optional(newUrl.toString()));
    const std::optional<QByteArray> old = pictures.peek(*f.api, oldUrl);
    if (newUrl.toString() == oldUrl) {
      QCOMPARE(old, std::optional<QByteArray>("NEW-JPEG"));
    } else {
      QCOMPARE(old.has_value(), oldKept);
      QCOMPARE(pictures.peek(*f.api, newUrl.toString()).has_value(), newStored);
    }
    // Counted over the whole cache, so that bytes kept under any other key show as well.
    QCOMPARE(awaitTask(f.state->account().attachmentCacheInfo()).fileCount, qint64(newStored ? 1 : 0));
    // A failed check returns before this point, so the clearing at the start is still needed.
    awaitTask(f.state->account().clearAttachmentCache());
  }

  void coverPictureUploadReplacesTheCompany() {
    Fixture f;
    // This answer is the bare company, without the "data" wrapper used for the profile picture,
    // and must be read just the same.
    QJsonObject answer = company("Acme");
    answer.insert("cover_picture_url", "https://cdn.example/cover.jpg");
    f.server.route("POST", "/api/company/cover-picture", StandinResponse::json(answer));
    awaitTask(f.state->account().uploadCoverPicture(ApiUpload{"cover_picture", "cover.jpg", "JPEG"}));
    QCOMPARE(f.to("POST", "/company/cover-picture").value(0).parts.value(0).name, QStringLiteral("cover_picture"));
    QCOMPARE(f.state->session().user()->company.coverPictureUrl,
             std::optional<QString>("https://cdn.example/cover.jpg"));
  }

  void documentUploadFieldsAndAnswerShapes_data() {
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<bool>("withOptions");
    QTest::newRow("company.data") << QJsonObject{{"company", QJsonObject{{"data", company("Doc A")}}}} << false;
    // Both members are present here, so the row fixes the precedence: "company" wins over "data".
    QTest::newRow("company") << QJsonObject{{"company", company("Doc A")}, {"data", company("Wrong")}} << true;
    QTest::newRow("data") << QJsonObject{{"data", company("Doc A")}} << false;
    QTest::newRow("whole body") << company("Doc A") << true;
  }
  void documentUploadFieldsAndAnswerShapes() {
    QFETCH(QJsonObject, answer);
    QFETCH(bool, withOptions);
    Fixture f;
    f.server.route("POST", "/api/company/documents", StandinResponse::json(answer));
    // Absent options must leave their form parts out altogether; the exact map comparison below
    // would also catch parts sent empty.
    awaitTask(f.state->account().uploadCompanyDocument(
        "insurance", withOptions ? std::optional<QString>("2027-01-31") : std::nullopt,
        withOptions ? std::optional<qint64>(42) : std::nullopt, ApiUpload{"document", "policy.pdf", "%PDF"}));
    QCOMPARE(f.state->session().user()->company.companyName, QStringLiteral("Doc A"));
    QMap<QString, QString> texts;
    QString file;
    for (const StandinPart &part : f.to("POST", "/company/documents").value(0).parts) {
      // A part with a filename is the file; the others are plain text fields.
      if (part.filename.isEmpty())
        texts.insert(part.name, QString::fromUtf8(part.bytes));
      else
        file = part.name + u':' + part.filename;
    }
    QCOMPARE(file, QStringLiteral("document:policy.pdf"));
    QMap<QString, QString> expected{{"document_type", "insurance"}};
    if (withOptions) {
      expected.insert("expires_at", "2027-01-31");
      expected.insert("replaces_document_id", "42");
    }
    QCOMPARE(texts, expected);
  }

  void documentAnswerWithAnOddCompanyFails() {
    Fixture f;
    const QString before = f.state->session().user()->company.companyName;
    // "company" is present but is a string, so the upload has to fail and leave the stored company
    // alone.
    f.server.route("POST", "/api/company/documents", StandinResponse::json(QJsonObject{{"company", "yes"}}));
    QVERIFY(!failureOf(f.state->account().uploadCompanyDocument("x", std::nullopt, std::nullopt,
                                                                ApiUpload{"document", "a", "b"}))
                 .isEmpty());
    QCOMPARE(f.state->session().user()->company.companyName, before);
  }

  void sessionsAreListedAndRevoked() {
    Fixture f;
    // The second entry lacks "is_current" and must still be listed. Its id contains "?" to test
    // the escaping of the path.
    const QJsonArray two{QJsonObject{{"id", "s-1"}, {"device_name", "Laptop"}, {"is_current", true}},
                         QJsonObject{{"id", "x?y"}, {"device_name", "Phone"}}};
    f.server.route("GET", "/api/sessions", StandinResponse::json(QJsonObject{{"data", two}}));
    // The wildcard answers both the single revocation and the "others" request.
    f.server.route("DELETE", "/api/sessions/*", StandinResponse::json(QJsonObject{}));
    awaitTask(f.state->account().refreshSessions());
    QCOMPARE(f.state->account().sessions().size(), 2);
    QCOMPARE(f.state->account().sessions()[1].id, QStringLiteral("x?y"));

    // The identifier stays one path segment: "?" does not start a query.
    awaitTask(f.state->account().revokeSession("x?y"));
    const auto revoked = f.to("DELETE", "/sessions/x?y");
    QCOMPARE(revoked.size(), 1);
    QVERIFY(revoked[0].query.isEmpty());
    awaitTask(f.state->account().revokeOtherSessions());
    QCOMPARE(f.to("DELETE", "/sessions/others").size(), 1);
    // One GET from the explicit refresh and one after each of the two revocations.
    QCOMPARE(f.to("GET", "/sessions").size(), 3);

    // One malformed item fails the whole list and keeps the old one.
    f.server.route("GET", "/api/sessions", StandinResponse::json(QJsonObject{{"data", QJsonArray{two[0], 5}}}));
    QVERIFY(!failureOf(f.state->account().refreshSessions()).isEmpty());
    QCOMPARE(f.state->account().sessions().size(), 2);
  }

  void activityAsksForTheNewestHundred() {
    Fixture f;
    f.server.route(
        "GET", "/api/activity",
        StandinResponse::json(QJsonObject{
            {"data", QJsonArray{QJsonObject{{"action", "login"}, {"created_at", "2026-01-01T10:00:00Z"}}}}}));
    awaitTask(f.state->account().refreshActivity());
    const auto sent = f.to("GET", "/activity");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].query.queryItemValue("per_page"), QStringLiteral("100"));
    QCOMPARE(f.state->account().activity().size(), 1);
    QCOMPARE(f.state->account().activity()[0].action, QStringLiteral("login"));
  }

  void blockRefreshesChatsAndUnblockShortensTheList() {
    Fixture f;
    f.server.route(
        "GET", "/api/blocked-users",
        StandinResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 5}}, QJsonObject{{"id", 6}}}}}));
    awaitTask(f.state->refreshAll());
    QCOMPARE(f.state->account().blockedUsers().size(), 2);
    f.server.clearLog();
    f.server.route("POST", "/api/users/{id}/block", StandinResponse::json(QJsonObject{}));
    f.server.route("DELETE", "/api/users/{id}/block", StandinResponse::json(QJsonObject{}));

    awaitTask(f.state->account().blockUser(7));
    QCOMPARE(f.to("POST", "/users/7/block").value(0).json(), QJsonObject{});
    QCOMPARE(f.to("GET", "/chats").size(), 1);
    // Blocking user 7 does not reload this list: it still holds 5 and 6.
    QCOMPARE(f.state->account().blockedUsers().size(), 2);

    awaitTask(f.state->account().unblockUser(5));
    QCOMPARE(f.to("DELETE", "/users/5/block").size(), 1);
    // The GET route would still answer with both 5 and 6, so a length of 1 shows that the entry
    // was removed locally.
    QCOMPARE(f.state->account().blockedUsers().size(), 1);
    QCOMPARE(f.state->account().blockedUsers()[0].id, 6);
    // Still the single request caused by blocking; unblocking adds none.
    QCOMPARE(f.to("GET", "/chats").size(), 1);
  }

  void reportSendsTheFourMembers() {
    Fixture f;
    f.server.route("POST", "/api/reports", StandinResponse::json(QJsonObject{{"data", QJsonObject{{"id", 1}}}}));
    awaitTask(f.state->account().reportUser(5, 12, "Abusive messages", "Message #9: hello"));
    // The whole body is compared, so an extra member would fail too. The parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE(f.to("POST", "/reports").value(0).json(), (QJsonObject{{"reported_user_id", 5},
                                                                    {"chat_room_id", 12},
                                                                    {"reason", "Abusive messages"},
                                                                    {"details", "Message #9: hello"}}));
  }

  void attachmentCacheFiguresAndClearing() {
    Fixture f;
    AttachmentCache &cache = AttachmentCache::instance();
    awaitTask(f.state->account().clearAttachmentCache());
    // Written straight to the cache, so the figures reported by the account store must cover
    // entries it did not add itself.
    awaitTask(cache.put("chat-preview:map:1:https://m", QByteArray(100, 'm')));
    const AttachmentCacheInfo info = awaitTask(f.state->account().attachmentCacheInfo());
    QCOMPARE(info.fileCount, 1);
    // A lower bound: the reported size may exceed the 100 bytes of content.
    QVERIFY(info.totalBytes >= 100);
    awaitTask(f.state->account().clearAttachmentCache());
    QCOMPARE(awaitTask(f.state->account().attachmentCacheInfo()), (AttachmentCacheInfo{0, 0}));
    // Clearing must also make lookups miss, not just reset the figures.
    QCOMPARE(cache.peek("chat-preview:map:1:https://m"), std::nullopt);
  }
};

// Supplies main() with an application object and runs the private slots as tests. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(AccountStoreTest)
#include "account_store_test.moc"
