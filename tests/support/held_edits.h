// The edits a user makes to a stored text, pressed on a kit field or editor as a user presses them,
// and the text each must leave: the stored text with exactly that edit, every other character as
// stored. A control that holds its text aside (too long to edit in place, shared/held_aside.h)
// takes none of them in place and leaves the text whole, but a replacement through its notice.
// Shared by the kit's test of its controls and the round trip of every form that edits a stored
// record. Header only.
#pragma once

#include "shared/held_aside.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

namespace held_edits {

enum class Edit {
  // End, BackSpace and "!": the last character corrected.
  AtTheEnd,
  // Home, Delete and "!": the first character corrected.
  AtTheStart,
  // Two characters in the middle selected and pasted over.
  MiddlePastedOver,
  // Replaced whole: the notice's Replace where the control holds the text aside, then everything
  // selected and pasted over.
  ReplacedWhole,
};

inline QString nameOf(Edit edit) {
  switch (edit) {
    case Edit::AtTheEnd:
      return QStringLiteral("edited at its end");
    case Edit::AtTheStart:
      return QStringLiteral("edited at its start");
    case Edit::MiddlePastedOver:
      return QStringLiteral("a part in its middle pasted over");
    case Edit::ReplacedWhole:
      break;
  }
  return QStringLiteral("replaced whole");
}

inline const QString kPastedOver = QStringLiteral("KT");
inline const QString kReplacement = QStringLiteral("Ferry included.");

// Where the middle paste goes: the middle of `held`, moved on past any line break, so that the
// two characters pasted over are two that a field and an editor both hold as one each.
inline qsizetype middleOf(const QString &held) {
  qsizetype at = held.size() / 2;
  const auto isBreak = [&held](qsizetype i) {
    const QChar c = held.at(i);
    return c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029);
  };
  while (at + 2 < held.size() && (isBreak(at) || isBreak(at + 1) || (at > 0 && held.at(at - 1) == u'\r'))) ++at;
  return at;
}

// Where a text's character stands in an editor's document, which holds "\r\n" as one break.
inline int documentPosition(const QString &held, qsizetype index) {
  return int(index - held.left(index).count(QStringLiteral("\r\n")));
}

// What the control must hold after `edit` of `held`.
inline QString withEdit(const QString &held, Edit edit) {
  switch (edit) {
    case Edit::AtTheEnd:
      return held.chopped(1) + QLatin1Char('!');
    case Edit::AtTheStart:
      return QLatin1Char('!') + held.mid(1);
    case Edit::MiddlePastedOver:
      return held.left(middleOf(held)) + kPastedOver + held.mid(middleOf(held) + kPastedOver.size());
    case Edit::ReplacedWhole:
      break;
  }
  return kReplacement;
}

// The notice inside a control that holds its stored text aside, while it shows.
inline QWidget *noticeIn(QWidget *control) {
  auto *notice = control->findChild<QWidget *>(QLatin1String(held_aside::kNoticeName));
  return notice && notice->isVisible() ? notice : nullptr;
}

// Presses `edit` on `control` (a field or an editor), which holds `held`.
inline void press(QWidget *control, Edit edit, const QString &held) {
  auto *line = qobject_cast<QLineEdit *>(control);
  auto *editor = qobject_cast<QPlainTextEdit *>(control);
  const Qt::KeyboardModifiers wholeText = line ? Qt::NoModifier : Qt::ControlModifier;
  const auto paste = [control](const QString &text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
  };
  control->setFocus();
  switch (edit) {
    case Edit::AtTheEnd:
      QTest::keyClick(control, Qt::Key_End, wholeText);
      QTest::keyClick(control, Qt::Key_Backspace);
      QTest::keyClick(control, Qt::Key_Exclam);
      break;
    case Edit::AtTheStart:
      QTest::keyClick(control, Qt::Key_Home, wholeText);
      QTest::keyClick(control, Qt::Key_Delete);
      QTest::keyClick(control, Qt::Key_Exclam);
      break;
    case Edit::MiddlePastedOver: {
      // A text held aside shows only its beginning, which holds no middle.
      const qsizetype at = middleOf(held);
      const int start = line ? int(at) : documentPosition(held, at);
      const int end = start + int(kPastedOver.size());
      if (line && end <= line->text().size()) line->setSelection(start, int(kPastedOver.size()));
      if (editor && end < editor->document()->characterCount()) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
      }
      paste(kPastedOver);
      break;
    }
    case Edit::ReplacedWhole:
      if (QWidget *notice = noticeIn(control))
        if (auto *replace = notice->findChild<QAbstractButton *>(QLatin1String(held_aside::kReplaceName)))
          replace->click();
      control->setFocus();
      QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
      paste(kReplacement);
      break;
  }
}

}  // namespace held_edits
