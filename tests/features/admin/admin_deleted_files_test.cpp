// test-label: deletion
// The console's deleted files page: what it asks the server, who sees the bulk panel and its
// state, the selection across reloads, the purge questions and their outcomes, and the preview.
#include "backend/sample_admin_deletion.h"
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/lists/admin_deleted_files_page.h"
#include "shared/app_file_viewer.h"
#include "shared/confirm_dialog.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"
#include "shared/page_stack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace admin_fixture;

namespace {

// Sets the page up under the fixture's root and waits out its first load, so a test starts from a
// filled list. It keeps a reference to the fixture, which therefore has to be declared first and
// outlive it; the page itself is a child of the root and is deleted with it.
struct Page {
  explicit Page(Fixture &f) : fixture(f) {
    page = new AdminDeletedFilesPage(&f.root);
    page->setGeometry(f.root.rect());
    f.root.show();
    settle();
  }
  // Covers purges as well as loads: a purge is followed by a reload, and checking between the two
  // would see the old list.
  void settle() const {
    QVERIFY(QTest::qWaitFor([this] { return !page->isLoading() && !page->isPurging(); }, 10000));
  }
  // The tests compare the size of this list before and after an action to count the loads it
  // caused, and read the last entry for the newest query.
  QList<StandinRequest> lists() const { return fixture.to("GET", "/admin/deleted-files"); }
  // The id has to be in the list as it is loaded now. A miss ends in Q_UNREACHABLE, which is
  // undefined behaviour and not a test failure.
  DeletedFileRecord record(qint64 id) const {
    for (const DeletedFileRecord &file : page->files())
      if (file.id == id) return file;
    Q_UNREACHABLE();
  }
  // The status is looked up by the item's data, such as "purged", and not by its translated label.
  void chooseStatus(const QString &status) const {
    const int index = page->statusBox()->findData(status);
    page->statusBox()->setCurrentIndex(index);
    // Qt emits activated() for a choice made by the user and not for setCurrentIndex(), so the
    // signal is sent by hand to stand for the click.
    Q_EMIT page->statusBox()->activated(index);
    settle();
  }
  // The questions open from tasks that run on the event loop, hence the wait. When time runs out
  // this returns the last lookup, which is null or a dialog still hidden. A test that asks twice
  // has to let the first dialog go before calling this again.
  ConfirmDialog *dialog() const {
    ConfirmDialog *found = nullptr;
    QTest::qWaitFor([&] { return (found = page->findChild<ConfirmDialog *>()) && found->isVisible(); }, 5000);
    return found;
  }
  // Reads as empty while no bar is up, so QTRY_COMPARE can poll it until the expected text
  // arrives.
  QString message() const {
    MessageBar *bar = MessageBar::current(page);
    return bar ? bar->text() : QString();
  }
  // Null when the page has no stack or something other than a viewer is on top, so the same call
  // tells both that the preview opened and that it closed again.
  AppFileViewer *viewer() const {
    PageStack *stack = PageStack::find(page);
    return stack ? qobject_cast<AppFileViewer *>(stack->top()) : nullptr;
  }

  Fixture &fixture;
  AdminDeletedFilesPage *page = nullptr;
};

// Signs the administrator in again as one who is no super administrator.
void becomeModerator(Fixture &f) {
  // Changes the role alone; the rest of the profile and the token stay those of the sample
  // administrator.
  QJsonObject profile = sample::adminProfile();
  profile.insert("admin_role", "moderator");
  f.server.route("POST", "/api/auth/login",
                 StandinResponse::json(QJsonObject{{"token", sample::kAdminToken}, {"user", profile}}));
  // The profile route has to agree with the login answer, or a later read of it would bring the
  // old role back.
  f.server.route("GET", "/api/me", StandinResponse::json(QJsonObject{{"data", profile}}));
  // The routes above must be in place before this, because the new sign-in takes its user from
  // them.
  awaitTask(f.state->session().logout());
  awaitTask(f.state->session().loginWithPassword(QString::fromLatin1(sample::kAdminPhone),
                                                 QString::fromLatin1(sample::kAdminPassword)));
  deliverStateAnnouncements();
}

// A deleted file as the server lists it. Without a purge time the key is left out and the file
// counts as waiting; file(2, "2026-12-14T10:00:00Z") is one already purged.
QJsonObject file(qint64 id, const QString &purgedAt = {}) {
  QJsonObject out{{"id", id},
                  {"original_name", QStringLiteral("file-%1.jpg").arg(id)},
                  {"mime_type", "image/jpeg"},
                  {"size_bytes", 2048},
                  {"download_url", QStringLiteral("/api/admin/deleted-files/%1/download").arg(id)}};
  if (!purgedAt.isEmpty()) out.insert("purged_at", purgedAt);
  return out;
}

}  // namespace

// Qt Test runs these slots in the order declared, with initTestCase() first and the _data slot
// filling the rows for its namesake. The tests that need the page build their own Fixture and
// Page, so replaced routes, the request log and the selection do not carry over from one to the
// next.
class AdminDeletedFilesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { applyScreenshotTheme(); }
  void readsRecordsAndPicksIcons_data();
  void readsRecordsAndPicksIcons();
  void queryAlwaysNamesTheStatus();
  void bulkPanelFollowsTheRoleTheCountAndTheFilter();
  void reloadKeepsOnlyListedWaitingSelections();
  void selectedPurgeAsksWithTheCountAndReloads();
  void purgeAllOutcomes();
  void singleDeleteAsksAndReportsTheServer();
  void previewSendsTheTokenOnlyToTheApi();
};

void AdminDeletedFilesTest::readsRecordsAndPicksIcons_data() {
  QTest::addColumn<QString>("mime");
  QTest::addColumn<QString>("icon");
  QTest::newRow("image") << "image/png"
                         << "image_outlined";
  QTest::newRow("upper-case image") << "IMAGE/JPEG"
                                    << "image_outlined";
  QTest::newRow("video") << "video/mp4"
                         << "video_file_outlined";
  QTest::newRow("upper-case video") << "Video/QuickTime"
                                    << "video_file_outlined";
  QTest::newRow("pdf") << "application/pdf"
                       << "picture_as_pdf";
  QTest::newRow("upper-case pdf") << "APPLICATION/PDF"
                                  << "picture_as_pdf";
  // The PDF type has to match as a whole: a longer type that merely begins with it gets the
  // general icon.
  QTest::newRow("pdf-like") << "application/pdf-x"
                            << "insert_drive_file_outlined";
  QTest::newRow("other") << "text/plain"
                         << "insert_drive_file_outlined";
}

void AdminDeletedFilesTest::readsRecordsAndPicksIcons() {
  // The icon is the part that depends on the row. The record checks below use fixed input and
  // simply run again with each row.
  QFETCH(QString, mime);
  QTEST(deletedFileIcon(mime), "icon");
  // The defaults, names from objects only, and numbers from their text form.
  const DeletedFileRecord bare = DeletedFileRecord::fromJson(parseJsonObject(
      R"({"id": "12", "size_bytes": "3.5", "owner": "someone", "purged_by": {"email": "a@b.example"}, "purged_at": ""})"));
  QCOMPARE(bare.id, 12);
  // "3.5" is text but no whole number, so it reads as 0 and is not rounded; the card below then
  // shows "0 B".
  QCOMPARE(bare.sizeBytes, 0);
  QCOMPARE(bare.originalName, "Deleted file");
  QCOMPARE(bare.category, "file");
  // The owner is plain text here and not an object, so it gives no name.
  QCOMPARE(bare.ownerName, "");
  // The purging user has no name, so the e-mail address stands in for it.
  QCOMPARE(bare.purgedByName, "a@b.example");
  // An empty purge time counts as none.
  QVERIFY(!bare.isPurged());
  QVERIFY(!bare.downloadUrl);
  const AdminCard card = deletedFileCard(bare, true, false);
  // The category "file" is shown as "File", and the missing deletion time as a dash.
  QCOMPARE(card.subtitles, (QStringList{"File  •  0 B", "Deleted -"}));
  QVERIFY(card.clickKey.isEmpty());
  QVERIFY(!card.buttons.first().enabled);  // no address: no preview
}

void AdminDeletedFilesTest::queryAlwaysNamesTheStatus() {
  Fixture f;
  Page p(f);
  // Opening the page causes exactly one load.
  QCOMPARE(p.lists().size(), 1);
  QUrlQuery first = p.lists().first().query;
  QCOMPARE(first.queryItemValue("status"), "pending");
  QCOMPARE(first.queryItemValue("per_page"), "100");
  QVERIFY(!first.hasQueryItem("search"));
  // Typing alone loads nothing; submitting loads with the trimmed text.
  QTest::keyClicks(p.page->searchField(), "  cmr ");
  // The count is still 1, so the typed letters sent no request.
  QCOMPARE(p.lists().size(), 1);
  QTest::keyClick(p.page->searchField(), Qt::Key_Return);
  p.settle();
  QCOMPARE(p.lists().last().query.queryItemValue("search"), "cmr");
  QCOMPARE(p.page->files().size(), 1);
  QCOMPARE(p.page->files().first().originalName, "CMR_0456_signed.pdf");
  // This page sends "all" as a status of its own, unlike the deletion requests page, which leaves
  // the status out for it.
  p.chooseStatus("all");
  QCOMPARE(p.lists().last().query.queryItemValue("status"), "all");
  // The clear button empties the field and loads everything of the filter.
  QAction *clear = p.page->searchField()->findChild<QAction *>("adminDeletedFilesClear");
  QVERIFY(clear->isVisible());
  clear->trigger();
  p.settle();
  QVERIFY(!clear->isVisible());
  QVERIFY(!p.lists().last().query.hasQueryItem("search"));
  // The status is still "all" after clearing, hence 30 files and not the 21 that wait.
  QCOMPARE(p.page->files().size(), 30);
}

void AdminDeletedFilesTest::bulkPanelFollowsTheRoleTheCountAndTheFilter() {
  Fixture f;
  Page p(f);
  AdminDeletedFilesPage *page = p.page;
  QVERIFY(page->bulkPanel()->isVisible());
  // Two different numbers that happen to agree here: this one is the server's count of waiting
  // files, the one on the select button counts the files shown. They part under the "purged"
  // filter below.
  QCOMPARE(page->purgeAllButton()->text(), "Purge all (21)");
  QCOMPARE(page->selectButton()->text(), "Select all shown (21)");
  QCOMPARE(page->deleteSelectedButton()->text(), "Delete selected (0)");
  QVERIFY(!page->deleteSelectedButton()->isEnabled());
  QCOMPARE(page->hint()->text(), "Files remain on the configured storage disk until you permanently delete them here.");

  // One then all shown files: the box goes mixed, then ticked.
  Q_EMIT page->list()->checkToggled("1", true);
  // The signal stands for a click on a card's check box; with 1 of 21 files selected the box is
  // neither empty nor ticked.
  QCOMPARE(page->bulkCheck()->checkState(), Qt::PartiallyChecked);
  page->selectButton()->click();
  QCOMPARE(page->bulkCheck()->checkState(), Qt::Checked);
  QCOMPARE(page->selectButton()->text(), "Clear visible selection");
  QCOMPARE(page->deleteSelectedButton()->text(), "Delete selected (21)");
  // Clicking the fully ticked box drops the selection instead of passing through the mixed state.
  page->bulkCheck()->click();
  QCOMPARE(page->bulkCheck()->checkState(), Qt::Unchecked);
  QVERIFY(page->selection().isEmpty());

  // Nothing shown under "purged", but Purge all still offers every waiting file.
  p.chooseStatus("purged");
  QVERIFY(page->bulkPanel()->isVisible());
  QVERIFY(!page->bulkCheck()->isEnabled());
  QVERIFY(!page->selectButton()->isEnabled());
  QVERIFY(page->purgeAllButton()->isEnabled());
  QCOMPARE(page->purgeAllButton()->text(), "Purge all (21)");
  QCOMPARE(page->list()->cardModel()->cards().first().trailingChip->text, "Purged");
  QVERIFY(page->list()->cardModel()->cards().first().buttons.isEmpty());

  // No count waiting: no panel, even with waiting files listed.
  f.answer("/admin/deleted-files", QJsonObject{{"data", QJsonArray{file(1)}}, {"summary", QJsonObject{}}});
  p.chooseStatus("pending");
  QVERIFY(!page->bulkPanel()->isVisible());
  // The check box on a card does not depend on the count: the file is waiting and the user is
  // still a super administrator, so it stays.
  QCOMPARE(page->list()->cardModel()->cards().first().leading, AdminCard::Leading::Check);

  // Another administrator only looks.
  becomeModerator(f);
  // The page learns of the new user through the event loop, so the role is polled and not read at
  // once.
  QTRY_VERIFY(!page->isSuperAdmin());
  f.server.route("GET", "/api/admin/deleted-files",
                 StandinResponse::json(
                     QJsonObject{{"data", QJsonArray{file(1)}}, {"summary", QJsonObject{{"pending_count", 1}}}}));
  // The answer now reports one waiting file, so a missing panel can only come from the role and
  // not from an empty count as above.
  page->refreshButton()->click();
  p.settle();
  QVERIFY(!page->bulkPanel()->isVisible());
  QCOMPARE(page->hint()->text(),
           "You can inspect retained files. Only a super administrator can permanently delete them.");
  const AdminCard card = page->list()->cardModel()->cards().first();
  QCOMPARE(card.leading, AdminCard::Leading::Icon);
  // The delete button is gone and the preview is what remains.
  QCOMPARE(card.buttons.size(), 1);
  QCOMPARE(card.buttons.first().tooltip, "Preview");
}

void AdminDeletedFilesTest::reloadKeepsOnlyListedWaitingSelections() {
  Fixture f;
  Page p(f);
  // Emits the list's signal with the card keys, which are the file ids as text.
  for (const QString id : {"1", "2", "3"}) Q_EMIT p.page->list()->checkToggled(id, true);
  QCOMPARE(p.page->selection().size(), 3);
  // Of the selected files 1 is still waiting, 2 has been purged meanwhile and 3 is no longer
  // listed; 4 is new and was not selected. That leaves only 1. The count comes as text on purpose.
  f.answer("/admin/deleted-files", QJsonObject{{"data", QJsonArray{file(1), file(2, "2026-12-14T10:00:00Z"), file(4)}},
                                               {"summary", QJsonObject{{"pending_count", "2"}}}});
  p.page->refreshButton()->click();
  p.settle();
  QCOMPARE(p.page->selection(), QSet<qint64>{1});
  QCOMPARE(p.page->deleteSelectedButton()->text(), "Delete selected (1)");
}

void AdminDeletedFilesTest::selectedPurgeAsksWithTheCountAndReloads() {
  Fixture f;
  Page p(f);
  Q_EMIT p.page->list()->checkToggled("1", true);
  // Started without waiting, because the task pauses at its question and it is this test that has
  // to answer it.
  runDetached(p.page->purgeSelected(), "purge");
  ConfirmDialog *ask = p.dialog();
  QCOMPARE(ask->windowTitle(), "Delete 1 selected file?");
  ask->cancelButton()->click();
  // Waits until the cancelled dialog is gone, or the next dialog() could find the old one.
  QTRY_VERIFY(!p.page->findChild<ConfirmDialog *>());

  // Cancelling kept file 1 selected, so ticking 2 makes the next question speak of two files.
  Q_EMIT p.page->list()->checkToggled("2", true);
  f.screenshot(&f.root, "admin_deleted_files_selection");
  runDetached(p.page->purgeSelected(), "purge");
  ask = p.dialog();
  QCOMPARE(ask->windowTitle(), "Delete 2 selected files?");
  // The question's text is the dialog's second label, so this depends on the order in which the
  // dialog creates its labels.
  QCOMPARE(ask->findChildren<QLabel *>().at(1)->text(),
           "2 selected files (273.6 KB) will be permanently removed from the server and cannot be recovered.");
  QCOMPARE(ask->confirmButton()->text(), "Delete selected");
  // Taken just before confirming, so the difference checked later is the one reload after the
  // purge.
  const int listsBefore = int(p.lists().size());
  ask->confirmButton()->click();
  QTRY_COMPARE(f.to("POST", "/admin/deleted-files/purge").size(), 1);
  const QJsonObject body = f.to("POST", "/admin/deleted-files/purge").first().json();
  // The arrays are compared in order while the selection is an unordered set, so the ids have to
  // go out sorted.
  QCOMPARE(body, (QJsonObject{{"scope", "selected"}, {"ids", QJsonArray{1, 2}}}));
  p.settle();
  QCOMPARE(p.message(), "2 files permanently deleted.");
  QCOMPARE(p.lists().size(), listsBefore + 1);
  QVERIFY(p.page->selection().isEmpty());
  QCOMPARE(p.page->purgeAllButton()->text(), "Purge all (19)");
}

void AdminDeletedFilesTest::purgeAllOutcomes() {
  Fixture f;
  Page p(f);
  // One file is ticked to show what becomes of the selection; the purge of everything does not
  // depend on it.
  Q_EMIT p.page->list()->checkToggled("3", true);
  // Refused: the message and the selection stay, and the list shows what the server holds.
  f.server.route("POST", "/api/admin/deleted-files/purge",
                 StandinResponse::json(QJsonObject{{"message", "Storage is read-only."}}, 503));
  runDetached(p.page->purgeAll(), "purge");
  ConfirmDialog *ask = p.dialog();
  QCOMPARE(ask->windowTitle(), "Purge every deleted file?");
  // Compared only up to the bracket, behind which the rest of the text follows. The question
  // speaks of 21 files although one is ticked.
  QVERIFY(ask->findChildren<QLabel *>().at(1)->text().startsWith("All 21 files waiting for cleanup ("));
  QCOMPARE(ask->confirmButton()->text(), "Purge all files");
  const int listsBefore = int(p.lists().size());
  ask->confirmButton()->click();
  QTRY_COMPARE(p.message(), "Storage is read-only.");
  // The message can appear before the reload is over, so the test waits for the change to finish
  // before it counts the requests.
  QTRY_VERIFY(p.page->changes()->isIdle());
  p.settle();
  QCOMPARE(p.lists().size(), listsBefore + 1);
  QCOMPARE(p.page->selection(), QSet<qint64>{3});
  // Purging everything names no ids but carries an explicit confirmation, even though a file was
  // ticked.
  QCOMPARE(f.to("POST", "/admin/deleted-files/purge").first().json(),
           (QJsonObject{{"scope", "all"}, {"confirm_all", true}}));

  // No message: the failures are counted from the answer's text form.
  f.server.route("POST", "/api/admin/deleted-files/purge",
                 StandinResponse::json(QJsonObject{{"data", QJsonObject{{"failed_count", "3"}}}}));
  runDetached(p.page->purgeAll(), "purge");
  p.dialog()->confirmButton()->click();
  QTRY_COMPARE(p.message(), "Cleanup completed with 3 failures.");
  QTRY_VERIFY(p.page->changes()->isIdle());
  p.settle();
  // An accepted request clears the selection even when it reports failures; the refused one above
  // left it alone.
  QVERIFY(p.page->selection().isEmpty());
  // One reload for the refused purge and one for this one.
  QCOMPARE(p.lists().size(), listsBefore + 2);

  // The data is a number and not an object, so there is neither a message nor a count to read and
  // the general text is used.
  f.server.route("POST", "/api/admin/deleted-files/purge", StandinResponse::json(QJsonObject{{"data", 1}}));
  runDetached(p.page->purgeAll(), "purge");
  p.dialog()->confirmButton()->click();
  QTRY_COMPARE(p.message(), "Files permanently deleted.");
}

void AdminDeletedFilesTest::singleDeleteAsksAndReportsTheServer() {
  Fixture f;
  Page p(f);
  runDetached(p.page->purge(p.record(1)), "delete");
  ConfirmDialog *ask = p.dialog();
  QCOMPARE(ask->windowTitle(), "Delete file permanently?");
  QCOMPARE(ask->findChildren<QLabel *>().at(1)->text(),
           "loading_dock_prishtina.png will be removed from the server and cannot be recovered.");
  ask->confirmButton()->click();
  // The message names the file, although the deletion has removed it from the server by then.
  QTRY_COMPARE(p.message(), "loading_dock_prishtina.png was permanently deleted.");
  p.settle();
  QCOMPARE(f.to("DELETE", "/admin/deleted-files/1").size(), 1);
  // 21 waiting files less the one deleted.
  QCOMPARE(p.page->purgeAllButton()->text(), "Purge all (20)");

  const int listsBefore = int(p.lists().size());
  runDetached(p.page->purge(p.record(sample::kStuckDeletedFileId)), "delete");
  p.dialog()->confirmButton()->click();
  QTRY_COMPARE(p.message(), "The storage disk refused to remove this file.");
  QTRY_VERIFY(p.page->changes()->isIdle());
  // A refused deletion reloads the list too, once.
  QCOMPARE(p.lists().size(), listsBefore + 1);
}

void AdminDeletedFilesTest::previewSendsTheTokenOnlyToTheApi() {
  Fixture f;
  // Set before the page is built, so that its first load already gets these two records. The
  // second has id 2 but file 1's address: the preview has to follow the address sent and not build
  // one from the id.
  f.answer("/admin/deleted-files",
           QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"original_name", "no-link.pdf"}},
                                           QJsonObject{{"id", 2},
                                                       {"original_name", "dock.png"},
                                                       {"mime_type", "image/png"},
                                                       {"category", "chat_attachment"},
                                                       {"download_url", "/api/admin/deleted-files/1/download"}}}},
                       {"summary", QJsonObject{{"pending_count", 2}}}});
  Page p(f);
  // No address: nothing opens.
  awaitTask(p.page->preview(p.record(1)));
  QVERIFY(!p.viewer());

  // Not awaited like the call above: this preview opens a viewer, which the test goes on to use.
  runDetached(p.page->preview(p.record(2)), "preview");
  QTRY_VERIFY(p.viewer());
  AppFileViewer *viewer = p.viewer();
  QCOMPARE(viewer->title(), "Deleted file");
  // The first 28 characters are the fixed part, 15 + 5 + 8 for the category, the separator and
  // "Deleted "; the date behind them is left out of the comparison.
  QCOMPARE(viewer->currentItem().subtitle->left(28), "Chat attachment  •  Deleted ");
  QVERIFY(!viewer->currentItem().videoUrl);
  // The picture is fetched after the viewer opens, so its kind is polled.
  QTRY_COMPARE(viewer->pageKind(), "image");
  QCOMPARE(viewer->actionButtons().size(), 1);
  QCOMPARE(viewer->actionButtons().first()->accessibleName(), "Delete permanently");
  // The viewer's action closes it and asks before deleting.
  viewer->actionButtons().first()->click();
  ConfirmDialog *ask = p.dialog();
  QVERIFY(ask);
  QCOMPARE(ask->windowTitle(), "Delete file permanently?");
  ask->cancelButton()->click();
  // The viewer stays closed although the deletion was cancelled.
  QTRY_VERIFY(!p.viewer());

  // Videos stream from the resolved address; the token goes to the API's origin only.
  const auto authorization = [](const HttpHeaders &headers) {
    // Header names are compared without regard to case, and a missing header gives an empty value.
    for (const auto &[name, value] : headers)
      if (name.compare("Authorization", Qt::CaseInsensitive) == 0) return value;
    return QByteArray();
  };
  DeletedFileRecord video = DeletedFileRecord::fromJson(
      parseJsonObject(R"({"id": 5, "mime_type": "VIDEO/MP4", "download_url": "/api/admin/deleted-files/5/download"})"));
  AppFileViewerItem own = deletedFileViewerItem(video, f.api.get());
  // The relative address is resolved against the API's base, and the upper-case type still counts
  // as a video.
  QCOMPARE(own.videoUrl, f.api->resolveUri("/api/admin/deleted-files/5/download").toString());
  QCOMPARE(authorization(own.headers), QByteArray("Bearer ") + sample::kAdminToken);
  // An absolute address on another host is used as it stands.
  video.downloadUrl = "http://cdn.vemtor.test/clip.mp4";
  const AppFileViewerItem elsewhere = deletedFileViewerItem(video, f.api.get());
  QCOMPARE(elsewhere.videoUrl, "http://cdn.vemtor.test/clip.mp4");
  QVERIFY(authorization(elsewhere.headers).isEmpty());
  // Only the token is held back; the other headers still go along.
  QVERIFY(!elsewhere.headers.isEmpty());
}

// Supplies main() with an application object, which widgets need. The moc file is included after
// it because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(AdminDeletedFilesTest)
#include "admin_deleted_files_test.moc"
