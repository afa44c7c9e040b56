// test-label: long-text
// The stand-in's long-text switch makes messages, bodies and reasons a pasted log of 120 KB:
// every screen that shows such a text opens with its beginning in place, drawn (no widget taller
// than the painter's range, which draws nothing), and with a way to the rest ("Show all"), which
// shows the whole text as written.
#include "backend/sample_long_texts.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/lists/admin_feedback_page.h"
#include "features/admin/lists/admin_reports_page.h"
#include "features/admin/lists/admin_support_page.h"
#include "features/feedback/feedback_screen.h"
#include "features/support/support_screen.h"
#include "support/chat_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextBlock>

namespace {

constexpr qsizetype kLength = 120000;
constexpr int kPainterRange = 32767;
// What every lengthened text holds after the sample's own words.
const QString kMarker = QStringLiteral("\n\nLog attached:\n");
const QString kEnd = QStringLiteral("End of log.");

enum class Screen { CustomerTicket, ConsoleTicket, ReportDialog, FeedbackEntry, ConsoleFeedback };

bool hasInk(QWidget *widget) {
  const QImage image = widget->grab(QRect(0, 0, widget->width(), qMin(widget->height(), 120))).toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 2; ++y)
    for (int x = 0; x < image.width() && colours.size() < 2; ++x) colours.insert(image.pixel(x, y));
  return colours.size() > 1;
}

// Every widget of every shown window that is taller or wider than the painter draws.
QStringList beyondThePaintersRange() {
  QStringList found;
  for (QWidget *widget : QApplication::allWidgets())
    if (widget->isVisible() && (widget->height() > kPainterRange || widget->width() > kPainterRange))
      found.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName() +
                   QStringLiteral(" %1x%2").arg(widget->width()).arg(widget->height()));
  return found;
}

// The "Show all" of the text a label shows: a button beside it.
QPushButton *showAllNear(QLabel *label) {
  for (QWidget *w = label->parentWidget(); w; w = w->parentWidget()) {
    for (QPushButton *button : w->findChildren<QPushButton *>())
      if (button->accessibleName() == QLatin1String("Show all") && button->isVisible()) return button;
    if (w->isWindow()) break;
  }
  return nullptr;
}

// The whole text that the open "Show all" view holds, as copied from it.
QString copiedFromFullView() {
  QDialog *dialog = nullptr;
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->objectName() == QLatin1String("fullTextDialog"))
      dialog = qobject_cast<QDialog *>(window);
  if (!dialog) return {};
  auto *view = dialog->findChild<QPlainTextEdit *>();
  if (!view) return {};
  // The view takes a long text in pieces; it is whole once it ends with the log's last line.
  if (!QTest::qWaitFor([view] { return view->document()->lastBlock().text().endsWith(kEnd); }, 20000)) return {};
  view->selectAll();
  view->copy();
  dialog->close();
  return QApplication::clipboard()->text();
}

// The labels under `root` that show a lengthened text: its beginning, as far as they go.
QList<QLabel *> longTextLabels(QWidget *root) {
  QList<QLabel *> out;
  for (QLabel *label : root->findChildren<QLabel *>())
    if (label->isVisible() && label->text().contains(kMarker)) out.append(label);
  return out;
}

void checkLabels(QWidget *root) {
  const QList<QLabel *> labels = longTextLabels(root);
  // The screen met the long texts: the checks below looked at them.
  QVERIFY2(!labels.isEmpty(), "no label shows a long text");
  for (QLabel *label : labels) {
    const QString shown = label->text();
    // Its beginning, drawn whole: the label has the height its lines need.
    QVERIFY2(shown.size() < 5000, qPrintable(QString::number(shown.size())));
    QVERIFY2(label->height() <= kPainterRange, qPrintable(QString::number(label->height())));
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(QStringLiteral("%1 of %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    QVERIFY2(hasInk(label), qPrintable(label->objectName()));
    // The rest, one press away, as written.
    QPushButton *showAll = showAllNear(label);
    QVERIFY2(showAll, qPrintable(QStringLiteral("no Show all beside ") + label->objectName()));
    showAll->click();
    const QString whole = copiedFromFullView();
    QVERIFY2(whole.size() >= kLength, qPrintable(QString::number(whole.size())));
    QVERIFY(whole.startsWith(shown.chopped(1).left(200)));
    QVERIFY(whole.endsWith(kEnd));
  }
}

// A painted card of `list` whose body is long: opened, its body within the painter's range, and
// its "Show all" pressed the way a screen reader presses it.
void checkPaintedCards(AdminCardList *list) {
  AdminCardModel *model = list->cardModel();
  int row = -1;
  for (int i = 0; i < model->cards().size() && row < 0; ++i)
    if (model->cards().at(i).body.contains(kMarker)) row = i;
  QVERIFY2(row >= 0, "no card holds a long text");
  const AdminCard card = model->cards().at(row);
  model->toggleOpen(card.key);
  list->scrollTo(model->index(row));
  QTest::qWait(50);
  if (!qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR"))
    saveLook(list->window(), QStringLiteral("long-text-open-card"));
  const AdminCardLayout &layout = list->cardDelegate()->layoutFor(card, true, list->viewport()->width());
  QVERIFY2(layout.height <= kPainterRange, qPrintable(QString::number(layout.height)));
  QVERIFY(layout.body.height() > 0);
  QAccessibleInterface *cardItem = QAccessible::queryAccessibleInterface(list)->child(row);
  QVERIFY(cardItem);
  QAccessibleInterface *showAll = nullptr;
  for (int i = 0; i < cardItem->childCount(); ++i)
    if (cardItem->child(i)->text(QAccessible::Name) == QLatin1String("Show all")) showAll = cardItem->child(i);
  QVERIFY2(showAll, "the card offers no Show all");
  showAll->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  const QString whole = copiedFromFullView();
  QCOMPARE(whole, card.body);
}

}  // namespace

Q_DECLARE_METATYPE(Screen)

class LongTextScreensTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void screensShowTheBeginningAndReachTheRest_data();
  void screensShowTheBeginningAndReachTheRest();
};

void LongTextScreensTest::screensShowTheBeginningAndReachTheRest_data() {
  QTest::addColumn<Screen>("screen");
  QTest::newRow("customer's support ticket") << Screen::CustomerTicket;
  QTest::newRow("console's support ticket") << Screen::ConsoleTicket;
  QTest::newRow("report review dialog") << Screen::ReportDialog;
  QTest::newRow("customer's feedback entry") << Screen::FeedbackEntry;
  QTest::newRow("console's feedback cards") << Screen::ConsoleFeedback;
}

void LongTextScreensTest::screensShowTheBeginningAndReachTheRest() {
  QFETCH(Screen, screen);
  const bool console =
      screen == Screen::ConsoleTicket || screen == Screen::ReportDialog || screen == Screen::ConsoleFeedback;
  // The sample account for the customer's screens, the sample administrator for the console's.
  std::unique_ptr<ChatFixture> customer;
  std::unique_ptr<admin_fixture::Fixture> admin;
  std::unique_ptr<QWidget> customerRoot;  // goes before the fixture it shows
  QWidget *root = nullptr;
  if (console) {
    admin = std::make_unique<admin_fixture::Fixture>();
    sample_long_texts::install(admin->server, nullptr, kLength);
    root = &admin->root;
  } else {
    customer = std::make_unique<ChatFixture>();
    sample_long_texts::install(customer->server, nullptr, kLength);
    customerRoot = std::make_unique<QWidget>();
    root = customerRoot.get();
    new AppLocalizationsScope(root, QLocale(QLocale::English));
    AppState::provide(root, customer->state.get());
    root->resize(1180, 860);
  }
  QWidget *shown = nullptr;
  switch (screen) {
    case Screen::CustomerTicket: {
      auto *support = new SupportScreen([] {}, false, root);
      support->setGeometry(root->rect());
      root->show();
      QVERIFY(QTest::qWaitFor([support] { return !support->tickets().isEmpty(); }, 10000));
      support->select(support->tickets().first().id);
      QVERIFY(support->conversation());
      shown = support;
      break;
    }
    case Screen::ConsoleTicket: {
      auto *support = new AdminSupportPage(root);
      support->setGeometry(root->rect());
      root->show();
      QVERIFY(QTest::qWaitFor([support] { return !support->tickets().isEmpty(); }, 10000));
      for (const SupportTicket &ticket : support->tickets())
        for (const SupportMessage &message : ticket.messages)
          if (message.body.contains(kMarker) && !support->detail()) support->select(ticket.id);
      QVERIFY(support->detail());
      shown = support;
      break;
    }
    case Screen::ReportDialog: {
      auto *reports = new AdminReportsPage(root);
      reports->setGeometry(root->rect());
      root->show();
      QVERIFY(QTest::qWaitFor([reports] { return reports->list()->cardModel()->rowCount() > 0; }, 10000));
      // The cards show the reasons and details in a line or two.
      for (int row = 0; row < reports->list()->cardModel()->rowCount(); ++row) {
        const AdminCard &card = reports->list()->cardModel()->cards().at(row);
        QVERIFY(reports->list()->cardDelegate()->layoutFor(card, false, reports->list()->viewport()->width()).height <
                400);
      }
      const QModelIndex first = reports->list()->model()->index(0, 0);
      reports->list()->cardDelegate()->activate(first, {AdminCardPart::Card});
      shown = admin_fixture::openDialog<AdminReportReviewDialog>(root);
      QVERIFY(shown);
      break;
    }
    case Screen::FeedbackEntry: {
      auto *feedback = new FeedbackScreen([] {}, false, root);
      feedback->setGeometry(root->rect());
      root->show();
      QVERIFY(QTest::qWaitFor([feedback] { return !feedback->cards().isEmpty(); }, 10000));
      feedback->cards().first()->setExpanded(true);
      shown = feedback;
      break;
    }
    case Screen::ConsoleFeedback: {
      auto *feedback = new AdminFeedbackPage(root);
      feedback->setGeometry(root->rect());
      root->show();
      QVERIFY(QTest::qWaitFor([feedback] { return !feedback->entries().isEmpty(); }, 10000));
      shown = feedback;
      break;
    }
  }
  QTest::qWait(100);
  if (!qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR"))
    saveLook(shown->window(), QStringLiteral("long-text-") + QString::fromLatin1(QTest::currentDataTag())
                                                                 .replace(QLatin1Char(' '), QLatin1Char('-'))
                                                                 .remove(QLatin1Char('\'')));
  QStringList beyond = beyondThePaintersRange();
  QVERIFY2(beyond.isEmpty(), qPrintable(beyond.join(QLatin1Char('\n'))));
  if (screen == Screen::ConsoleFeedback)
    checkPaintedCards(static_cast<AdminFeedbackPage *>(shown)->list());
  else
    checkLabels(shown);
  if (QTest::currentTestFailed()) return;
  beyond = beyondThePaintersRange();
  QVERIFY2(beyond.isEmpty(), qPrintable(beyond.join(QLatin1Char('\n'))));
}

QTEST_MAIN(LongTextScreensTest)
#include "long_text_screens_test.moc"
