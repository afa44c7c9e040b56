// test-label: platform
// Share texts and public links, the share dialog, saving downloads, reading picked files and
// preparing images for upload.
#include "core/errors.h"
#include "core/platform/image_upload_normalizer.h"
#include "core/platform/picked_file_data.h"
#include "core/platform/save_downloaded_file.h"
#include "core/platform/vemtor_share_service.h"
#include "platform/file_panels.h"
#include "shared/share_dialog.h"
#include "support/test_support.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the share service, the download saver, the picked-file reader, the upload normalizer and
// the share dialog against two fakes that record what they are asked. initTestCase installs both
// fakes by address for the whole run, and init empties them before each test function and each
// data row. A test sets panels_.savePath to decide how the save panel answers, runs the coroutine
// through awaitTask or clicks a dialog button, then checks the recorded requests, the clipboard or
// the file on disk. The name and image tests are tables: the _data function supplies rows of input
// and expected output.
class RecordingSheet : public ShareSheet {
 public:
  // Finishes at once with Shared, so awaiting code never waits for a user, and the request stays
  // in shared for the test to compare.
  QCoro::Task<ShareResult> share(ShareRequest request) override {
    shared.append(request);
    co_return ShareResult::Shared;
  }
  QList<ShareRequest> shared;
};

// Creates the parent folders too, so a path deep inside a package needs no setup. A failing
// QVERIFY leaves only this helper: the calling test is marked as failed but runs on. The file is
// closed, and so flushed, on return.
void writeFile(const QString &path, qsizetype size) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(size, 'x'));
}

}  // namespace

class PlatformServicesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    // The expected links below are spelled out in full and depend on this base address.
    VemtorShareService::setWebBaseUrl(QUrl(QStringLiteral("https://vemtor.app")));
    VemtorShareService::setSheet(&sheet_);
    FilePanels::setInstance(&panels_);
  }
  void init() {
    sheet_.shared.clear();
    panels_.asked.clear();
    // Without a savePath a save reports false, which the first step of
    // savingWritesWhereTheUserChose relies on. A path left over from another test would turn that
    // into a real write.
    panels_.savePath.reset();
  }

  void publicLinksPointAtTheWebApp() {
    // The path is kept as given and the utm_source query is added after it, so every expected link
    // in these tests ends in it.
    const QUrl link = VemtorShareService::publicLink(QStringLiteral("/exchange/loads/42"));
    QCOMPARE(link.toString(), QStringLiteral("https://vemtor.app/exchange/loads/42?utm_source=share"));
  }

  void sharesPostsAndMessagesWithTheirTexts() {
    FreightLoad load;
    load.id = 42;
    load.referenceNumber = QStringLiteral("VT-42");
    load.originCity = QStringLiteral("Prishtinë");
    load.originCountry = QStringLiteral("XK");
    load.destinationCity = QStringLiteral("München");
    load.destinationCountry = QStringLiteral("DE");
    awaitTask(VemtorShareService::shareLoad(load));
    // The text has three lines: route, reference and link, the link being built from the id, not
    // the reference. value(0) gives a default request when nothing was shared, so that case fails
    // as a comparison instead of an out-of-range access.
    QCOMPARE(sheet_.shared.value(0),
             (ShareRequest{.text = "Prishtinë, XK to München, DE\nLoad VT-42\nOpen it on Vemtor: "
                                   "https://vemtor.app/exchange/loads/42?utm_source=share",
                           .subject = "Vemtor load VT-42",
                           .title = "Prishtinë, XK to München, DE",
                           .file = std::nullopt}));

    VehiclePost vehicle;
    vehicle.id = 9;
    vehicle.truckType = QStringLiteral("Reefer");
    vehicle.currentCity = QStringLiteral("Skopje");
    // A destination of blanks counts as none, so the title names just the current city. The padded
    // " Germany " below is trimmed before it goes into the text.
    vehicle.destinationPreference = QStringLiteral("   ");
    QCOMPARE(VemtorShareService::vehicleShare(vehicle).title, QStringLiteral("Reefer in Skopje"));
    vehicle.destinationPreference = QStringLiteral(" Germany ");
    const ShareRequest withDestination = VemtorShareService::vehicleShare(vehicle);
    QCOMPARE(withDestination.text, QStringLiteral("Reefer: Skopje to Germany\nAvailable vehicle on Vemtor\nOpen it: "
                                                  "https://vemtor.app/exchange/vehicles/9?utm_source=share"));
    QCOMPARE(withDestination.subject, QStringLiteral("Vemtor vehicle availability"));

    // The message is filled from the weakest source of text to the strongest: the type is used
    // when there is nothing else, an attachment name beats the type, and a body beats both and is
    // trimmed.
    ChatMessage message;
    message.sender.name = QStringLiteral("Elira");
    message.messageType = QStringLiteral("image");
    QCOMPARE(VemtorShareService::messageShare(message).text, QStringLiteral("image"));
    message.attachmentName = QStringLiteral("cmr.pdf");
    QCOMPARE(VemtorShareService::messageShare(message).text, QStringLiteral("cmr.pdf"));
    message.body = QStringLiteral("  Loading at 8  ");
    const ShareRequest text = VemtorShareService::messageShare(message);
    QCOMPARE(text.text, QStringLiteral("Loading at 8"));
    QCOMPARE(text.subject, QStringLiteral("Vemtor message from Elira"));
    QCOMPARE(text.title, QStringLiteral("Vemtor message"));
    // An empty attachment name leaves nothing to share.
    message.body.reset();
    // messageType is still "image" here, so the error also shows that a name which is set but
    // empty does not fall back to the type.
    message.attachmentName = QString();
    QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(VemtorShareService::shareMessage(message)));
  }

  void safeDownloadNames_data() {
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "invoice.pdf"
                           << "invoice.pdf";
    QTest::newRow("slash colon question mark") << "a/b:c?d.pdf"
                                               << "a_b_c_d.pdf";
    // Nine forbidden characters in a row give a single underscore, whereas the separate ones in
    // the row above give one each.
    QTest::newRow("run becomes one") << "a\\/:*?\"<>|b"
                                     << "a_b";
    QTest::newRow("blanks") << "   "
                            << "download";
    // Leading dots are dropped, so a saved file does not end up hidden.
    QTest::newRow("hidden file") << ".bashrc"
                                 << "bashrc";
    // The leading dots go and each slash becomes an underscore. Dots further inside stay, harmless
    // once no separator is left.
    QTest::newRow("parent folder") << "../../etc/passwd"
                                   << "_.._etc_passwd";
    // Nothing remains once the dots are gone, so the same fallback applies as for blanks.
    QTest::newRow("only dots") << "..."
                               << "download";
    // Too long for the disk: the start and the extension within 200 bytes, no character cut.
    QTest::newRow("long name") << QString(300, u'a') + ".pdf" << QString(196, u'a') + ".pdf";
    // The limit counts UTF-8 bytes, not characters: 98 letters of 2 bytes make 196, and ".pdf"
    // brings that to 200.
    QTest::newRow("long name in two-byte letters") << QString(300, u'ë') + ".pdf" << QString(98, u'ë') + ".pdf";
    // The leading "a" shifts the 4-byte emoji off the limit: 1 + 48 * 4 + 4 = 197 bytes, and a
    // 49th would make 201. The name therefore stays 3 bytes short instead of ending in half a
    // character.
    QTest::newRow("long name with emoji") << QStringLiteral("a") + QString::fromUtf8("🚚").repeated(100) + ".pdf"
                                          << QStringLiteral("a") + QString::fromUtf8("🚚").repeated(48) + ".pdf";
    // With no extension to keep, the start of the name gets all 200 bytes.
    QTest::newRow("long name without extension") << QString(250, u'b') << QString(200, u'b');
  }
  void safeDownloadNames() {
    QFETCH(QString, suggested);
    QFETCH(QString, safe);
    QCOMPARE(safeDownloadName(suggested), safe);
  }

  void savingWritesWhereTheUserChose() {
    QTemporaryDir dir;
    // init left savePath empty, so nothing is written and the result is false. The panel was still
    // asked, with the name already made safe.
    QVERIFY(!awaitTask(saveDownloadedFile("bytes", "a/b.pdf")));
    QCOMPARE(panels_.asked.value(0), (std::pair<QString, QString>("Save file", "a_b.pdf")));
    panels_.savePath = dir.filePath(QStringLiteral("saved.pdf"));
    QVERIFY(awaitTask(saveDownloadedFile("%PDF-1.7", "cmr.pdf")));
    QFile saved(*panels_.savePath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("%PDF-1.7"));
    // The parent folder does not exist and saving does not create it. A failed write is an
    // AppError, unlike the plain false of a save without a path.
    panels_.savePath = dir.filePath(QStringLiteral("missing/folder/x.pdf"));
    QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(saveDownloadedFile("x", "x.pdf")));
  }

  void readsPickedFilesAndPhotoPackages() {
    QTemporaryDir dir;
    writeFile(dir.filePath("doc.pdf"), 10);
    QCOMPARE(PickedFileData::read(PickedFile{"doc.pdf", dir.filePath("doc.pdf"), {}}).bytes.size(), 10);

    // A photo package gives its largest image under that image's own name.
    const QString package = dir.filePath("IMG_0001.PVT");
    writeFile(package + "/Resources/Thumb.jpg", 300);
    writeFile(package + "/Resources/IMG_0001%20A.HEIC", 2000);
    // The largest file in the package is no image. Picking by size alone would return these 5000
    // bytes instead of the 2000 of the HEIC, whose %20 is decoded to a blank in the resulting
    // name.
    writeFile(package + "/Info.plist", 5000);
    const PickedFileData photo = PickedFileData::read(PickedFile{"IMG_0001.PVT", package, {}});
    QCOMPARE(photo.filename, QStringLiteral("IMG_0001 A.HEIC"));
    QCOMPARE(photo.bytes.size(), 2000);

    QDir().mkpath(dir.filePath("folder"));
    // Written as try and catch because the message is checked too, not just the exception's type.
    // QFAIL ends the test if nothing is thrown.
    try {
      PickedFileData::read(PickedFile{"folder", dir.filePath("folder"), {}});
      QFAIL("a plain folder was read");
    } catch (const FileSystemError &error) {
      QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("The selected item is a directory, not a file."));
    }
    // A package that holds only an empty subfolder has no image to give, so reading it must fail
    // rather than return empty bytes.
    QDir().mkpath(dir.filePath("empty.pvt/x"));
    QVERIFY_THROWS_EXCEPTION(FileSystemError,
                             PickedFileData::read(PickedFile{"empty.pvt", dir.filePath("empty.pvt"), {}}));

    // Without a path the content is read as a stream.
    const PickedFile streamed{"portal.png", QString(), [] {
                                auto buffer = std::make_unique<QBuffer>();
                                // The buffer is handed over unopened, so opening the device is the
                                // reader's job.
                                buffer->setData("PNGDATA");
                                return std::unique_ptr<QIODevice>(std::move(buffer));
                              }};
    QCOMPARE(PickedFileData::read(streamed).bytes, QByteArray("PNGDATA"));
  }

  void imageUploadsKeepNameAndBytes_data() {
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("jpeg in capitals") << "PHOTO.JPEG"
                                      << "image/jpeg";
    QTest::newRow("jpg") << "a.jpg"
                         << "image/jpeg";
    QTest::newRow("png") << "a.png"
                         << "image/png";
    QTest::newRow("webp") << "a.webp"
                          << "image/webp";
    QTest::newRow("gif") << "a.gif"
                         << "image/gif";
    QTest::newRow("bmp") << "a.bmp"
                         << "image/bmp";
    QTest::newRow("heic") << "IMG_1.HEIC"
                          << "image/heic";
    QTest::newRow("heif") << "a.heif"
                          << "image/heif";
    // An extension outside the image types is not refused: it gets the general binary type.
    QTest::newRow("video") << "clip.mov"
                           << "application/octet-stream";
    // The trailing blank belongs to the extension, so "png " matches nothing. jpegFilename, in
    // contrast, trims its input.
    QTest::newRow("name not trimmed") << "a.png "
                                      << "application/octet-stream";
  }
  void imageUploadsKeepNameAndBytes() {
    QFETCH(QString, filename);
    QFETCH(QString, mimeType);
    // Name and bytes must come back unchanged; the type is derived from the extension whatever its
    // case.
    QCOMPARE(ImageUploadNormalizer::normalize("bytes", filename), (NormalizedImageUpload{filename, "bytes", mimeType}));
    // A type given by the caller wins over the extension, in the rows with an unknown extension as
    // well.
    QCOMPARE(ImageUploadNormalizer::normalize("bytes", filename, QStringLiteral("image/x-own")).mimeType,
             QStringLiteral("image/x-own"));
  }

  void jpegFilenames_data() {
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("jpeg");
    QTest::newRow("blanks") << "   "
                            << "photo.jpg";
    QTest::newRow("last extension replaced") << "logo.final.png"
                                             << "logo.final.jpg";
    // A dot at the very start does not begin an extension, so ".jpg" is appended instead of
    // replacing the whole name.
    QTest::newRow("only a leading dot") << ".profile"
                                        << ".profile.jpg";
    QTest::newRow("no dot") << "cover"
                            << "cover.jpg";
    QTest::newRow("trimmed") << "  a.heic "
                             << "a.jpg";
  }
  void jpegFilenames() {
    QFETCH(QString, filename);
    QFETCH(QString, jpeg);
    QCOMPARE(ImageUploadNormalizer::jpegFilename(filename), jpeg);
  }

  void shareDialogCopiesTheTextOrItsLink() {
    FreightLoad load;
    load.id = 42;
    load.referenceNumber = QStringLiteral("VT-2026-0501");
    load.originCity = QStringLiteral("Prishtinë");
    load.originCountry = QStringLiteral("XK");
    load.destinationCity = QStringLiteral("München");
    load.destinationCountry = QStringLiteral("DE");
    ShareDialog dialog(VemtorShareService::loadShare(load));
    dialog.resize(520, 260);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The picture is left in the temp folder for looking at; no check depends on it.
    dialog.grab().save(QDir::temp().filePath(QStringLiteral("vemtor-share-dialog.png")));
    QPushButton *copyLink = nullptr;
    // Buttons are found by accessible name, so renaming one breaks this test. The QVERIFY after
    // the loop stops a null pointer from being clicked.
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
      if (button->accessibleName() == QStringLiteral("Copy link")) copyLink = button;
    QVERIFY(copyLink);
    copyLink->click();
    // Only the address reaches the clipboard, not the lines of text around it.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("https://vemtor.app/exchange/loads/42?utm_source=share"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void shareDialogSavesASharedFileUnderASafeName() {
    QTemporaryDir dir;
    panels_.savePath = dir.filePath(QStringLiteral("out.pdf"));
    // The text is empty and the file name tries to climb a folder. Dropping the leading dots and
    // replacing the slash gives the "_cmr.pdf" expected below.
    ShareDialog dialog(ShareRequest{.text = QString(),
                                    .subject = "Vemtor attachment from Elira",
                                    .title = "../cmr.pdf",
                                    .file = ShareFile{"%PDF", "../cmr.pdf", "application/pdf"}});
    dialog.show();
    dialog.grab().save(QDir::temp().filePath(QStringLiteral("vemtor-share-file.png")));
    QPushButton *save = nullptr;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
      if (button->accessibleName() == QStringLiteral("Save file…")) save = button;
    QVERIFY(save);
    save->click();
    // Saving may finish after click() has returned, so the result is polled; the recorded name and
    // the file are checked only after that.
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(panels_.asked.value(0).second, QStringLiteral("_cmr.pdf"));
    QVERIFY(QFile::exists(*panels_.savePath));
  }

 private:
  // Both fakes are installed by address, so they must live as long as the run; as locals of one
  // test they would leave dangling pointers for the next.
  RecordingSheet sheet_;
  FakeFilePanels panels_;
};

QTEST_MAIN(PlatformServicesTest)
#include "platform_services_test.moc"
