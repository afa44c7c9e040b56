// test-label: admin-tickets
// The console's support inbox: what the list and the conversation show, the bodies of a reply, a
// note and a priority change, one change at a time per ticket, the selection across reloads, and
// the composer's draft of each ticket, which a send for another ticket or a late answer never
// touches.
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/lists/admin_support_page.h"
#include "shared/message_bar.h"
#include "shared/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace admin_fixture;

namespace {

const QString kTicketsPath = QStringLiteral("/admin/support-tickets");

QJsonObject ticket(qint64 id, const QString &subject, bool withUser = true) {
  QJsonObject t{{"id", id},
                {"reference", QStringLiteral("SUP-%1").arg(id)},
                {"subject", subject},
                {"priority", "high"},
                {"status", "waiting_for_support"},
                {"messages", QJsonArray{QJsonObject{{"id", id * 10},
                                                    {"body", "Please help."},
                                                    {"sender", QJsonObject{{"id", 5}, {"name", "Ilir"}}}}}}};
  if (withUser)
    t.insert("user",
             QJsonObject{{"id", 5}, {"name", "Ilir Sopi"}, {"company", QJsonObject{{"company_name", "Sopi Trans"}}}});
  return t;
}

QJsonObject page(const QJsonArray &tickets) { return QJsonObject{{"data", QJsonObject{{"data", tickets}}}}; }

struct Inbox : Fixture {
  AdminSupportPage *open() {
    auto *support = new AdminSupportPage(&root);
    support->setGeometry(root.rect());
    root.show();
    waitLoaded(support);
    return support;
  }
  static void waitLoaded(AdminSupportPage *support) {
    QVERIFY(QTest::qWaitFor([support] { return !support->isLoading(); }, 10000));
  }
  // PUTs of a ticket answer its ticket with the body applied after `delayMs`, and the list
  // answers the tickets as they now stand.
  void answerUpdates(const QJsonArray &list, int delayMs = 0) {
    auto tickets = std::make_shared<QJsonArray>(list);
    server.route("GET", QStringLiteral("/api") + kTicketsPath, [tickets](const StandinRequest &request) {
      return sample::adminAuthorized(request)
                 ? StandinResponse::json(page(*tickets))
                 : StandinResponse::json(QJsonObject{{"message", "Unauthenticated."}}, 401);
    });
    server.route("PUT", QStringLiteral("/api/admin/support-tickets/{id}"), [tickets, delayMs](const StandinRequest &r) {
      for (qsizetype i = 0; i < tickets->size(); ++i) {
        QJsonObject t = tickets->at(i).toObject();
        if (QString::number(t.value("id").toInteger()) != r.params.value("id")) continue;
        const QJsonObject body = r.json();
        for (const QString &key : {QStringLiteral("priority"), QStringLiteral("status")})
          if (body.contains(key)) t.insert(key, body.value(key));
        tickets->replace(i, t);
        StandinResponse response = StandinResponse::json(QJsonObject{{"data", t}});
        response.delayMs = delayMs;
        return response;
      }
      return StandinResponse::json(QJsonObject{{"message", "Ticket not found."}}, 404);
    });
  }
};

void type(AdminTicketDetail *detail, const QString &text) { detail->field()->setPlainText(text); }

}  // namespace

class AdminTicketsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { applyScreenshotTheme(); }
  void listAndStatesFollowTheAnswer();
  void reloadWithoutTheSelectedTicketClearsTheSelection();
  void replyNoteAndChoicesSendTheirBodies();
  void draftsBelongToTheirTickets();
  void aTicketTakesOneChangeAtATime();
  void headerPlacesTheListsByItsWidth();
  void consoleShowsTheInbox();
  void replyKeepsTheKeyboard();
};

void AdminTicketsTest::listAndStatesFollowTheAnswer() {
  Inbox f;
  // An answer without the inner list is an empty inbox.
  f.answer(kTicketsPath, QJsonObject{{"data", QJsonObject{}}});
  AdminSupportPage *support = f.open();
  QVERIFY(!support->error());
  QVERIFY(support->emptyLabel()->isVisible());
  QCOMPARE(support->emptyLabel()->text(), "No support tickets.");
  const StandinRequest request = f.to("GET", kTicketsPath).first();
  QCOMPARE(request.query.queryItemValue("per_page"), "100");

  // A refused load names its failure on the button that loads again.
  f.answer(kTicketsPath, QJsonObject{{"message", "Support is offline."}}, 503);
  support->refreshButton()->click();
  Inbox::waitLoaded(support);
  QVERIFY(support->retryButton()->isVisible());
  QCOMPARE(support->retryButton()->text(), "Support is offline.");

  f.answer(kTicketsPath, page({ticket(1, "Invoice wrong"), ticket(2, "No owner", false)}));
  support->retryButton()->click();
  Inbox::waitLoaded(support);
  QVERIFY(!support->error());
  QCOMPARE(support->countLabel()->text(), "2 support tickets");
  const QList<AdminCard> &cards = support->list()->cardModel()->cards();
  QCOMPARE(cards.size(), 2);
  QCOMPARE(cards[0].subtitles, (QStringList{"SUP-1", "Ilir Sopi", "High - Waiting for support"}));
  QCOMPARE(cards[1].subtitles.at(1), "Unknown user");
  QVERIFY(!cards[0].tint.isValid());
  QVERIFY(support->placeholder()->isVisible());
  QCOMPARE(support->placeholder()->text(), "Select a ticket to open the conversation.");

  support->select(2);
  QVERIFY(support->list()->cardModel()->cards()[1].tint.isValid());
  QVERIFY(support->detail());
  QCOMPARE(support->detail()->subtitle()->text(), "SUP-2 - Unknown user");
  support->select(1);
  QCOMPARE(support->detail()->subtitle()->text(), "SUP-1 - Ilir Sopi - Sopi Trans");
}

void AdminTicketsTest::reloadWithoutTheSelectedTicketClearsTheSelection() {
  Inbox f;
  f.answer(kTicketsPath, page({ticket(1, "First"), ticket(2, "Second")}));
  AdminSupportPage *support = f.open();
  support->select(2);
  QVERIFY(support->detail());

  // The same ticket again keeps it open; a list without it closes it.
  support->refreshButton()->click();
  Inbox::waitLoaded(support);
  QCOMPARE(support->selectedId(), 2);
  f.answer(kTicketsPath, page({ticket(1, "First")}));
  support->refreshButton()->click();
  Inbox::waitLoaded(support);
  QCOMPARE(support->selectedId(), std::nullopt);
  QVERIFY(!support->detail());
  QVERIFY(support->placeholder()->isVisible());
}

void AdminTicketsTest::replyNoteAndChoicesSendTheirBodies() {
  Inbox f;
  const QJsonArray tickets{ticket(1, "First"), ticket(2, "Second")};
  f.answer(kTicketsPath, page(tickets));
  f.answerUpdates(tickets);
  AdminSupportPage *support = f.open();
  support->select(1);
  AdminTicketDetail *detail = support->detail();
  const QString path = kTicketsPath + "/1";

  // Blanks send nothing.
  type(detail, "  \n ");
  detail->sendButton()->click();
  QTest::qWait(100);
  QVERIFY(f.to("PUT", path).isEmpty());

  type(detail, "  We have fixed the invoice.  ");
  detail->sendButton()->click();
  QTRY_COMPARE(f.to("PUT", path).size(), 1);
  QCOMPARE(
      f.to("PUT", path).at(0).json(),
      (QJsonObject{{"message", "We have fixed the invoice."}, {"internal", false}, {"status", "waiting_for_user"}}));
  // The answer is the ticket now, in its place; the field is empty, the switch as it was.
  QTRY_COMPARE(support->tickets().first().status, "waiting_for_user");
  QCOMPARE(support->list()->cardModel()->cards().first().subtitles.at(2), "High - Waiting for user");
  QCOMPARE(detail->statusBox()->currentData().toString(), "waiting_for_user");
  QTRY_COMPARE(detail->field()->toPlainText(), "");

  detail->internalSwitch()->click();
  QVERIFY(detail->internalSwitch()->isOn());
  QCOMPARE(detail->field()->placeholderText(), "Add an internal note");
  type(detail, "Refund approved by finance");
  detail->sendButton()->click();
  QTRY_COMPARE(f.to("PUT", path).size(), 2);
  QCOMPARE(f.to("PUT", path).at(1).json(),
           (QJsonObject{{"message", "Refund approved by finance"}, {"internal", true}}));
  QTRY_COMPARE(detail->field()->toPlainText(), "");
  QVERIFY(detail->internalSwitch()->isOn());

  // A chosen priority sends only itself; the value the ticket has sends nothing.
  detail->priorityBox()->setCurrentIndex(detail->priorityBox()->findData("urgent"));
  emit detail->priorityBox()->activated(detail->priorityBox()->currentIndex());
  QTRY_COMPARE(f.to("PUT", path).size(), 3);
  QCOMPARE(f.to("PUT", path).at(2).json(), (QJsonObject{{"priority", "urgent"}}));
  QTRY_COMPARE(support->tickets().first().priority, "urgent");
  emit detail->priorityBox()->activated(detail->priorityBox()->currentIndex());
  QTest::qWait(100);
  QCOMPARE(f.to("PUT", path).size(), 3);

  // A refused status shows why and leaves the ticket as it was.
  f.server.route("PUT", "/api/admin/support-tickets/{id}",
                 StandinResponse::json(QJsonObject{{"message", "The selected status is invalid."}}, 422));
  detail->statusBox()->setCurrentIndex(detail->statusBox()->findData("closed"));
  emit detail->statusBox()->activated(detail->statusBox()->currentIndex());
  QTRY_VERIFY(MessageBar::current(support) &&
              MessageBar::current(support)->text() == "The selected status is invalid.");
  // The list was loaded again (the server may have carried a refused change out) and holds it
  // as it was.
  QTRY_VERIFY(support->changes()->isIdle() && !support->isLoading());
  QCOMPARE(detail->statusBox()->currentData().toString(), "waiting_for_user");
  QCOMPARE(support->tickets().first().status, "waiting_for_user");
}

void AdminTicketsTest::draftsBelongToTheirTickets() {
  Inbox f;
  const QJsonArray tickets{ticket(1, "First"), ticket(2, "Second")};
  f.answer(kTicketsPath, page(tickets));
  f.answerUpdates(tickets);
  AdminSupportPage *support = f.open();
  AdminTicketDetail *detail = nullptr;

  // Typed for the first ticket, sent for the second: the first one's draft is intact.
  support->select(1);
  detail = support->detail();
  type(detail, "Draft for the first customer");
  detail->internalSwitch()->click();
  support->select(2);
  QCOMPARE(detail->field()->toPlainText(), "");
  QVERIFY(!detail->internalSwitch()->isOn());
  type(detail, "Answer for the second customer");
  detail->sendButton()->click();
  QTRY_COMPARE(f.to("PUT", kTicketsPath + "/2").size(), 1);
  QTRY_COMPARE(detail->field()->toPlainText(), "");
  QVERIFY(f.to("PUT", kTicketsPath + "/1").isEmpty());
  support->select(1);
  QCOMPARE(detail->field()->toPlainText(), "Draft for the first customer");
  QVERIFY(detail->internalSwitch()->isOn());

  // A slow answer for the first ticket comes after the administrator chose the second one.
  f.answerUpdates(tickets, 400);
  detail->sendButton()->click();
  QVERIFY(!detail->sendButton()->isEnabled());
  support->select(2);
  QVERIFY(detail->sendButton()->isEnabled());
  type(detail, "Still typing for the second");
  QTRY_COMPARE(f.to("PUT", kTicketsPath + "/1").size(), 1);
  QTest::qWait(600);
  QCOMPARE(support->selectedId(), 2);
  QCOMPARE(detail->ticket().id, 2);
  QCOMPARE(detail->field()->toPlainText(), "Still typing for the second");
  // The sent draft is gone with its answer.
  support->select(1);
  QCOMPARE(detail->field()->toPlainText(), "");
}

void AdminTicketsTest::aTicketTakesOneChangeAtATime() {
  Inbox f;
  const QJsonArray tickets{ticket(1, "First"), ticket(2, "Second")};
  f.answer(kTicketsPath, page(tickets));
  f.answerUpdates(tickets, 400);
  AdminSupportPage *support = f.open();
  support->select(1);
  AdminTicketDetail *detail = support->detail();
  const auto actionsOn = [detail] {
    return detail->priorityBox()->isEnabled() && detail->statusBox()->isEnabled() && detail->sendButton()->isEnabled();
  };
  QVERIFY(actionsOn());

  // A slow status change: the ticket's other changes wait for its answer.
  detail->statusBox()->setCurrentIndex(detail->statusBox()->findData("resolved"));
  emit detail->statusBox()->activated(detail->statusBox()->currentIndex());
  QVERIFY(!actionsOn());
  emit detail->priorityBox()->activated(detail->priorityBox()->findData("low"));
  type(detail, "Closing this now.");
  detail->sendButton()->click();
  // Another ticket is free meanwhile.
  support->select(2);
  QVERIFY(actionsOn());
  support->select(1);
  QVERIFY(!actionsOn());
  QTRY_VERIFY(actionsOn());
  QCOMPARE(f.to("PUT", kTicketsPath + "/1").size(), 1);
  QCOMPARE(f.to("PUT", kTicketsPath + "/1").first().json(), (QJsonObject{{"status", "resolved"}}));
  QCOMPARE(support->tickets().first().status, "resolved");
  QCOMPARE(detail->statusBox()->currentData().toString(), "resolved");
  QCOMPARE(detail->field()->toPlainText(), "Closing this now.");
}

void AdminTicketsTest::headerPlacesTheListsByItsWidth() {
  Inbox f;
  f.answer(kTicketsPath, page({ticket(1, "First")}));
  AdminSupportPage *support = f.open();
  support->select(1);
  AdminTicketDetail *detail = support->detail();
  for (const auto &[width, beside] : {std::pair{1400, true}, std::pair{900, false}}) {
    f.root.resize(width, 800);
    support->setGeometry(f.root.rect());
    QTRY_COMPARE(detail->choicesBesideTitle(), beside);
    QCOMPARE(detail->width() >= AdminTicketDetail::kWideWidth, beside);
  }
}

void AdminTicketsTest::consoleShowsTheInbox() {
  Fixture f;
  AdminScreen *screen = f.open();
  screen->navigation()->selectDestination(kAdminSupportTab);
  auto *support = qobject_cast<AdminSupportPage *>(screen->page(kAdminSupportTab));
  QVERIFY(support);
  Inbox::waitLoaded(support);
  QCOMPARE(support->tickets().size(), 8);
  screenshot(screen, "admin_support_list");
  // The sample user's ticket with the team's internal note.
  support->select(147);
  QVERIFY(support->detail());
  screenshot(screen, "admin_support_ticket");
  support->detail()->internalSwitch()->click();
  type(support->detail(), "Finance confirmed the new VAT number.");
  screenshot(screen, "admin_support_note");
}

void AdminTicketsTest::replyKeepsTheKeyboard() {
  Inbox f;
  const QJsonArray tickets{ticket(1, "First")};
  f.answer(kTicketsPath, page(tickets));
  f.answerUpdates(tickets, 200);
  AdminSupportPage *support = f.open();
  support->select(1);
  AdminTicketDetail *detail = support->detail();
  f.root.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&f.root));
  detail->field()->setFocus();
  QTest::keyClicks(detail->field(), "Fixed, thank you.");
  // Sent from the button, by the keyboard: Tab to it and press Space.
  detail->sendButton()->setFocus();
  QTest::keyClick(detail->sendButton(), Qt::Key_Space);
  QTRY_COMPARE(f.to("PUT", kTicketsPath + "/1").size(), 1);
  QTRY_COMPARE(detail->field()->toPlainText(), "");
  QTRY_VERIFY(detail->sendButton()->isEnabled());
  QCOMPARE(QApplication::focusWidget(), detail->field());
  QTest::keyClicks(QApplication::focusWidget(), "Next");
  QCOMPARE(detail->field()->toPlainText(), "Next");

  // A status chosen by the keyboard: the list is off while the change is on its way, and the
  // keyboard comes back to it after.
  detail->statusBox()->setFocus();
  QTest::keyClick(detail->statusBox(), Qt::Key_Down);
  QVERIFY(!detail->statusBox()->isEnabled());
  QTRY_VERIFY(detail->statusBox()->isEnabled());
  QCOMPARE(f.to("PUT", kTicketsPath + "/1").size(), 2);
  QCOMPARE(QApplication::focusWidget(), detail->statusBox());
}

QTEST_MAIN(AdminTicketsTest)
#include "admin_tickets_test.moc"
