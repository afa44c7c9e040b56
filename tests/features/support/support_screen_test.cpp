// test-label: support
// The support screen against the stand-in's sample tickets: the panes and their states, the
// conversation's bubbles and reply box, new tickets and replies as multipart requests, drafts
// that outlive reloads, attachments in the viewer, and loads that overtake each other.
#include "features/support/support_screen.h"
#include "backend/sample_support.h"
#include "core/task_util.h"
#include "features/support/support_format.h"
#include "features/support/ticket_list.h"
#include "l10n/app_localizations_scope.h"
#include "platform/file_panels.h"
#include "shared/app_file_viewer.h"
#include "shared/elided_text.h"
#include "shared/message_bar.h"
#include "shared/page_stack.h"
#include "support/chat_fixture.h"
#include "support/theme_switch.h"
#include "theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Prepares all but the screen, so that a test can replace routes or resize `root` before `open()`
// builds the screen and its first load begins. Both come too late for that first load and layout
// afterwards.
struct SupportFixture {
  SupportFixture() {
    // Screenshots are taken with the program's own theme, as the root applies it.
    if (!qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) {
      const VemtorTheme theme = buildVemtorTheme();
      applyThemeToApplication(theme, DesktopPreferenceTextScaler());
    }
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1280, 820);
    FilePanels::setInstance(&panels);
  }
  // The panels are a process-wide pointer to a member of this fixture. It is cleared before that
  // member dies, so the next test cannot reach it.
  ~SupportFixture() { FilePanels::setInstance(nullptr); }

  SupportScreen *open() {
    screen = new SupportScreen({}, false, &root);
    // The size is copied from `root` once, so a test for a narrow window resizes `root` before
    // calling `open()`.
    screen->setGeometry(root.rect());
    root.show();
    settle();
    return screen;
  }
  // Waits for the load that is already running. Call it after the click or call that starts one;
  // with nothing loading it returns at once.
  void settle() const {
    QVERIFY(QTest::qWaitFor([this] { return !screen->isLoading(); }, 10000));
  }
  // The open panel answers with a file of these bytes.
  void pickNext(const QString &name, const QByteArray &bytes) {
    // The file is really written to disk, because the picked entry carries only its name and path.
    // It must be in place before the attach button is clicked.
    const QString path = files.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The answer is not used up by a click: `longFileNamesStayInside` attaches the same file first
    // to a reply and then to a new ticket. Another `pickNext` replaces it.
    panels.picked = {PickedFile{name, path, {}}};
  }
  // Paths are given here without the "/api" prefix that routes need: a request to
  // "/api/support/tickets" is looked up as "/support/tickets".
  QList<StandinRequest> to(const QByteArray &method, const QString &path) const { return chats.to(method, path); }
  template <typename Dialog>
  Dialog *waitForDialog() const {
    // Goes through all dialogs of the type and skips hidden ones, because an answered dialog can
    // still exist beside its successor. Returns null after five seconds, so a test that expects no
    // dialog spends that whole time here.
    Dialog *dialog = nullptr;
    QTest::qWaitFor(
        [&] {
          for (Dialog *d : screen->findChildren<Dialog *>())
            if (d->isVisible()) dialog = d;
          return dialog != nullptr;
        },
        5000);
    return dialog;
  }
  QWidget *conversationPane() const { return screen->findChild<QWidget *>(QStringLiteral("conversationPane")); }
  QWidget *listPane() const { return screen->findChild<QWidget *>(QStringLiteral("ticketListPane")); }

  // Declared before `root`, so the screen inside `root` is destroyed while the state in `chats`
  // still exists.
  ChatFixture chats;
  QWidget root;
  FakeFilePanels panels;
  QTemporaryDir files;
  SupportScreen *screen = nullptr;
};

QByteArray binaryPdf() {
  // Every byte value, so that any re-encoding on the way shows.
  QByteArray bytes = sample::supportPdfBytes();
  // The added values 0 to 255 include the zero byte, both line-ending characters and sequences
  // that are not valid UTF-8, so a detour through text or a C string would change or cut them.
  for (int i = 0; i < 256; ++i) bytes.append(char(i));
  return bytes;
}

// Collects the text of each label with this object name, hidden ones too. A label without text
// adds an empty string, while no label at all gives an empty list, and the tests rely on that
// difference.
QStringList visibleTexts(QWidget *root, const QString &objectName) {
  QStringList out;
  for (QLabel *label : root->findChildren<QLabel *>(objectName)) out.append(label->text());
  return out;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, so the theme test stays last by
// its place here. Apart from the `humanize` pair, each test builds its own fixture and so starts
// with a fresh server, state and screen.
class SupportScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void humanize_data();
  void humanize();
  void answerWithoutDataShowsEmptyPanels();
  void conversationShowsBubblesAndReplyBox();
  void selectionClearedWhenTicketGone();
  void blankReplyWithFileSendsNothing();
  void newTicketSendsFormAndOpensIt();
  void failedTicketCreation();
  void failedReplyKeepsTextAndFile();
  void unsentReplySurvivesRefreshAndClearsWhenSent();
  void replyInFlightSurvivesRebuildAndItsFailureShows();
  void narrowConversationKeepsItsBubblesInside();
  void longFileNamesStayInside();
  void attachmentOpensInViewerWithToken();
  void slowOlderLoadIsDropped();
  void failedLoadShowsRetry();
  // Last: it leaves the program's theme applied.
  void headerIconsFollowALiveThemeSwitch();
};

// The rows fix the rule: cut at each underscore, raise the first letter of each piece, leave its
// other letters alone, and join the pieces with spaces.
void SupportScreenTest::humanize_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("words");
  QTest::newRow("one piece") << "billing"
                             << "Billing";
  QTest::newRow("several") << "waiting_for_user"
                           << "Waiting For User";
  QTest::newRow("empty") << ""
                         << "";
  // Empty pieces are kept. "_a__b_" splits into "", "a", "", "b" and "", and joining these five
  // with four spaces gives a space at each end and two in the middle.
  QTest::newRow("empty pieces") << "_a__b_"
                                << " A  B ";
  // Only first letters change: "vIP" becomes "VIP" and "cLIENT" becomes "CLIENT". Lowering the
  // rest would give "Vip Client".
  QTest::newRow("rest unchanged") << "vIP_cLIENT"
                                  << "VIP CLIENT";
  QTest::newRow("non-latin") << "élan_über"
                             << "Élan Über";
}

void SupportScreenTest::humanize() {
  QFETCH(QString, value);
  QFETCH(QString, words);
  QCOMPARE(support::humanize(value), words);
}

// An answer without "data" counts as an empty list, not as an error; `failedLoadShowsRetry` covers
// "data" of the wrong kind. Both panes then show an empty panel, but only the list's panel offers
// a new ticket.
void SupportScreenTest::answerWithoutDataShowsEmptyPanels() {
  SupportFixture f;
  // Set before `open()`, because opening the screen already asks for the tickets.
  f.chats.server.route("GET", QStringLiteral("/api/support/tickets"), StandinResponse::json(QJsonObject{}));
  f.open();
  QVERIFY(!f.screen->error());
  QVERIFY(f.screen->tickets().isEmpty());
  QVERIFY(f.listPane()->findChild<QWidget *>(QStringLiteral("supportEmptyWithButton")));
  QVERIFY(f.listPane()->findChild<QPushButton *>(QStringLiteral("emptyNewTicket")));
  QVERIFY(f.conversationPane()->findChild<QWidget *>(QStringLiteral("supportEmpty")));
  QVERIFY(!f.conversationPane()->findChild<QPushButton *>(QStringLiteral("emptyNewTicket")));
}

void SupportScreenTest::conversationShowsBubblesAndReplyBox() {
  SupportFixture f;
  f.open();
  QCOMPARE(f.screen->tickets().size(), 6);
  TicketListModel *rows = f.screen->ticketModel();
  QCOMPARE(rows->rowCount(), 6);
  QCOMPARE(f.listPane()->width(), 390);
  // The ticket whose time cannot be read has no date in its row.
  QCOMPARE(rows->index(5).data(TicketListModel::DateRole).toString(), QString());
  QVERIFY(!rows->index(0).data(TicketListModel::DateRole).toString().isEmpty());
  // A click on a row opens its ticket and tints that row alone.
  QListView *list = f.screen->ticketList();
  // Item views take mouse events on their viewport, and `visualRect` is in viewport coordinates,
  // so this click travels the same way as a user's.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows->index(2)).center());
  QCOMPARE(f.screen->selectedTicketId(), std::optional<qint64>(f.screen->tickets().at(2).id));
  QCOMPARE(f.screen->conversation()->ticket().id, f.screen->tickets().at(2).id);
  for (int row = 0; row < rows->rowCount(); ++row)
    QCOMPARE(rows->index(row).data(TicketListModel::SelectedRole).toBool(), row == 2);

  // A closed ticket gets the note in place of the reply box, so `replyField()` is null here. The
  // resolved ticket below shows the opposite pair.
  f.screen->select(143);  // closed
  QVERIFY(f.screen->conversation());
  QVERIFY(f.screen->conversation()->closedNote());
  QCOMPARE(f.screen->conversation()->closedNote()->text(), QStringLiteral("This ticket is closed."));
  QVERIFY(!f.screen->conversation()->replyField());
  // A staff member the server does not name is "Support".
  QCOMPARE(visibleTexts(f.screen->conversation(), QStringLiteral("bubbleSender")),
           (QStringList{QStringLiteral("Arben Krasniqi"), QStringLiteral("Support")}));

  f.screen->select(144);  // resolved: still answerable
  QVERIFY(f.screen->conversation()->replyField());
  QVERIFY(!f.screen->conversation()->closedNote());

  f.screen->select(145);
  TicketConversation *c = f.screen->conversation();
  // The three messages split into one of the user's own and two from staff, told apart by the
  // object name of the bubble.
  QCOMPARE(c->findChildren<QWidget *>(QStringLiteral("ownBubble")).size(), 1);
  QCOMPARE(c->findChildren<QWidget *>(QStringLiteral("staffBubble")).size(), 2);
  // The message with a type and size but no file name has no button.
  const QList<QPushButton *> files = c->findChildren<QPushButton *>(QStringLiteral("bubbleAttachment"));
  QCOMPARE(files.size(), 1);
  QCOMPARE(files.first()->text(), QStringLiteral("damaged-pallet.png"));
  QCOMPARE(c->findChild<QLabel *>(QStringLiteral("ticketDetails"))->text(),
           QStringLiteral("SUP-2025-0145 - Safety - Open - Assigned to Driton Hoxha"));
  const QString dir = qEnvironmentVariable("VEMTOR_SCREENSHOT_DIR");
  if (!dir.isEmpty()) f.screen->grab().save(QDir(dir).filePath(QStringLiteral("support-conversation.png")));

  f.screen->select(142);  // unreadable time: the bubble shows no date
  // One label with empty text is expected. An empty list would mean that the time label itself was
  // missing.
  QCOMPARE(visibleTexts(f.screen->conversation(), QStringLiteral("bubbleTime")), QStringList{QString()});
}

// A reload keeps the selection by ticket id: 147 is missing from the new answer and is deselected,
// while 146 is in it and stays selected.
void SupportScreenTest::selectionClearedWhenTicketGone() {
  SupportFixture f;
  f.open();
  f.screen->select(147);
  QVERIFY(f.screen->conversation());
  // The opened screen still holds the sample tickets. This answer takes effect only with the
  // refresh below, and it serves the second refresh too.
  f.chats.server.route(
      "GET", QStringLiteral("/api/support/tickets"),
      StandinResponse::json(QJsonObject{
          {"data", QJsonArray{QJsonObject{{"id", 146}, {"subject", "Only one"}, {"messages", QJsonArray{}}}}}}));
  f.screen->refreshButton()->click();
  f.settle();
  QCOMPARE(f.screen->selectedTicketId(), std::nullopt);
  QVERIFY(!f.screen->conversation());
  QVERIFY(f.conversationPane()->findChild<QWidget *>(QStringLiteral("supportEmpty")));
  // A ticket still listed keeps its selection.
  f.screen->select(146);
  f.screen->refreshButton()->click();
  f.settle();
  QCOMPARE(f.screen->selectedTicketId(), std::optional<qint64>(146));
}

void SupportScreenTest::blankReplyWithFileSendsNothing() {
  SupportFixture f;
  f.open();
  f.screen->select(147);
  f.pickNext(QStringLiteral("note.txt"), "freight");
  f.screen->conversation()->attachButton()->click();
  // The file arrives some time after the click, so the name is waited for; sending earlier would
  // test a reply without a file.
  QTRY_COMPARE(f.screen->conversation()->attachmentName()->text(), QStringLiteral("note.txt"));
  // Only spaces and a line break, which counts as no text. The attached file does not make up for
  // it.
  f.screen->conversation()->replyField()->setPlainText(QStringLiteral("  \n  "));
  f.screen->conversation()->sendButton()->click();
  // That nothing is sent cannot be waited for as an event, so a wrongly sent request gets 200 ms
  // to reach the log before it is checked.
  QTest::qWait(200);
  QVERIFY(f.to("POST", QStringLiteral("/support/tickets/147/messages")).isEmpty());
  QVERIFY(!f.screen->isLoading());
}

// Follows one ticket from the dialog through the multipart request to the reloaded list, and
// checks at the server what was really sent.
void SupportScreenTest::newTicketSendsFormAndOpensIt() {
  SupportFixture f;
  f.open();
  f.screen->newTicketButton()->click();
  auto *dialog = f.waitForDialog<NewTicketDialog>();
  QVERIFY(dialog);
  // Every dialog starts afresh.
  QCOMPARE(dialog->categoryBox()->currentText(), QStringLiteral("Technical"));
  QCOMPARE(dialog->priorityBox()->currentText(), QStringLiteral("Normal"));
  QCOMPARE(dialog->attachButton()->text(), QStringLiteral("Attach a file"));
  // Labelled fields: their names stay in view while the user types.
  for (const QString &name : {QStringLiteral("Subject"), QStringLiteral("Describe the problem")}) {
    const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
    QVERIFY2(std::any_of(labels.cbegin(), labels.cend(), [&](QLabel *l) { return l->text() == name; }),
             qPrintable(name));
  }
  QVERIFY(dialog->subjectField()->placeholderText().isEmpty());
  QVERIFY(dialog->messageField()->placeholderText().isEmpty());
  const QByteArray pdf = binaryPdf();
  f.pickNext(QStringLiteral("cmr.pdf"), pdf);
  dialog->attachButton()->click();
  QTRY_COMPARE(dialog->attachButton()->text(), QStringLiteral("cmr.pdf"));
  // The spaces around the subject, and the line breaks and spaces around the message below, must
  // be gone in the request.
  dialog->subjectField()->setText(QStringLiteral("  Wrong weight on CMR  "));
  dialog->categoryBox()->setCurrentIndex(2);  // billing
  dialog->priorityBox()->setCurrentIndex(3);  // urgent
  // Without a description nothing is sent and the dialog stays.
  dialog->createButton()->click();
  QVERIFY(dialog->isVisible());
  // With a description the second press goes through. The single POST counted below proves that
  // the first press sent nothing.
  dialog->messageField()->setPlainText(QStringLiteral("\n The weight reads 2 t instead of 20 t. \n"));
  dialog->createButton()->click();

  QTRY_COMPARE(f.screen->selectedTicketId(), std::optional<qint64>(148));
  const QList<StandinRequest> posts = f.to("POST", QStringLiteral("/support/tickets"));
  QCOMPARE(posts.size(), 1);
  const QList<StandinPart> &parts = posts.first().parts;
  QCOMPARE(parts.size(), 5);
  // The order of the parts is fixed as well: the four text fields first, then the file as the
  // fifth.
  const QStringList names{parts[0].name, parts[1].name, parts[2].name, parts[3].name};
  QCOMPARE(names, (QStringList{"subject", "category", "priority", "message"}));
  QCOMPARE(parts[0].bytes, QByteArray("Wrong weight on CMR"));
  // The server gets the stored value "billing", not the label shown in the box, which the user
  // sees with a capital.
  QCOMPARE(parts[1].bytes, QByteArray("billing"));
  QCOMPARE(parts[2].bytes, QByteArray("urgent"));
  QCOMPARE(parts[3].bytes, QByteArray("The weight reads 2 t instead of 20 t."));
  QCOMPARE(parts[4].name, QStringLiteral("attachment"));
  QCOMPARE(parts[4].filename, QStringLiteral("cmr.pdf"));
  // Compared byte for byte, so any conversion of the upload on its way would show here.
  QCOMPARE(parts[4].bytes, pdf);
  // The list was loaded again and the new ticket's conversation is beside it.
  QCOMPARE(f.screen->tickets().first().id, 148);
  QCOMPARE(f.screen->conversation()->ticket().subject, QStringLiteral("Wrong weight on CMR"));
  QCOMPARE(f.screen->conversation()->findChildren<QPushButton *>(QStringLiteral("bubbleAttachment")).size(), 1);
}

// Two failures with different outcomes: a refused request brings the dialog back with its
// contents, while a ticket that was accepted but cannot be read must not be offered again, or the
// user would create it twice.
void SupportScreenTest::failedTicketCreation() {
  SupportFixture f;
  f.open();
  f.chats.server.route("POST", QStringLiteral("/api/support/tickets"),
                       StandinResponse::json(QJsonObject{{"message", "Support is offline."}}, 503));
  f.pickNext(QStringLiteral("photo.png"), "png bytes");
  f.screen->newTicketButton()->click();
  auto *dialog = f.waitForDialog<NewTicketDialog>();
  QVERIFY(dialog);
  dialog->attachButton()->click();
  QTRY_COMPARE(dialog->attachButton()->text(), QStringLiteral("photo.png"));
  dialog->subjectField()->setText(QStringLiteral("Cannot log in"));
  // Index 0 stands for "account", and priority index 2 for "high". The reopened dialog is checked
  // by these stored values and not by its labels.
  dialog->categoryBox()->setCurrentIndex(0);
  dialog->priorityBox()->setCurrentIndex(2);
  dialog->messageField()->setPlainText(QStringLiteral("It says the code expired."));
  dialog->createButton()->click();

  // The request failed: the message, then the dialog again with everything entered.
  QTRY_VERIFY(MessageBar::current(f.screen) && MessageBar::current(f.screen)->text() == "Support is offline.");
  // The dialog that answered is hidden; any dialog shown now is a new one.
  NewTicketDialog *again = f.waitForDialog<NewTicketDialog>();
  QVERIFY(again);
  QCOMPARE(again->subjectField()->text(), QStringLiteral("Cannot log in"));
  QCOMPARE(again->categoryBox()->currentData().toString(), QStringLiteral("account"));
  QCOMPARE(again->priorityBox()->currentData().toString(), QStringLiteral("high"));
  QCOMPARE(again->messageField()->toPlainText(), QStringLiteral("It says the code expired."));
  // The file itself has to come through, not only its name, so that the user can press Create
  // again without choosing it anew.
  QCOMPARE(again->attachment()->bytes, QByteArray("png bytes"));

  // Taken by the server but unreadable: the message and a reload, no second dialog.
  f.chats.server.route("POST", QStringLiteral("/api/support/tickets"),
                       StandinResponse::json(QJsonObject{{"data", QJsonArray{}}}, 201));
  // Counted before the press, so that exactly one further GET can be recognised as the reload that
  // follows.
  const qsizetype loads = f.to("GET", QStringLiteral("/support/tickets")).size();
  again->createButton()->click();
  QTRY_COMPARE(f.to("GET", QStringLiteral("/support/tickets")).size(), loads + 1);
  f.settle();
  QVERIFY(MessageBar::current(f.screen)->text().contains(QStringLiteral("could not be read")));
  QTest::qWait(100);
  // Returns null only after its full five seconds, which gives a wrongly reopened dialog ample
  // time to appear.
  QVERIFY(!f.waitForDialog<NewTicketDialog>());
  // The unreadable answer gave no id, so there is no ticket to select even though the list was
  // loaded again.
  QCOMPARE(f.screen->selectedTicketId(), std::nullopt);
}

void SupportScreenTest::failedReplyKeepsTextAndFile() {
  SupportFixture f;
  f.open();
  f.chats.server.route("POST", QStringLiteral("/api/support/tickets/{id}/messages"),
                       StandinResponse::json(QJsonObject{{"message", "The ticket is being merged."}}, 409));
  f.screen->select(147);
  TicketConversation *c = f.screen->conversation();
  f.pickNext(QStringLiteral("address.pdf"), "pdf");
  c->attachButton()->click();
  QTRY_COMPARE(c->attachmentName()->text(), QStringLiteral("address.pdf"));
  c->replyField()->setPlainText(QStringLiteral("The address is Rruga B 12."));
  c->sendButton()->click();
  QTRY_VERIFY(MessageBar::current(f.screen) &&
              MessageBar::current(f.screen)->text() == QStringLiteral("The ticket is being merged."));
  // The message can appear a moment before the sending state ends, so this is waited for as well.
  QTRY_VERIFY(!c->isSending());
  // A failed reply leaves the conversation widget in place: it is the same object, with text and
  // file untouched and the button ready for another try.
  QCOMPARE(f.screen->conversation(), c);
  QCOMPARE(c->replyField()->toPlainText(), QStringLiteral("The address is Rruga B 12."));
  QVERIFY(c->attachmentName()->isVisibleTo(c));
  QCOMPARE(c->attachmentName()->text(), QStringLiteral("address.pdf"));
  QVERIFY(c->sendButton()->isEnabled());
}

// Drafts belong to tickets, not to widgets: text and file of 146 outlast a visit to 147 and a
// reload, and go only when the server has taken the reply.
void SupportScreenTest::unsentReplySurvivesRefreshAndClearsWhenSent() {
  SupportFixture f;
  f.open();
  f.screen->select(146);
  f.pickNext(QStringLiteral("log.txt"), "line 1\nline 2");
  f.screen->conversation()->attachButton()->click();
  QTRY_COMPARE(f.screen->conversation()->attachmentName()->text(), QStringLiteral("log.txt"));
  f.screen->conversation()->replyField()->setPlainText(QStringLiteral("Still failing today"));
  // Another ticket's box starts empty.
  f.screen->select(147);
  QCOMPARE(f.screen->conversation()->replyField()->toPlainText(), QString());
  f.screen->select(146);
  f.screen->refreshButton()->click();
  f.settle();
  // Fetched again after the reload, because a load builds the conversation anew and an earlier
  // pointer may be dead.
  TicketConversation *c = f.screen->conversation();
  QCOMPARE(c->replyField()->toPlainText(), QStringLiteral("Still failing today"));
  QCOMPARE(c->attachmentName()->text(), QStringLiteral("log.txt"));

  c->sendButton()->click();
  QTRY_COMPARE(f.to("POST", QStringLiteral("/support/tickets/146/messages")).size(), 1);
  f.settle();
  // After a sent reply the list is loaded again and the conversation rebuilt. A different object
  // shows that this has happened; the old pointer is only compared, never followed.
  QTRY_VERIFY(f.screen->conversation() && f.screen->conversation() != c);
  const StandinRequest sent = f.to("POST", QStringLiteral("/support/tickets/146/messages")).first();
  QCOMPARE(sent.parts.size(), 2);
  QCOMPARE(sent.parts[0].name, QStringLiteral("message"));
  QCOMPARE(sent.parts[0].bytes, QByteArray("Still failing today"));
  QCOMPARE(sent.parts[1].bytes, QByteArray("line 1\nline 2"));
  QCOMPARE(f.screen->conversation()->replyField()->toPlainText(), QString());
  // The name label still exists without a file, so the check is whether it is shown within the
  // conversation.
  QVERIFY(!f.screen->conversation()->attachmentName()->isVisibleTo(f.screen->conversation()));
  // The reply is in the reloaded conversation.
  QVERIFY(visibleTexts(f.screen->conversation(), QStringLiteral("bubbleBody")).contains("Still failing today"));
}

// A refresh while a reply is on its way builds the conversation anew: it still waits for that
// reply (a second press sends nothing), and the reply's failure is shown when it arrives.
void SupportScreenTest::replyInFlightSurvivesRebuildAndItsFailureShows() {
  SupportFixture f;
  f.open();
  StandinResponse refused = StandinResponse::json(QJsonObject{{"message", "The ticket is being merged."}}, 409);
  // The delay keeps the reply on its way long enough for the refresh and the checks on the rebuilt
  // conversation to happen before the refusal arrives.
  refused.delayMs = 600;
  f.chats.server.route("POST", QStringLiteral("/api/support/tickets/{id}/messages"), refused);
  f.screen->select(147);
  TicketConversation *first = f.screen->conversation();
  first->replyField()->setPlainText(QStringLiteral("The address is Rruga B 12."));
  first->sendButton()->click();
  // Waits until the server has the reply, so that the refresh surely falls between the request and
  // its answer.
  QTRY_COMPARE(f.to("POST", QStringLiteral("/support/tickets/147/messages")).size(), 1);
  f.screen->refreshButton()->click();
  f.settle();
  TicketConversation *rebuilt = f.screen->conversation();
  // The new object must differ from the first one; otherwise the checks below would not show that
  // text and sending state were carried over.
  QVERIFY(rebuilt && rebuilt != first);
  QCOMPARE(rebuilt->replyField()->toPlainText(), QStringLiteral("The address is Rruga B 12."));
  QVERIFY(rebuilt->isSending());
  QVERIFY(!rebuilt->sendButton()->isEnabled());
  // Called directly, because a click on the disabled button would do nothing and leave the guard
  // inside `send()` untested. The count of one POST below shows that the guard held.
  runDetached(rebuilt->send(), QStringLiteral("send a support reply"));
  QTRY_VERIFY(MessageBar::current(f.screen) &&
              MessageBar::current(f.screen)->text() == QStringLiteral("The ticket is being merged."));
  QCOMPARE(f.to("POST", QStringLiteral("/support/tickets/147/messages")).size(), 1);
  // Fetched again, as the conversation may have been replaced while the answer was awaited. The
  // failure must release whichever one is shown now.
  TicketConversation *shown = f.screen->conversation();
  QVERIFY(!shown->isSending());
  QVERIFY(shown->sendButton()->isEnabled());
  QCOMPARE(shown->replyField()->toPlainText(), QStringLiteral("The address is Rruga B 12."));
}

// In a 900 px window (72 of it the shell's rail) the long messages wrap inside the conversation:
// no bubble reaches past its right edge and nothing scrolls sideways.
void SupportScreenTest::narrowConversationKeepsItsBubblesInside() {
  SupportFixture f;
  // Gives a width of 828. It has to come before `open()`, which copies the size of `root` to the
  // screen.
  f.root.resize(900 - 72, 820);
  f.open();
  for (qint64 id : {146, 147}) {
    f.screen->select(id);
    TicketConversation *c = f.screen->conversation();
    // Lets the pending layout work finish, since positions and scroll ranges read right after
    // `select()` could be stale.
    QApplication::processEvents();
    auto *scroll = c->findChild<QScrollArea *>(QStringLiteral("ticketMessages"));
    QVERIFY(scroll);
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // The pattern takes in both `ownBubble` and `staffBubble`, as it asks only for the ending of
    // the object name.
    const QList<QWidget *> bubbles = scroll->widget()->findChildren<QWidget *>(QRegularExpression("Bubble$"));
    QVERIFY(!bubbles.isEmpty());
    for (QWidget *bubble : bubbles) {
      // `QRect::right()` is the last column inside the rectangle, left + width - 1. In a viewport
      // 500 wide, a bubble at 100 with width 400 ends at 499 and passes; one pixel more gives 500
      // and fails.
      const QRect inViewport(bubble->mapTo(scroll->viewport(), QPoint(0, 0)), bubble->size());
      QVERIFY2(inViewport.right() < scroll->viewport()->width(), qPrintable(bubble->objectName()));
    }
  }
}

void SupportScreenTest::longFileNamesStayInside() {
  SupportFixture f;
  f.root.resize(900 - 72, 820);
  f.open();
  f.screen->select(147);
  // Eight times 27 characters plus 13 make a name of 229, far wider than the pane. The "&" is
  // there for the shortcut check on the dialog's button.
  const QString name = QStringLiteral("Frachtbrief-Tirana-Hamburg-").repeated(8) + QStringLiteral("R&D-final.pdf");
  f.pickNext(name, "cmr");
  TicketConversation *c = f.screen->conversation();
  c->attachButton()->click();
  QTRY_COMPARE(c->attachmentName()->text(), name);
  QApplication::processEvents();
  // The reply box keeps to the pane and the whole name is on hover and for a screen reader.
  QWidget *reply = c->findChild<QWidget *>(QStringLiteral("replyBox"));
  QVERIFY(reply);
  // The right edge of the reply box is turned into the screen's coordinates, since a long name
  // would push the box itself wider than the pane.
  QVERIFY2(reply->mapTo(f.screen, QPoint(reply->width(), 0)).x() <= f.screen->width(),
           qPrintable(QString::number(reply->width())));
  // Only the drawn line is shortened with an ellipsis; `text()` above still returned the full
  // name.
  QVERIFY(c->attachmentName()->visibleLines().first().endsWith(QChar(0x2026)));
  QCOMPARE(c->attachmentName()->accessibleName(), name);
  QVERIFY(c->attachmentName()->toolTip().contains(QStringLiteral("final.pdf")));

  f.screen->newTicketButton()->click();
  auto *dialog = f.waitForDialog<NewTicketDialog>();
  QVERIFY(dialog);
  // Taken before the file is picked, to prove at the end that the long name did not widen the
  // dialog.
  const int width = dialog->width();
  dialog->attachButton()->click();
  QTRY_VERIFY(dialog->attachButton()->text().endsWith(QStringLiteral("final.pdf")));
  QApplication::processEvents();
  // Unlike the label in the reply box, the button's own text is shortened. It keeps the end of the
  // name, so the file type stays readable.
  QVERIFY(dialog->attachButton()->text().size() < name.size());
  // The "&" is part of the name, not the mark of a shortcut key.
  QVERIFY(QKeySequence::mnemonic(dialog->attachButton()->text()).isEmpty());
  QCOMPARE(dialog->width(), width);
  dialog->reject();
}

void SupportScreenTest::attachmentOpensInViewerWithToken() {
  SupportFixture f;
  f.open();
  f.screen->select(147);
  QPushButton *pdf = f.screen->conversation()->findChild<QPushButton *>(QStringLiteral("bubbleAttachment"));
  QVERIFY(pdf);
  pdf->click();
  PageStack *stack = nullptr;
  // The stack is looked up inside the condition, so each retry asks again until the viewer is on
  // top. The pointer it leaves behind is used for the rest of the test.
  QTRY_VERIFY((stack = PageStack::find(f.screen)) && qobject_cast<AppFileViewer *>(stack->top()));
  auto *viewer = qobject_cast<AppFileViewer *>(stack->top());
  QCOMPARE(viewer->currentItem().name, QStringLiteral("vat-certificate.pdf"));
  QCOMPARE(viewer->currentItem().shareText, QStringLiteral("Vemtor support attachment"));
  QCOMPARE(viewer->title(), QStringLiteral("Arben Krasniqi"));
  QTRY_COMPARE(viewer->pageKind(), QStringLiteral("pdf"));
  // Exactly one download, carrying the session's token: the attachment route is asked as the
  // signed-in user and not as a bare link.
  const QList<StandinRequest> downloads = f.to("GET", QStringLiteral("/support/messages/1003/attachment"));
  QCOMPARE(downloads.size(), 1);
  QCOMPARE(downloads.first().header("authorization"), QByteArray("Bearer sample-session-token"));
  // Takes the first viewer away, so the wait after the next click can be met only by the viewer of
  // the second attachment.
  stack->pop();

  f.screen->select(145);
  f.screen->conversation()->findChild<QPushButton *>(QStringLiteral("bubbleAttachment"))->click();
  QTRY_VERIFY(qobject_cast<AppFileViewer *>(stack->top()));
  viewer = qobject_cast<AppFileViewer *>(stack->top());
  QTRY_COMPARE(viewer->pageKind(), QStringLiteral("image"));
  QCOMPARE(viewer->title(), QStringLiteral("Lea Berisha"));
}

// Two loads overlap and the older one answers last. Only the newest load may fill the list, so the
// late answer must change nothing.
void SupportScreenTest::slowOlderLoadIsDropped() {
  SupportFixture f;
  f.open();
  int calls = 0;
  f.chats.server.route("GET", QStringLiteral("/api/support/tickets"), [&calls](const StandinRequest &) {
    // The counter is compared before it is raised, so only the first request gets "older" and the
    // 700 ms delay. The load made by `open()` does not count, as this route is set after it.
    const bool first = calls++ == 0;
    StandinResponse r = StandinResponse::json(
        QJsonObject{{"data", QJsonArray{QJsonObject{{"id", first ? 1 : 2}, {"subject", first ? "older" : "newer"}}}}});
    r.delayMs = first ? 700 : 0;
    return r;
  });
  runDetached(f.screen->load(), QStringLiteral("first load"));
  // The first request must have reached the server before the second load starts; otherwise the
  // two could swap places and the answers with them.
  QTRY_COMPARE(calls, 1);
  runDetached(f.screen->load(), QStringLiteral("second load"));
  // The screen stops loading with the newest answer, although the older one is still on its way.
  QTRY_VERIFY(!f.screen->isLoading());
  QCOMPARE(f.screen->tickets().first().subject, QStringLiteral("newer"));
  // Longer than the 700 ms delay, so the older answer has arrived by now and would have replaced
  // the list if it were still accepted.
  QTest::qWait(1000);
  QCOMPARE(f.screen->tickets().size(), 1);
  QCOMPARE(f.screen->tickets().first().subject, QStringLiteral("newer"));
}

// Here "data" is an object where a list is expected, which counts as a failed load even though the
// request succeeded. The retry button then stands in for the refresh button until a load works.
void SupportScreenTest::failedLoadShowsRetry() {
  SupportFixture f;
  f.chats.server.route("GET", QStringLiteral("/api/support/tickets"),
                       StandinResponse::json(QJsonObject{{"data", QJsonObject{}}}));
  f.open();
  QVERIFY(f.screen->error());
  QVERIFY(f.screen->retryButton()->isVisible());
  QVERIFY(!f.screen->refreshButton()->isVisible());
  // The route is mended before the press on retry, so that press is the one that recovers; the one
  // row afterwards comes from this answer.
  f.chats.server.route(
      "GET", QStringLiteral("/api/support/tickets"),
      StandinResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 5}, {"subject", "Back"}}}}}));
  f.screen->retryButton()->click();
  f.settle();
  QVERIFY(!f.screen->error());
  QCOMPARE(f.screen->ticketModel()->rowCount(), 1);
}

void SupportScreenTest::headerIconsFollowALiveThemeSwitch() {
  // Sets a known starting point, as an earlier test may have left another theme applied.
  applyThemeLive(false);
  SupportFixture f;
  f.open();
  QToolButton *refresh = f.screen->refreshButton();
  auto *newTicket = f.screen->findChild<QPushButton *>(QStringLiteral("supportNewTicket"));
  const VemtorTheme light = buildVemtorTheme();
  const VemtorTheme dark = buildVemtorDarkTheme();
  // Confirms that the icon is drawn in the light ink first; without this the later check for the
  // dark ink would not prove a change.
  QVERIFY(pixelsNear(refresh, light.ink) > 0);
  // Attached before the switch, so a reset of the model caused by the new theme is counted.
  QSignalSpy rowsRebuilt(f.screen->ticketModel(), &QAbstractItemModel::modelReset);
  QWidget *emptyConversation = f.conversationPane()->findChild<QWidget *>(QStringLiteral("supportEmpty"));
  QVERIFY(emptyConversation);
  saveLook(f.screen, "support-light");
  applyThemeLive(true);
  // An edge pixel may blend near the light ink by chance; the icon itself is drawn in the dark ink.
  QVERIFY(pixelsNear(refresh, dark.ink) > 0);
  // Light pixels must stay below an eighth of the dark ones: with 100 dark pixels, 12 light ones
  // pass (96) and 13 do not (104).
  QVERIFY(pixelsNear(refresh, light.ink) * 8 < pixelsNear(refresh, dark.ink));
  QVERIFY(pixelsNear(newTicket, dark.scheme.onPrimary) > 0);
  saveLook(f.screen, "support-dark");
  // The panes are not built again for the new theme.
  QCOMPARE(rowsRebuilt.count(), 0);
  // The same object as before the switch, so the panel was recoloured in place and not replaced by
  // a new one.
  QCOMPARE(f.conversationPane()->findChild<QWidget *>(QStringLiteral("supportEmpty")), emptyConversation);
  applyThemeLive(false);
}

// Supplies `main` with a QApplication and runs the slots. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SupportScreenTest)
#include "support_screen_test.moc"
