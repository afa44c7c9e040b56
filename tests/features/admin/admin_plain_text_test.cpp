// test-label: console
// Names, subjects, messages and reasons that customers or the server wrote reach the console's
// screens as typed: tags stay visible, a link is not a link and an image tag loads nothing.
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/dialogs/admin_step_up_dialog.h"
#include "features/admin/lists/admin_reports_page.h"
#include "features/admin/lists/admin_support_page.h"
#include "features/admin/lists/admin_ticket_detail.h"

#include <QAccessible>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace admin_fixture;

namespace {

// Texts that a label guessing rich text would draw as markup.
struct Marked {
  // Each text holds complete tags, so a label that took it for markup would read back without them
  // and the comparison in the test would fail.
  QString bold = QStringLiteral("<b>Invoice</b> wrong");
  QString italic = QStringLiteral("Ilir <i>Sopi</i>");
  QString link = QStringLiteral("<a href=\"https://pay.example.test\">pay here</a>");
  QString image;  // an image tag pointing at a tall local picture
};

// Each value needs a data row and a case in the test's switch. The case must set the widget to
// look at, which starts out null and is used after the switch.
enum class Screen { SupportTicket, ReportReview, HealthCard, StepUpSentLine };

// What a screen reader reads of a label: the drawn text (markup is read as its plain text).
QString readName(QLabel *label) {
  // Without an accessible interface the result is empty. An empty name contains none of the
  // expected texts, so the test fails instead of crashing.
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

}  // namespace

// The enum travels through QVariant as a test column. The macro specialises a Qt template, so it
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Screen)

class AdminPlainTextTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void screensShowTheTagsAsTyped_data();
  void screensShowTheTagsAsTyped();

 private:
  // Lives as long as the test object, so the picture is on disk for every row.
  QTemporaryDir dir_;
  Marked marked_;
};

void AdminPlainTextTest::initTestCase() {
  applyScreenshotTheme();
  // A failure here keeps the rows from running. Otherwise the image text could stay empty, and
  // every label contains an empty text.
  QVERIFY(dir_.isValid());
  const QString picture = dir_.filePath(QStringLiteral("tall.png"));
  // At 400 pixels the picture is twice the 200 the test allows a label, so drawing it would show
  // in the size hint. A new QImage holds undefined pixels until it is filled.
  QImage image(40, 400, QImage::Format_RGB32);
  image.fill(Qt::red);
  QVERIFY(image.save(picture));
  marked_.image = QStringLiteral("<img src=\"%1\">").arg(picture);
}

void AdminPlainTextTest::screensShowTheTagsAsTyped_data() {
  QTest::addColumn<Screen>("screen");
  QTest::newRow("support ticket in the console") << Screen::SupportTicket;
  QTest::newRow("report review dialog") << Screen::ReportReview;
  QTest::newRow("health card") << Screen::HealthCard;
  QTest::newRow("step-up's sent line") << Screen::StepUpSentLine;
}

// Runs once per row with a fresh fixture. The case builds its screen and lists the expected texts,
// and the code after the switch checks them the same way for all four.
void AdminPlainTextTest::screensShowTheTagsAsTyped() {
  QFETCH(Screen, screen);
  Fixture f;
  const Marked &m = marked_;
  QWidget *shown = nullptr;
  QStringList typed;  // each must be read, tags and all, from some label
  switch (screen) {
    case Screen::SupportTicket: {
      const QJsonObject ticket{
          {"id", 1},
          {"reference", "SUP-1"},
          {"subject", m.bold},
          {"priority", "high"},
          {"status", "waiting_for_support"},
          {"user", QJsonObject{{"id", 5}, {"name", m.italic}, {"company", QJsonObject{{"company_name", m.link}}}}},
          {"messages", QJsonArray{QJsonObject{
                           {"id", 10}, {"body", m.image}, {"sender", QJsonObject{{"id", 5}, {"name", m.italic}}}}}}};
      // Set before the page is built, so that its first load already gets this ticket.
      f.answer(QStringLiteral("/admin/support-tickets"),
               QJsonObject{{"data", QJsonObject{{"data", QJsonArray{ticket}}}}});
      auto *support = new AdminSupportPage(&f.root);
      support->setGeometry(f.root.rect());
      f.root.show();
      // The end of loading alone would not prove that the ticket arrived, so the row count is
      // checked too.
      QVERIFY(QTest::qWaitFor([support] { return !support->isLoading() && support->list()->model()->rowCount() == 1; },
                              10000));
      support->select(1);
      QVERIFY(support->detail());
      shown = support->detail();
      typed = {m.bold, m.italic, m.link, m.image};
      break;
    }
    case Screen::ReportReview: {
      const QJsonObject json{
          {"id", 8},
          {"reason", m.bold},
          {"details", m.link},
          {"evidence", QJsonObject{{"recent_messages",
                                    QJsonArray{QJsonObject{
                                        {"sender_name", m.italic}, {"body", m.image}, {"message_type", "text"}}}}}}};
      // Writing the object out and parsing it again gives the report the form that parseJsonObject
      // returns.
      auto *dialog =
          new AdminReportReviewDialog(AdminReport::fromJson(parseJsonObject(QJsonDocument(json).toJson())), &f.root);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->show();
      shown = dialog;
      typed = {m.bold, m.link, m.italic, m.image};
      break;
    }
    case Screen::HealthCard: {
      auto *card =
          new AdminStatusCard(m.bold, QStringLiteral("mail_outline"), QStringLiteral("failed"), m.image, {}, &f.root);
      card->show();
      shown = card;
      typed = {m.bold, m.image};
      break;
    }
    case Screen::StepUpSentLine: {
      // Capturing m, a reference, by value copies the texts into the handler, which then depends
      // on no local variable.
      f.server.route("POST", QStringLiteral("/api/admin/finance/verification/sms"), [m](const StandinRequest &) {
        return StandinResponse::json(
            QJsonObject{{"challenge_id", 4}, {"delivery_channel", m.italic}, {"masked_phone", m.image}});
      });
      auto *dialog = new AdminStepUpDialog(f.state->api(), false, &f.root);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->show();
      dialog->sendButton()->click();
      // The line that names channel and phone needs the server's answer, so the test waits until
      // the challenge id is there.
      QVERIFY(QTest::qWaitFor([dialog] { return dialog->challengeId().has_value(); }, 5000));
      shown = dialog;
      // The two-argument arg() fills both places in one pass, so a percent sign within the first
      // text could not be taken for a place.
      typed = {QStringLiteral("Code sent by %1 to %2.").arg(m.italic, m.image)};
      break;
    }
  }
  // Lets pending events run before the labels are read.
  QTest::qWait(20);
  const QList<QLabel *> labels = shown->findChildren<QLabel *>();
  for (const QString &text : typed) {
    bool read = false;
    // The text may stand inside a longer line, and one label that reads it is enough.
    for (QLabel *label : labels) read = read || readName(label).contains(text);
    QVERIFY2(read, qPrintable(QStringLiteral("no label reads \"%1\" as typed").arg(text)));
  }
  // The image tag drew no picture: the label that holds it is one or a few lines high.
  for (QLabel *label : labels)
    if (label->text().contains(m.image)) QVERIFY2(label->sizeHint().height() < 200, qPrintable(label->text()));
}

QTEST_MAIN(AdminPlainTextTest)
#include "admin_plain_text_test.moc"
