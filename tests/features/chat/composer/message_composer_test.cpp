// test-label: composer
// The composer against the stand-in's sample account: Enter-to-send, the typing signal, the
// draft sync, sending text, attachments (caption, parallel uploads, the video limit, media
// types, a failed draft deletion), the location dialog, and a look at it with a reply and the
// emoji panel open.
#include "features/chat/composer/message_composer.h"
#include "backend/sample_chats.h"
#include "backend/sample_composer.h"
#include "backend/sample_posting.h"
#include "features/chat/composer/composer_reply_bar.h"
#include "features/chat/composer/location_share_dialog.h"
#include "features/chat/screen/chat_screen.h"
#include "l10n/app_localizations_scope.h"
#include "platform/file_panels.h"
#include "shared/city_autocomplete.h"
#include "shared/composer_emoji_picker.h"
#include "shared/message_bar.h"
#include "shared/press_burst.h"
#include "support/chat_fixture.h"
#include "support/press_kinds.h"
#include "theme/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr auto kTypingStop = 300ms;
// Shorter than the typing stop, so a wait past kTypingStop also covers a draft save that was due:
// 300 + 150 ms outlasts both timers.
constexpr auto kDraftSync = 150ms;

struct ComposerFixture {
  // The order matters: the timings are set before the composer exists, and the chats are refreshed
  // to the end before room(41) is dereferenced. The application state and the file panels are in
  // place before the composer is built.
  ComposerFixture() {
    MessageComposer::timings() = {.typingStop = kTypingStop, .draftSync = kDraftSync};
    sample::composerBehaviour() = {};
    installSampleChats(chats.server, true);
    awaitTask(chats.state->chats().refreshChats());
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    FilePanels::setInstance(&panels);
    root.resize(900, 640);
    auto *column = new QVBoxLayout(&root);
    column->addStretch(1);
    composer = new MessageComposer([this] { ++cancels; }, [this] { sent(); });
    column->addWidget(composer);
    composer->retranslate();
    root.show();
    if (!QTest::qWaitForWindowExposed(&root)) qWarning("The window did not show");
    composer->setChat(*chats.room(41));
    composer->field()->setFocus();
    // Loading the chats and opening one cause requests of their own. Dropping them here lets a
    // test expect exactly one send or one draft save.
    chats.server.clearLog();
  }
  ~ComposerFixture() {
    // The panels member is declared after the root window and so dies before it. Clearing the
    // global pointer first keeps the widgets from reaching a destroyed object while they are torn
    // down.
    FilePanels::setInstance(nullptr);
    MessageComposer::timings() = {};
    sample::composerBehaviour() = {};
  }

  // Gives the flags of the typing requests in the order they arrived. {true, false} therefore
  // means one start and one stop, and a repeated start would show up as a second true.
  QList<bool> typing(qint64 chatId) const {
    QList<bool> seen;
    for (const StandinRequest &r : chats.to("POST", QStringLiteral("/chats/%1/typing").arg(chatId)))
      seen.append(r.json().value("typing").toBool());
    return seen;
  }
  QList<StandinRequest> sends(qint64 chatId = 41) const {
    return chats.to("POST", QStringLiteral("/chats/%1/messages").arg(chatId));
  }
  int draftDeletes(qint64 chatId = 41) const {
    // The list size is a qsizetype. The cast lets QCOMPARE take it next to a plain int, since both
    // sides must have the same type.
    return int(chats.to("DELETE", QStringLiteral("/chats/%1/draft").arg(chatId)).size());
  }
  // Messages the server has not confirmed carry negative ids, so the sign picks them out. A
  // refused message keeps its negative id and is still counted here. The room must be loaded, as
  // the result of room(41) is dereferenced unchecked.
  QList<ChatMessage> pending() const {
    QList<ChatMessage> out;
    for (const ChatMessage &m : chats.room(41)->messages)
      if (m.id < 0) out.append(m);
    return out;
  }
  // A file of `bytes` on disk; `reported` is the size the open panel gives for it.
  PickedFile file(const QString &name, const QByteArray &bytes, qint64 reported = -1) {
    // The file lies in the fixture's temporary directory and disappears with it. Opening for
    // writing truncates, so a second file of the same name replaces the first.
    QFile out(dir.filePath(name));
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    out.close();
    // A negative size means the true one, while 0 is passed on as a real value. This lets a test
    // claim 104,857,601 bytes for a file that holds ten.
    return PickedFile{name, out.fileName(), {}, reported < 0 ? bytes.size() : reported};
  }
  static QByteArray png(QColor color) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  // Uploads arrive as multipart and plain texts as JSON, so the parts are searched first and the
  // JSON is the fallback. A missing body and an empty one both give an empty string.
  static QString bodyOf(const StandinRequest &request) {
    for (const StandinPart &part : request.parts)
      if (part.name == QLatin1String("body")) return QString::fromUtf8(part.bytes);
    return request.json().value("body").toString();
  }
  // Starts the attachment flow and returns without waiting for it, so a test can look at the
  // composer in the middle of an upload. The outcome is shared between the running task and the
  // list, and its done flag tells when the flow has ended. Files for the panel must be set before
  // this call.
  void pick(const QString &value) {
    auto outcome = std::make_shared<test_detail::Outcome>();
    test_detail::driveVoid(composer->pickAttachment(value), outcome);
    picks.append(outcome);
  }
  void sent() {
    ++sentCount;
    // The pending message does not exist yet when the host hears of the send.
    pendingWhenSent = pending().size();
  }
  // Without a bar the text is empty, so comparing with an empty string checks that no message is
  // shown.
  QString messageBarText() {
    MessageBar *bar = MessageBar::current(composer);
    return bar ? bar->text() : QString();
  }

  // Declared before the root window and so destroyed after it: the widgets go while the chat state
  // they were given still exists.
  ChatFixture chats;
  QTemporaryDir dir;
  QWidget root;
  FakeFilePanels panels;
  MessageComposer *composer = nullptr;
  int cancels = 0;
  int sentCount = 0;
  // -1 stands for a send the host never heard of, which keeps it apart from 0, heard of with
  // nothing pending.
  qsizetype pendingWhenSent = -1;
  QList<std::shared_ptr<test_detail::Outcome>> picks;
};

}  // namespace

// Lets the enum travel through a QVariant as a column of a data table. The macro has to stand
// outside the anonymous namespace and before the class that fetches the value.
Q_DECLARE_METATYPE(press_kinds::Repeats)

class MessageComposerTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The rule of bursts watches every press from the start, as the program's root makes it.
  void initTestCase() { press_burst::watch(); }

  void enterToSend_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("enterIsSend");
    QTest::addColumn<QString>("sentText");  // empty: nothing sent
    QTest::addColumn<QString>("fieldAfter");
    // The typed text has a blank at each end and the sent body has none, so this row also covers
    // the trimming.
    QTest::newRow("Return sends") << " Load ready " << int(Qt::Key_Return) << 0 << true << "Load ready"
                                  << "";
    QTest::newRow("Shift+Return breaks the line")
        << "Load" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true << ""
        << "Load\n";
    QTest::newRow("Control+Return sends") << "Load" << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << "Load"
                                          << "";
    QTest::newRow("blanks only: nothing sent, nothing inserted") << "   " << int(Qt::Key_Return) << 0 << true << ""
                                                                 << "   ";
    // Qt reports the keypad's key as Key_Enter, not Key_Return. It puts a line break into the
    // field even though the preference for sending is on.
    QTest::newRow("keypad Enter never sends") << "Load" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << ""
                                              << "Load\n";
    QTest::newRow("preference off: Return breaks the line") << "Load" << int(Qt::Key_Return) << 0 << false << ""
                                                            << "Load\n";
  }
  void enterToSend() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, enterIsSend);
    QFETCH(QString, sentText);
    QFETCH(QString, fieldAfter);
    ComposerFixture f;
    // The composer already exists at this point, so the row also shows that it heeds a preference
    // changed later. copyWith replaces the one named value and leaves the others as they were.
    if (!enterIsSend)
      awaitTask(f.chats.state->preferences().updatePreferences(
          f.chats.state->preferences().current().copyWith({.enterIsSend = false})));
    QTest::keyClicks(f.composer->field(), typed);
    QTest::keyClick(f.composer->field(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.composer->field()->toPlainText(), fieldAfter);
    if (sentText.isEmpty()) {
      // That nothing was sent cannot be polled for, so a fixed wait gives a wrong send the time to
      // reach the log.
      QTest::qWait(100);
      QVERIFY(f.sends().isEmpty());
      QCOMPARE(f.sentCount, 0);
    } else {
      QTRY_COMPARE(f.sends().size(), 1);
      QCOMPARE(ComposerFixture::bodyOf(f.sends().first()), sentText);
      QCOMPARE(f.sentCount, 1);
    }
  }

  // Return held in the field sends once: its repeats, however late and however told, put no
  // line breaks into the emptied field and send nothing more.
  void heldReturnSendsOnceAndLeavesTheFieldEmpty_data() {
    QTest::addColumn<press_kinds::Repeats>("repeats");
    QTest::newRow("repeats flagged") << press_kinds::Repeats::Flagged;
    QTest::newRow("first repeat unflagged") << press_kinds::Repeats::FirstUnflagged;
    QTest::newRow("no repeat flagged") << press_kinds::Repeats::Unflagged;
  }
  void heldReturnSendsOnceAndLeavesTheFieldEmpty() {
    QFETCH(press_kinds::Repeats, repeats);
    ComposerFixture f;
    QTest::keyClicks(f.composer->field(), QStringLiteral("Load ready"));
    // Held until the message is in, as a user holds it for two seconds.
    press_kinds::hold(f.composer->field(), Qt::Key_Return, repeats, [&f] { return !f.sends().isEmpty(); });
    QTRY_COMPARE(f.sends().size(), 1);
    QCOMPARE(ComposerFixture::bodyOf(f.sends().first()), QStringLiteral("Load ready"));
    QCOMPARE(f.composer->field()->toPlainText(), QString());
    // A Return of its own, later, sends what was typed since.
    QTest::keyClicks(f.composer->field(), QStringLiteral("ok"));
    QTest::keyClick(f.composer->field(), Qt::Key_Return);
    QTRY_COMPARE(f.sends().size(), 2);
    QCOMPARE(f.composer->field()->toPlainText(), QString());
  }

  void typingSignalsOnceAndStopsAfterIdleOrWhenBlank() {
    ComposerFixture f;
    QTest::keyClick(f.composer->field(), Qt::Key_A);
    QTest::keyClick(f.composer->field(), Qt::Key_B);
    // Two keys give a single start: the second falls within the activity the first one began. The
    // next check then waits for the idle time of 300 ms to bring the stop.
    QTRY_COMPARE(f.typing(41), (QList<bool>{true}));
    QTRY_COMPARE(f.typing(41), (QList<bool>{true, false}));

    // Deleting the last character ends the signal at once, without waiting for the idle time.
    f.chats.server.clearLog();
    f.composer->field()->clear();
    QTest::keyClick(f.composer->field(), Qt::Key_C);
    QTRY_COMPARE(f.typing(41), (QList<bool>{true}));
    QTest::keyClick(f.composer->field(), Qt::Key_Backspace);
    QTRY_COMPARE(f.typing(41), (QList<bool>{true, false}));
    // The wait outlasts the idle time. If the stop caused by Backspace left the timer running, a
    // second false would be logged here.
    QTest::qWait(int(kTypingStop.count()) + 100);
    QCOMPARE(f.typing(41), (QList<bool>{true, false}));

    // A caret move in a non-empty field after the stop is activity again.
    QTest::keyClicks(f.composer->field(), QStringLiteral("xy"));
    // Four entries mean that the new start and its idle stop are both in. Only from that stopped
    // state can the caret move below show up as a fifth entry.
    QTRY_COMPARE(f.typing(41).size(), 4);
    QTest::keyClick(f.composer->field(), Qt::Key_Left);
    QTRY_COMPARE(f.typing(41), (QList<bool>{true, false, true, false, true}));
  }

  void switchingConversationsEndsTypingThereAndLoadsTheDraft() {
    ComposerFixture f;
    QTest::keyClicks(f.composer->field(), QStringLiteral("Half a truck"));
    // The start has to be logged before the switch, or there would be no running signal for the
    // switch to end.
    QTRY_COMPARE(f.typing(41), (QList<bool>{true}));
    // A newer copy of the same conversation changes nothing.
    f.composer->setChat(*f.chats.room(41));
    QCOMPARE(f.composer->field()->toPlainText(), QStringLiteral("Half a truck"));
    // Chat 45 has a draft in the sample data. The field shows it as soon as setChat returns, hence
    // the plain comparison on the next line.
    f.composer->setChat(*f.chats.room(45));
    QCOMPARE(f.composer->field()->toPlainText(), QStringLiteral("I can offer 1,850 EUR for the run"));
    QTRY_COMPARE(f.typing(41), (QList<bool>{true, false}));
    // The refill is no typing and no draft change there; what was typed here went with the switch.
    QTest::qWait(int(kTypingStop.count()) + 150);
    QCOMPARE(f.typing(41), (QList<bool>{true, false}));
    QVERIFY(f.typing(45).isEmpty());
    // One save with the full text: neither the repeated setChat nor the refill may add another,
    // and the text must not land under chat 45.
    QCOMPARE(f.chats.to("PUT", "/chats/41/draft").size(), 1);
    QCOMPARE(f.chats.to("PUT", "/chats/41/draft").first().json().value("body").toString(),
             QStringLiteral("Half a truck"));
    QVERIFY(f.chats.to("PUT", "/chats/45/draft").isEmpty());
    QCOMPARE(f.draftDeletes(41) + f.draftDeletes(45), 0);
  }

  void draftSyncSavesTheTypedTextWithTheReplyAndDeletesWhenEmpty() {
    ComposerFixture f;
    // Taken as a copy, so the id to compare with stays valid whatever happens to the room's
    // message list.
    const ChatMessage target = f.chats.room(41)->messages.last();
    f.composer->setReplyTarget(target);
    QTest::keyClicks(f.composer->field(), QStringLiteral("  at 8 o'clock "));
    // A third of the delay is 50 of 150 ms. An empty log at this point shows that the save waits
    // for a pause and does not follow each key.
    QTest::qWait(int(kDraftSync.count()) / 3);
    QVERIFY(f.chats.to("PUT", "/chats/41/draft").isEmpty());
    QTRY_COMPARE(f.chats.to("PUT", "/chats/41/draft").size(), 1);
    const QJsonObject saved = f.chats.to("PUT", "/chats/41/draft").first().json();
    // The draft keeps the blanks at both ends, unlike a sent message, so that the user finds the
    // text just as it was left.
    QCOMPARE(saved.value("body").toString(), QStringLiteral("  at 8 o'clock "));
    QCOMPARE(saved.value("reply_to_message_id").toInteger(), target.id);

    // Emptying the field through the keyboard must lead to a deletion. The save count staying at 1
    // shows that no empty draft was written instead.
    f.composer->field()->selectAll();
    QTest::keyClick(f.composer->field(), Qt::Key_Delete);
    QTRY_COMPARE(f.draftDeletes(), 1);
    QCOMPARE(f.chats.to("PUT", "/chats/41/draft").size(), 1);
  }

  void sendingClearsDeletesTheDraftTwiceAndKeepsTheFocus() {
    ComposerFixture f;
    const ChatMessage target = f.chats.room(41)->messages.last();
    f.composer->setReplyTarget(target);
    QTest::keyClicks(f.composer->field(), QStringLiteral("See you in Durres"));
    QVERIFY(f.composer->field()->hasFocus());
    // A simulated mouse press can move the focus according to the button's focus policy, which a
    // call to click() would not do. That makes the focus check below meaningful.
    QTest::mouseClick(f.composer->sendButton(), Qt::LeftButton);
    QCOMPARE(f.composer->field()->toPlainText(), QString());
    QCOMPARE(f.sentCount, 1);
    QCOMPARE(f.pendingWhenSent, 0);
    QVERIFY(f.composer->field()->hasFocus());
    QTRY_COMPARE(f.sends().size(), 1);
    QCOMPARE(f.sends().first().json().value("reply_to_message_id").toInteger(), target.id);
    // The first deletion belongs to the send itself. The second comes from the draft timer, which
    // the clearing of the field started, and the wait after it rules out a third.
    QTRY_COMPARE(f.draftDeletes(), 1);
    // The clearing scheduled one more deletion.
    QTRY_COMPARE(f.draftDeletes(), 2);
    QTest::qWait(int(kDraftSync.count()) + 100);
    QCOMPARE(f.draftDeletes(), 2);
    QCOMPARE(f.typing(41), (QList<bool>{true, false}));
    QVERIFY(QApplication::focusWidget() == f.composer->field());
  }

  void aRefusedTextShowsTheServersMessage() {
    ComposerFixture f;
    QTest::keyClicks(f.composer->field(), QStringLiteral("this will fail"));
    QTest::keyClick(f.composer->field(), Qt::Key_Return);
    QTRY_COMPARE(f.messageBarText(), QStringLiteral("The message could not be delivered."));
    // The refused message stays in the room, marked as failed, and does not vanish.
    QCOMPARE(f.pending().size(), 1);
    QCOMPARE(f.pending().first().status, QStringLiteral("failed"));
  }

  // The composer sits at the bottom of the window: its attach menu opens upwards.
  void theAttachMenuOpensAboveTheButton() {
    ComposerFixture f;
    // A small window high on the screen: there is room below the button as well.
    f.root.resize(600, 260);
    f.root.move(0, 0);
    f.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.root));
    // The click returns while the menu is still open, so the test can go on to measure it. A menu
    // run in its own blocking loop would hold the test here.
    f.composer->attachButton()->click();
    QMenu *menu = f.composer->attachMenu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 5);
    const QPoint buttonTop = f.composer->attachButton()->mapToGlobal(QPoint(0, 0));
    // QRect::bottom() is the last row inside the menu. A menu with top 40 and height 100 ends at
    // 139, so it may touch a button that starts at 140 but not overlap it.
    QVERIFY2(
        menu->geometry().bottom() < buttonTop.y(),
        qPrintable(QStringLiteral("menu bottom %1, button top %2").arg(menu->geometry().bottom()).arg(buttonTop.y())));
    menu->close();
  }

  void threeImagesUploadTogetherWithTheCaptionOnTheFirst() {
    ComposerFixture f;
    // Holds back the answers for 400 ms, so that the uploads are still under way while the locked
    // buttons and the pending messages are checked.
    sample::composerBehaviour().answerDelayMs = 400;
    f.panels.picked = {f.file("a.png", ComposerFixture::png(Qt::red)), f.file("b.png", ComposerFixture::png(Qt::green)),
                       f.file("c.png", ComposerFixture::png(Qt::blue))};
    QTest::keyClicks(f.composer->field(), QStringLiteral("Loading photos"));
    f.pick("image");
    // Not polled: the field is cleared and the buttons are locked before pick() returns, which
    // leaves no gap for a second send.
    QCOMPARE(f.composer->field()->toPlainText(), QString());
    QVERIFY(f.composer->isSending());
    QVERIFY(!f.composer->sendButton()->isEnabled());
    QVERIFY(!f.composer->attachButton()->isEnabled());
    // All three are on their way at once, each a pending message of its own.
    QTRY_COMPARE(f.sends().size(), 3);
    QCOMPARE(f.pending().size(), 3);
    QVERIFY(f.composer->isSending());
    QCOMPARE(f.sentCount, 0);
    QTRY_VERIFY(f.picks.first()->done);
    QVERIFY(!f.picks.first()->error);
    // The host hears of the whole batch once, after the uploads, and not once per file. The count
    // was still 0 while they ran.
    QCOMPARE(f.sentCount, 1);
    QVERIFY(!f.composer->isSending());
    QVERIFY(f.composer->sendButton()->isEnabled());
    QStringList bodies, names;
    for (const StandinRequest &r : f.sends()) {
      bodies.append(ComposerFixture::bodyOf(r));
      for (const StandinPart &part : r.parts)
        if (part.name == QLatin1String("attachment")) names.append(part.filename);
    }
    // Parallel uploads may arrive in any order. The names are therefore sorted, and the captions
    // are counted without being tied to a file.
    names.sort();
    QCOMPARE(names, (QStringList{"a.png", "b.png", "c.png"}));
    QCOMPARE(bodies.count(QStringLiteral("Loading photos")), 1);
    QCOMPARE(bodies.count(QString()), 2);
    // The draft went before the first file did.
    const QList<StandinRequest> &log = f.chats.server.requests();
    // Gives the position of the first matching request in the log, or -1 if there is none. Both
    // returns must have the type qsizetype, because a lambda deduces a single return type.
    const auto first = [&](const QByteArray &method, const QString &path) {
      for (qsizetype i = 0; i < log.size(); ++i)
        if (log[i].method == method && log[i].path == path) return i;
      return qsizetype(-1);
    };
    // Checked on its own, since a missing deletion gives -1, which would pass the comparison on
    // the next line.
    QVERIFY(first("DELETE", "/api/chats/41/draft") >= 0);
    QVERIFY(first("DELETE", "/api/chats/41/draft") < first("POST", "/api/chats/41/messages"));
    QCOMPARE(f.composer->field()->toPlainText(), QString());
  }

  void attachmentChecks_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("reported");
    QTest::addColumn<QString>("mediaType");  // empty: refused
    QTest::addColumn<QString>("failure");
    // The limit is 100 × 1024 × 1024 = 104,857,600 bytes. This row lies one byte above it and the
    // next exactly on it. The file itself holds ten bytes, so the refusal rests on the size the
    // panel reported.
    QTest::newRow("video over 100 MiB refused") << "video"
                                                << "clip.mp4" << qint64(104'857'601) << ""
                                                << "Videos may not be larger than 100 MB.";
    QTest::newRow("video of exactly 100 MiB") << "video"
                                              << "clip.mp4" << qint64(104'857'600) << "application/octet-stream"
                                              << "";
    QTest::newRow("document") << "document"
                              << "cmr.pdf" << qint64(-1) << "application/octet-stream"
                              << "";
    QTest::newRow("voice note") << "voice"
                                << "note.m4a" << qint64(-1) << "application/octet-stream"
                                << "";
    // The file holds ten digits and no JPEG data, so image/jpeg can only come from the file name.
    QTest::newRow("image by its name") << "image"
                                       << "dock.jpg" << qint64(-1) << "image/jpeg"
                                       << "";
    // An empty file is dropped silently: no pending message, no request and no text in the message
    // bar.
    QTest::newRow("empty first file is skipped") << "document"
                                                 << "empty.pdf" << qint64(0) << ""
                                                 << "";
  }
  void attachmentChecks() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(qint64, reported);
    QFETCH(QString, mediaType);
    QFETCH(QString, failure);
    ComposerFixture f;
    sample::composerBehaviour().answerDelayMs = 300;
    const QByteArray bytes = reported == 0 ? QByteArray() : QByteArray("0123456789");
    f.panels.picked = {f.file(name, bytes, reported)};
    QTest::keyClicks(f.composer->field(), QStringLiteral("For the customs office"));
    f.pick(kind);
    if (!mediaType.isEmpty()) {
      // The delayed answer leaves time to see the pending message. The media type and the kind are
      // read from that local copy, before the server has replied.
      QTRY_COMPARE(f.pending().size(), 1);
      QCOMPARE(f.pending().first().attachmentMime, std::optional<QString>(mediaType));
      QCOMPARE(f.pending().first().messageType, kind);
    }
    QTRY_VERIFY(f.picks.first()->done);
    QCOMPARE(f.messageBarText(), failure);
    QCOMPARE(f.sends().size(), mediaType.isEmpty() ? 0 : 1);
    QVERIFY(!f.composer->isSending());
    // A caption that no upload carried comes back into the field.
    QCOMPARE(f.composer->field()->toPlainText(), mediaType.isEmpty() ? QStringLiteral("For the customs office") : "");
  }

  void aFailedDraftDeletionUploadsNothingAndKeepsTheCaption() {
    ComposerFixture f;
    // Replaces the draft deletion alone with a 503. Since that deletion comes before the uploads,
    // its failure must stop the whole flow.
    f.chats.server.route("DELETE", QStringLiteral("/api/chats/41/draft"),
                         StandinResponse::json(QJsonObject{{"message", "Draft service unavailable."}}, 503));
    f.panels.picked = {f.file("a.png", ComposerFixture::png(Qt::red))};
    QTest::keyClicks(f.composer->field(), QStringLiteral("Pallets at the ramp"));
    // Waits for the start first, so that the final list is certain to be {true, false}. A caption
    // put back as if typed would add another true.
    QTRY_COMPARE(f.typing(41), (QList<bool>{true}));
    f.pick("image");
    QTRY_VERIFY(f.picks.first()->done);
    QCOMPARE(f.messageBarText(), QStringLiteral("Draft service unavailable."));
    QVERIFY(f.sends().isEmpty());
    QCOMPARE(f.sentCount, 0);
    QCOMPARE(f.composer->field()->toPlainText(), QStringLiteral("Pallets at the ramp"));
    QVERIFY(!f.composer->isSending());
    // Putting it back is no typing.
    QTest::qWait(int(kTypingStop.count()) + 100);
    QCOMPARE(f.typing(41), (QList<bool>{true, false}));
  }

  void cancelledPanelChangesNothing() {
    ComposerFixture f;
    QTest::keyClicks(f.composer->field(), QStringLiteral("keep me"));
    f.pick("document");
    // No files were given to the panel, which counts as a cancel. The flow ends before pick()
    // returns, so the flag is checked without polling.
    QVERIFY(f.picks.first()->done);
    QCOMPARE(f.composer->field()->toPlainText(), QStringLiteral("keep me"));
    QVERIFY(!f.composer->isSending());
    QCOMPARE(f.draftDeletes(), 0);
  }

  void locationSendsThePickedPlaceOnlyWithCoordinates() {
    ComposerFixture f;
    // One place of the search lacks its coordinates.
    f.chats.server.route("GET", QStringLiteral("/api/locations/cities"), [](const StandinRequest &r) {
      // Decoded in full, so that letters sent percent-encoded are matched as they were typed.
      const QString query = r.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
      if (query.startsWith("Now"))
        return StandinResponse::json(
            QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 9001},
                                                        {"name", "Nowhere"},
                                                        {"display_name", "Nowhere, Kosovo"},
                                                        {"country", QJsonObject{{"id", 1}, {"name", "Kosovo"}}}}}}});
      return StandinResponse::json(QJsonObject{{"data", sample::citiesMatching(query)}});
    });
    QTest::keyClicks(f.composer->field(), QStringLiteral("draft text"));
    f.pick("location");
    LocationShareDialog *dialog = nullptr;
    // The assignment runs again on each poll until the dialog exists and is visible, and the
    // pointer is then kept for the rest of the test.
    QTRY_VERIFY((dialog = f.root.findChild<LocationShareDialog *>()) && dialog->isVisible());
    QLineEdit *city = dialog->cityField()->lineEdit();
    // Picks a city as a user would: types, waits for the suggestions and clicks the first one. The
    // click goes to the viewport because visualItemRect() is given in its coordinates.
    const auto choose = [&](const QString &typed) {
      city->setFocus();
      city->clear();
      QTest::keyClicks(city, typed);
      QTRY_VERIFY(dialog->cityField()->suggestionList()->isVisible());
      QListWidget *list = dialog->cityField()->suggestionList();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    };
    QVERIFY(!dialog->shareButton()->isEnabled());
    choose(QStringLiteral("Nowhe"));
    QTRY_VERIFY(dialog->selected().has_value());
    // A place is selected, yet sharing stays off: the coordinates decide, not the selection alone.
    QVERIFY(!dialog->shareButton()->isEnabled());
    QVERIFY(dialog->coordinatesError()->isVisible());
    QCOMPARE(dialog->coordinatesError()->text(), QStringLiteral("This location does not have map coordinates yet."));

    choose(QStringLiteral("Prish"));
    // Polled, because the earlier pick stays selected until the new one replaces it.
    QTRY_COMPARE(dialog->selected()->name, QStringLiteral("Prishtinë"));
    QVERIFY(dialog->shareButton()->isEnabled());
    QVERIFY(!dialog->coordinatesError()->isVisible());
    // Typing on after the pick keeps the picked place.
    city->setText(QStringLiteral("Berlin, somewhere"));
    dialog->shareButton()->click();
    QTRY_VERIFY(f.picks.first()->done);
    QCOMPARE(f.sends().size(), 1);
    const QJsonObject sent = f.sends().first().json();
    QCOMPARE(sent.value("message_type").toString(), QStringLiteral("location"));
    // The label comes from the picked place, although the field now reads "Berlin, somewhere".
    QCOMPARE(sent.value("location_label").toString(), QStringLiteral("Prishtinë"));
    QCOMPARE(sent.value("location_address").toString(), QStringLiteral("Prishtinë, Kosovo"));
    QCOMPARE(sent.value("location_latitude").toDouble(), 42.6629);
    QCOMPARE(f.sentCount, 1);
    // The field and the draft are not the location's business.
    QCOMPARE(f.composer->field()->toPlainText(), QStringLiteral("draft text"));
    QVERIFY(!f.composer->isSending());
  }

  void escapeClosesTheEmojiPanelNotTheConversation() {
    ComposerFixture f;
    // A full screen with a composer of its own. The fixture supplies the state and the server, and
    // its own composer is not used here. Declared after the fixture, the screen is destroyed
    // before the window that is its parent.
    ChatScreen screen({}, false, &f.root);
    screen.resize(1200, 800);
    screen.show();
    f.chats.state->chats().selectChat(41);
    QTRY_VERIFY(screen.composer()->isVisible());
    ComposerTextField *field = screen.composer()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("on my way"));
    screen.composer()->emojiButton()->click();
    QVERIFY(screen.composer()->emojiButton()->isPickerOpen());
    // The key goes to the text field, which kept the focus, and not to the panel. It has to be
    // used up there, or the screen would close the chat with the same press.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!screen.composer()->emojiButton()->isPickerOpen());
    QCOMPARE(field->toPlainText(), QStringLiteral("on my way"));
    QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(41));
    // Without the panel, Escape is the screen's again.
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);
  }

  void look() {
    for (const bool dark : {false, true}) {
      // Theme, palette and style sheet are set before the fixture builds its widgets, so the
      // composer is created under the look that is to be shown.
      VemtorTheme::setCurrent(dark ? buildVemtorDarkTheme() : buildVemtorTheme());
      qApp->setPalette(VemtorTheme::current().palette());
      qApp->setStyleSheet(VemtorTheme::current().styleSheet(DesktopPreferenceTextScaler()));
      ComposerFixture f;
      f.root.setAutoFillBackground(true);
      f.composer->setReplyTarget(f.chats.room(41)->messages.last());
      QTest::keyClicks(f.composer->field(), QStringLiteral("Can load tomorrow at 7, "));
      f.composer->emojiButton()->click();
      QVERIFY(f.composer->emojiButton()->isPickerOpen());
      // Lets the pending layout and paint events of the opened panel run before the window is
      // grabbed.
      QCoreApplication::processEvents();
      // Saved in the system's temporary directory, not the fixture's, so that the pictures outlive
      // the test and can be looked at. The test compares no pixels.
      const QString path = QDir::temp().filePath(dark ? "composer-dark.png" : "composer-light.png");
      QVERIFY(f.root.grab().save(path));
      qInfo("Saved %s", qPrintable(path));
    }
    // The style sheet and the theme belong to the whole process and outlast the fixtures, so they
    // are put back after the dark pass.
    qApp->setStyleSheet(QString());
    VemtorTheme::setCurrent(buildVemtorTheme());
  }
};

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(MessageComposerTest)
#include "message_composer_test.moc"
