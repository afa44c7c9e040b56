// test-label: long-text
// The editor's value kept beside its document: after any run of edits (typing with every kind of
// break and space, deleting a span, undo, redo, a format change that reports a whole paragraph as
// changed), the value is what the document shows, and every character the edits did not reach is
// as it was put in ("\r\n", a lone "\r", no-break spaces, line separators); undone to the start,
// it is the stored text again to the letter.
#include "shared/held_text_mirror.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kAlphabet = QString::fromUtf16(u"ab \r\n\u00a0\u2028\u2029\tz");

bool isBreak(QChar c) { return c == u'\r' || c == u'\n' || c == QChar(0x2029) || c == QChar(0x2028); }

// Whether the document's raw text `raw` shows `value` from `i` and `j` on: each break of the value
// one separator of the document, a "\r\n" one, or two where a stored lone "\r" met a typed "\n".
bool shows(const QString &value, qsizetype i, const QString &raw, qsizetype j) {
  while (i < value.size() && j < raw.size()) {
    const QChar c = value[i];
    if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') {
      if (raw[j] != QChar(0x2029)) return false;
      if (shows(value, i + 2, raw, j + 1)) return true;
    } else if (isBreak(c) ? (raw[j] != QChar(0x2029) && raw[j] != QChar(0x2028)) : raw[j] != c) {
      return false;
    }
    ++i;
    ++j;
  }
  return i == value.size() && j == raw.size();
}

QString randomText(QRandomGenerator &random, int from, int to) {
  QString text;
  for (int n = random.bounded(from, to); n > 0; --n) text += kAlphabet[random.bounded(int(kAlphabet.size()))];
  return text;
}

}  // namespace

class HeldTextMirrorTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void everyEditKeepsWhatItDidNotReach();
};

void HeldTextMirrorTest::everyEditKeepsWhatItDidNotReach() {
  QRandomGenerator random(120);
  for (int round = 0; round < 200; ++round) {
    const QString held = randomText(random, 0, 60);
    QPlainTextEdit editor;
    HeldTextMirror mirror;
    editor.setPlainText(held);
    QVERIFY(mirror.reset(held, editor.document()));
    connect(editor.document(), &QTextDocument::contentsChange, this,
            [&](int position, int removed, int added) { mirror.apply(editor.document(), position, removed, added); });
    for (int step = 0; step < 30; ++step) {
      QTextCursor cursor(editor.document());
      const int length = editor.document()->characterCount() - 1;
      int from = random.bounded(length + 1);
      int to = random.bounded(length + 1);
      if (from > to) std::swap(from, to);
      cursor.setPosition(from);
      cursor.setPosition(to, QTextCursor::KeepAnchor);
      switch (random.bounded(5)) {
        case 0:
          cursor.insertText(randomText(random, 1, 5));
          break;
        case 1:
          cursor.removeSelectedText();
          break;
        case 2:
          editor.undo();
          break;
        case 3:
          editor.redo();
          break;
        default: {
          QTextCharFormat format;
          format.setFontWeight(random.bounded(2) ? 700 : 400);
          cursor.mergeCharFormat(format);
        }
      }
      QVERIFY2(shows(mirror.value(), 0, editor.document()->toRawText(), 0),
               qPrintable(QStringLiteral("round %1, step %2").arg(round).arg(step)));
    }
    while (editor.document()->isUndoAvailable()) editor.undo();
    QCOMPARE(mirror.value(), held);
  }
}

QTEST_MAIN(HeldTextMirrorTest)
#include "held_text_mirror_test.moc"
