// test-label: long-text
// A text of any length that another person wrote: what stands in place is its beginning, found
// without reading further, the one-line forms (an elided line, a few wrapped lines) cost what
// they show, and "Show all" opens the whole text in a view that takes it in pieces, in
// paragraphs of bounded length even when a megabyte stands on one line, and copies the text
// exactly as written. The kit's plain label bounds any text it is given the same way.
#include "shared/long_text.h"
#include "backend/sample_long_texts.h"
#include "shared/elided_text.h"
#include "shared/full_text_view.h"
#include "shared/plain_text.h"
#include "support/loop_watch.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

constexpr QChar kEllipsis(0x2026);
constexpr int kPainterRange = 32767;

QString repeated(const QString &piece, qsizetype size) {
  QString out;
  while (out.size() < size) out += piece;
  return out.left(size);
}

}  // namespace

class LongTextTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void beginningReadsNoFurtherThanItsBound_data();
  void beginningReadsNoFurtherThanItsBound();
  void oneLineFormsCostWhatTheyShow();
  void showAllOpensTheWholeTextAsWritten_data();
  void showAllOpensTheWholeTextAsWritten();
  void widthFollowsTheShownLines();
  void selectableBeginningIsAsTallAsItsLines_data();
  void selectableBeginningIsAsTallAsItsLines();
  void plainLabelBoundsWhatItIsGiven_data();
  void plainLabelBoundsWhatItIsGiven();
};

void LongTextTest::beginningReadsNoFurtherThanItsBound_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<bool>("cut");
  const QString words = repeated(QStringLiteral("route checked "), 5000);
  QTest::newRow("short text stays whole")
      << QStringLiteral("Loading now\nat ramp 4.") << QStringLiteral("Loading now\nat ramp 4.") << false;
  QTest::newRow("exactly the bound") << repeated(QStringLiteral("a"), 3000) << repeated(QStringLiteral("a"), 3000)
                                     << false;
  // A cut within a word goes back to the word's start.
  QTest::newRow("long words cut at a word") << words << words.left(2996).trimmed() + kEllipsis << true;
  QTest::newRow("one line without a blank") << repeated(QStringLiteral("JVBERi0x"), 1200000)
                                            << repeated(QStringLiteral("JVBERi0x"), 3000) + kEllipsis << true;
  QTest::newRow("many short lines") << repeated(QStringLiteral("ok\n"), 300)
                                    << repeated(QStringLiteral("ok\n"), 120).left(119) + kEllipsis << true;
  // An emoji is two characters; the cut never parts them.
  QTest::newRow("surrogate pair at the bound") << repeated(QStringLiteral("a"), 2999) + QStringLiteral("😀 more")
                                               << repeated(QStringLiteral("a"), 2999) + kEllipsis << true;
}

void LongTextTest::beginningReadsNoFurtherThanItsBound() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QFETCH(bool, cut);
  const long_text::Beginning beginning = long_text::beginningOf(text, 3000, 40);
  QCOMPARE(beginning.text, shown);
  QCOMPARE(beginning.cut, cut);
}

void LongTextTest::oneLineFormsCostWhatTheyShow() {
  const QString huge =
      sample_long_texts::lengthened(QStringLiteral("Asked for payment outside the platform."), 1200000);
  const QString blob = repeated(QStringLiteral("JVBERi0x"), 1200000);
  QWidget host;
  const QFontMetrics metrics(host.font());
  // The thread's own processor time, which a busy machine does not stretch.
  const double start = screen_walk::LoopWatch::threadCpuMs();
  // Qt's own elision measures the whole text first (seconds for a megabyte).
  const QString right = long_text::elided(metrics, huge, 300);
  const QString middle = long_text::elided(metrics, blob + QStringLiteral(".pdf"), 300, Qt::ElideMiddle);
  auto *wrapped = new ElidedText(3, &host);
  wrapped->resize(400, 80);
  wrapped->setText(blob);
  const QStringList lines = wrapped->visibleLines();
  // Far below the seconds that measuring the whole megabyte takes.
  const double took = screen_walk::LoopWatch::threadCpuMs() - start;
  QVERIFY2(took < 1000, qPrintable(QString::number(qRound(took))));
  QVERIFY(right.startsWith(QStringLiteral("Asked for")));
  QVERIFY(right.endsWith(kEllipsis));
  QVERIFY(metrics.horizontalAdvance(right) <= 300);
  QVERIFY(middle.startsWith(QStringLiteral("JVBE")));
  QVERIFY(middle.endsWith(QStringLiteral(".pdf")));
  QCOMPARE(lines.size(), 3);
  QVERIFY(lines.last().endsWith(kEllipsis));
  QVERIFY(wrapped->accessibleName().size() <= long_text::kLineChars + 1);
  // On one line: a painter draws what follows a kept line break below, out of a one-line room.
  const QString city =
      long_text::elided(metrics, sample_long_texts::lengthened(QStringLiteral("Skopje"), 1200000), 300);
  QVERIFY2(city.startsWith(QStringLiteral("Skopje")) && !city.contains(QLatin1Char('\n')), qPrintable(city));
  // Short texts elide as Qt does.
  QCOMPARE(long_text::elided(metrics, QStringLiteral("Prishtinë"), 300), QStringLiteral("Prishtinë"));
  QCOMPARE(long_text::lineOf(QStringLiteral("a\nb")), QStringLiteral("a b"));
}

void LongTextTest::showAllOpensTheWholeTextAsWritten_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("a pasted log") << sample_long_texts::lengthened(QStringLiteral("The upload fails."), 1200000);
  QTest::newRow("a megabyte on one line") << repeated(QStringLiteral("JVBERi0xLjcK "), 1200000);
  QTest::newRow("line ends of every kind") << QStringLiteral("first\r\nsecond\rthird") + QChar(0x2029) +
                                                  repeated(QStringLiteral("x"), 9000) + QStringLiteral("\n\nend\n");
}

void LongTextTest::showAllOpensTheWholeTextAsWritten() {
  QFETCH(QString, text);
  QWidget window;
  window.resize(900, 700);
  auto *shown = new LongText(text, &window);
  shown->setTitle(QStringLiteral("Arben Krasniqi"));
  shown->label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
  shown->setGeometry(10, 10, 600, 600);
  window.show();
  QVERIFY(shown->isCut());
  QVERIFY(shown->showAllButton()->isVisibleTo(&window));
  QCOMPARE(shown->showAllButton()->accessibleName(), QStringLiteral("Show all"));
  // The beginning in place, as plain text, selectable as the screen made it, within the painter's range.
  QVERIFY(shown->label()->text().size() <= long_text::kShownChars + 1);
  QVERIFY(text.startsWith(shown->label()->text().chopped(1).left(100)));
  QCOMPARE(shown->label()->textFormat(), Qt::PlainText);
  QCOMPARE(shown->label()->textInteractionFlags(), Qt::TextSelectableByMouse);
  QVERIFY(shown->label()->heightForWidth(160) < kPainterRange);

  shown->showAllButton()->click();
  auto *dialog = window.findChild<QDialog *>(QStringLiteral("fullTextDialog"));
  QVERIFY(dialog);
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Arben Krasniqi"));
  auto *view = dialog->findChild<FullTextView *>();
  QVERIFY(view);
  // The view takes the text in pieces over several turns of the event loop, and no paragraph,
  // which it lays out whole once in sight, holds more than a few thousand characters.
  QCOMPARE(view->isComplete(), text.size() <= 64 * 1024);
  QTRY_VERIFY_WITH_TIMEOUT(view->isComplete(), 20000);
  int longest = 0;
  for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
    longest = qMax(longest, block.length());
  QVERIFY2(longest <= 4001, qPrintable(QString::number(longest)));
  QVERIFY(view->isReadOnly());
  QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByMouse);

  // Scrolled to the end, the view shows it, and what is copied is the text as written.
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  (void)view->viewport()->grab();
  view->selectAll();
  view->copy();
  QCOMPARE(QApplication::clipboard()->text(), text);
  // A part that spans shown breaks copies without them.
  QTextCursor part = view->textCursor();
  part.setPosition(2);
  part.setPosition(view->document()->characterCount() - 3, QTextCursor::KeepAnchor);
  view->setTextCursor(part);
  view->copy();
  QCOMPARE(QApplication::clipboard()->text(), text.mid(2, text.size() - 4));
  dialog->close();
}

void LongTextTest::widthFollowsTheShownLines() {
  QWidget window;
  auto *narrow = new LongText(QStringLiteral("OK."), &window);
  narrow->setWidthRange(160, 576);
  auto *wide = new LongText(repeated(QStringLiteral("word "), 1200000), &window);
  wide->setWidthRange(160, 576);
  const QSize narrowHint = narrow->sizeHint();
  const QSize wideHint = wide->sizeHint();
  QCOMPARE(narrowHint.width(), narrow->label()->fontMetrics().horizontalAdvance(QStringLiteral("OK.")) + 4);
  QCOMPARE(wideHint.width(), 576);
  QVERIFY(wideHint.height() < kPainterRange);
  QVERIFY(!narrow->showAllButton()->isVisibleTo(&window));
}

void LongTextTest::selectableBeginningIsAsTallAsItsLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("pointSize");
  const QString prose = QStringLiteral(
      "The consignee refused the delivery: two pallets were damaged on arrival and the CMR did not "
      "match the order. ");
  QTest::newRow("prose") << repeated(prose, 600) << 0;
  QTest::newRow("prose, larger text") << repeated(prose, 600) << 17;
  QTest::newRow("paragraphs and a blank line")
      << prose + QStringLiteral("\n\n") + prose + QStringLiteral("\n") + prose << 0;
  QTest::newRow("windows line ends") << prose + QStringLiteral("\r\n") + prose + QStringLiteral("\r\r") + prose << 0;
  QTest::newRow("line and paragraph separators")
      << prose + QChar(QChar::LineSeparator) + prose + QChar(QChar::ParagraphSeparator) + prose << 0;
  QTest::newRow("empty") << QString() << 0;
  QTest::newRow("no blank") << repeated(QStringLiteral("JVBERi0x"), 500) << 0;
  QTest::newRow("tabs") << repeated(QStringLiteral("Ref\t4471\tPrishtin\u00eb\t"), 400) << 0;
  QTest::newRow("right to left and emoji")
      << repeated(QStringLiteral("\u0627\u0644\u0634\u062d\u0646\u0629 \u0648\u0635\u0644\u062a \U0001F69A ok "), 500)
      << 0;
}

void LongTextTest::selectableBeginningIsAsTallAsItsLines() {
  QFETCH(QString, text);
  QFETCH(int, pointSize);
  // A selectable beginning is drawn by QLabel's document: it must be measured as tall as that
  // document's lines at every width a layout may give it, or its last lines are cut.
  LongText shown(text);
  QLabel reference;
  for (QLabel *label : {shown.label(), &reference}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (pointSize > 0) {
      QFont font = label->font();
      font.setPointSize(pointSize);
      label->setFont(font);
    }
  }
  reference.setTextFormat(Qt::PlainText);
  reference.setWordWrap(true);
  reference.setText(shown.label()->text());
  for (int width = 24; width <= 900; width += 37)
    QCOMPARE(shown.label()->heightForWidth(width), reference.heightForWidth(width));
}

void LongTextTest::plainLabelBoundsWhatItIsGiven_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("wraps");
  const QString log = sample_long_texts::lengthened(QStringLiteral("Dardania Tyres"), 1200000);
  QTest::newRow("a name of a pasted log's length") << log << false;
  QTest::newRow("a megabyte on one line") << repeated(QStringLiteral("JVBERi0x"), 1200000) << false;
  QTest::newRow("a wrapped note of a pasted log's length") << log << true;
  QTest::newRow("a wrapped megabyte without a blank") << repeated(QStringLiteral("JVBERi0x"), 1200000) << true;
}

void LongTextTest::plainLabelBoundsWhatItIsGiven() {
  QFETCH(QString, text);
  QFETCH(bool, wraps);
  // Given as screens give texts: through QLabel::setText, after the label was made.
  QWidget window;
  auto *row = new QHBoxLayout(&window);
  QLabel *label = plainLabel();
  label->setWordWrap(wraps);
  label->setText(text);
  auto *next = new QPushButton(QStringLiteral("Contact privately"));
  row->addWidget(label, 1);
  row->addWidget(next);
  window.resize(600, 400);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // What it holds, measures and a screen reader hears is a beginning.
  QVERIFY(label->text().size() <= long_text::kShownChars + 1);
  QVERIFY(text.startsWith(label->text().left(12)));
  // The button beside it stays in the window, and the label within the painter's range.
  QVERIFY2(next->geometry().right() < window.width(), qPrintable(QString::number(next->geometry().right())));
  QVERIFY(label->height() < kPainterRange);
  QVERIFY(window.minimumSizeHint().width() < 600);
  if (!wraps) QVERIFY(static_cast<PlainLabel *>(label)->isElided());
  // A short text keeps its whole width, as any label's.
  label->setText(QStringLiteral("Prishtinë"));
  QTest::qWait(10);
  QVERIFY(!static_cast<PlainLabel *>(label)->isElided());
  QCOMPARE(label->minimumSizeHint().width(), label->sizeHint().width());
}

QTEST_MAIN(LongTextTest)
#include "long_text_test.moc"
