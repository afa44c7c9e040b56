#include "shared/held_text_mirror.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr QChar kParagraphSeparator(0x2029);
constexpr QChar kLineSeparator(0x2028);

// The characters a document ends a paragraph at, each kept as one paragraph separator.
bool isBlockBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == kParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

qsizetype documentRawLength(const QTextDocument *document) { return std::max(0, document->characterCount() - 1); }

// The document's raw characters from `position`, `count` of them.
QString documentRawSpan(const QTextDocument *document, qsizetype position, qsizetype count) {
  if (count <= 0) return {};
  QTextCursor cursor(const_cast<QTextDocument *>(document));
  cursor.setPosition(int(position));
  cursor.setPosition(int(position + count), QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

}  // namespace

bool HeldTextMirror::reset(const QString &value, const QTextDocument *document) {
  State state;
  state.value = value;
  state.raw = document->toRawText();
  qsizetype j = 0;
  for (qsizetype i = 0; i < value.size(); ++i, ++j) {
    if (j >= state.raw.size()) return false;
    const QChar c = value.at(i);
    if (c == u'\r' && i + 1 < value.size() && value.at(i + 1) == u'\n') {
      state.pairs.append(j);
      ++i;
    }
    if (isBlockBreak(c) ? state.raw.at(j) != kParagraphSeparator : state.raw.at(j) != c) {
      now_ = reset_ = State{};
      return false;
    }
  }
  if (j != state.raw.size()) {
    now_ = reset_ = State{};
    return false;
  }
  now_ = reset_ = std::move(state);
  return true;
}

qsizetype HeldTextMirror::valueIndex(qsizetype rawPosition) const {
  return rawPosition + (std::lower_bound(now_.pairs.cbegin(), now_.pairs.cend(), rawPosition) - now_.pairs.cbegin());
}

void HeldTextMirror::apply(const QTextDocument *document, int position, int removed, int added) {
  const qsizetype length = documentRawLength(document);
  qsizetype at = position;
  qsizetype gone = std::clamp<qsizetype>(removed, 0, std::max<qsizetype>(0, now_.raw.size() - at));
  qsizetype come = std::clamp<qsizetype>(added, 0, std::max<qsizetype>(0, length - at));
  // Counts that do not add up to the document's length: the whole text is compared instead.
  if (at < 0 || at > now_.raw.size() || at > length || now_.raw.size() - gone + come != length) {
    at = 0;
    gone = now_.raw.size();
    come = length;
  }
  const QString span = documentRawSpan(document, at, come);
  // What the counts cover beyond the change (a format change counts a paragraph it left as it
  // was) is found unchanged at either end.
  qsizetype head = 0;
  while (head < gone && head < come && now_.raw.at(at + head) == span.at(head)) ++head;
  qsizetype tail = 0;
  while (tail < gone - head && tail < come - head && now_.raw.at(at + gone - 1 - tail) == span.at(come - 1 - tail))
    ++tail;
  splice(at + head, at + gone - tail, span.mid(head, come - head - tail));
  // Back to the text as reset (an undo): the value is again what was reset, breaks and all.
  if (now_.raw.size() == reset_.raw.size() && now_.raw == reset_.raw) now_ = reset_;
}

void HeldTextMirror::splice(qsizetype start, qsizetype end, const QString &inserted) {
  if (start == end && inserted.isEmpty()) return;
  // The user's own breaks, a paragraph's (Return) or a line's (Shift+Return), go as "\n".
  QString typed = inserted;
  for (QChar &c : typed)
    if (c == kParagraphSeparator || c == kLineSeparator) c = u'\n';
  const qsizetype valueStart = valueIndex(start);
  const qsizetype valueEnd = valueIndex(end);
  now_.value.replace(valueStart, valueEnd - valueStart, typed);
  now_.raw.replace(start, end - start, inserted);
  const auto first = std::lower_bound(now_.pairs.begin(), now_.pairs.end(), start);
  const auto last = std::lower_bound(first, now_.pairs.end(), end);
  const qsizetype shift = inserted.size() - (end - start);
  for (auto it = last; it != now_.pairs.end(); ++it) *it += shift;
  now_.pairs.erase(first, last);
}
