// What a multi-line editor holds, kept beside its document. A document keeps text in forms of its
// own: "\r\n" and a lone "\r" become one paragraph separator, and its plain text turns no-break
// spaces into blanks and line separators into "\n". A stored text given back in those forms after
// one key is a text rewritten where the user never touched it. So the value is kept here beside a
// copy of the document's raw text, and each change of the document is spliced into it: the
// changed span is found between the copy and the document, its positions are mapped to the
// value's (only a "\r\n" stands for two characters), and the user's new characters go in with
// their breaks as "\n". Every character the change did not reach stays as it was.
#pragma once

#include <QList>
#include <QString>

class QTextDocument;

class HeldTextMirror {
 public:
  // Starts from `value`, which `document` was just given (setPlainText). False, holding nothing,
  // when the document does not keep it character for character but for each "\r\n".
  bool reset(const QString &value, const QTextDocument *document);
  // `document` changed at `position`, where `removed` characters of its last text gave way to
  // `added` (counts a document may give too high: what they cover beyond the change is found
  // unchanged).
  void apply(const QTextDocument *document, int position, int removed, int added);

  const QString &value() const { return now_.value; }

 private:
  struct State {
    QString value;
    // The document's raw text (its paragraphs separated by U+2029), without its last separator.
    QString raw;
    // The positions in `raw` of the separators that stand for "\r\n" in `value`, ascending.
    QList<qsizetype> pairs;
  };

  qsizetype valueIndex(qsizetype rawPosition) const;
  void splice(qsizetype start, qsizetype end, const QString &inserted);

  State now_;
  // As reset: when the document is back to it (an undo), so is the value, breaks and all.
  State reset_;
};
