#include "shared/full_text_view.h"

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/dialog_layout.h"
#include "shared/elided_text.h"
#include "shared/long_text.h"
#include "theme/theme.h"

#include <QDialog>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A paragraph of the view holds at most this much of one written line: the view lays out a
// paragraph whole once any of it is in sight.
constexpr qsizetype kParagraphChars = 4000;
// A shown break goes back to a blank when one is this near.
constexpr qsizetype kBlankReach = 200;
// What goes into the view in one event-loop turn.
constexpr qsizetype kPieceChars = 64 * 1024;

// What the document takes as the end of a paragraph (QTextCursor::insertText): "\r\n" counts
// as one.
bool endsParagraph(QChar c) {
  return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) ||
         c == QChar(0xfdd1);
}

}  // namespace

FullTextView::FullTextView(const QString &text, QWidget *parent) : QPlainTextEdit(parent), text_(text) {
  setObjectName(QStringLiteral("fullTextView"));
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  feed();
}

void FullTextView::setFullText(const QString &text) {
  text_ = text;
  fed_ = 0;
  starts_.clear();
  document()->clear();
  feed();
}

void FullTextView::feed() {
  if (isComplete()) return;
  const qsizetype until = qMin(text_.size(), fed_ + kPieceChars);
  QString piece;
  piece.reserve(until - fed_ + (until - fed_) / kParagraphChars + 2);
  qsizetype at = fed_;
  while (at < until) {
    // The next paragraph: up to the written line's end, or a shown break in a long line.
    qsizetype end = at;
    const qsizetype limit = qMin(text_.size(), at + kParagraphChars);
    while (end < limit && !endsParagraph(text_.at(end))) ++end;
    qsizetype next = end;
    if (end < text_.size() && endsParagraph(text_.at(end))) {
      next = end + 1;
      if (text_.at(end) == QLatin1Char('\r') && next < text_.size() && text_.at(next) == QLatin1Char('\n')) ++next;
    } else if (end < text_.size()) {
      // A long line goes on in the next paragraph, after a blank where one is near.
      for (qsizetype b = end; b > end - kBlankReach && b > at; --b)
        if (text_.at(b - 1).isSpace()) {
          end = b;
          break;
        }
      if (text_.at(end - 1).isHighSurrogate() && end - 1 > at) --end;
      next = end;
    }
    if (!starts_.isEmpty()) piece.append(QLatin1Char('\n'));
    starts_.append(at);
    piece.append(QStringView(text_).mid(at, end - at));
    at = next;
    // A text that ends with a line break ends with an empty paragraph.
    if (at == text_.size() && next > end) {
      piece.append(QLatin1Char('\n'));
      starts_.append(at);
    }
  }
  fed_ = at;
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(piece);
  if (isComplete()) {
    Q_EMIT completed();
    return;
  }
  QTimer::singleShot(0, this, &FullTextView::feed);
}

qsizetype FullTextView::textPosition(int viewPosition) const {
  const QTextBlock block = document()->findBlock(viewPosition);
  if (!block.isValid() || block.blockNumber() >= starts_.size()) return fed_;
  const qsizetype start = starts_.at(block.blockNumber());
  return qMin(fed_, start + qMax(0, viewPosition - block.position()));
}

QMimeData *FullTextView::createMimeDataFromSelection() const {
  const QTextCursor selection = textCursor();
  if (!selection.hasSelection()) return nullptr;
  const qsizetype from = textPosition(selection.selectionStart());
  const qsizetype to = textPosition(selection.selectionEnd());
  auto *data = new QMimeData;
  data->setText(text_.mid(from, qMax<qsizetype>(0, to - from)));
  return data;
}

QDialog *showFullText(QWidget *parent, const QString &title, const QString &text) {
  auto *dialog = new QDialog(parent ? parent->window() : nullptr);
  dialog->setObjectName(QStringLiteral("fullTextDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QString shownTitle = long_text::lineOf(title, 200);
  dialog->setWindowTitle(shownTitle);
  keepDialogOnScreen(dialog, DialogKind::FullText);
  auto *column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto *heading = new ElidedText(1);
  heading->setObjectName(QStringLiteral("fullTextTitle"));
  heading->setText(shownTitle);
  applyTextStyle(heading, &AppTypography::sectionTitle);
  column->addWidget(heading);
  auto *view = new FullTextView(text);
  // A screen reader meets the text as the keyboard's first stop: it names it by the title.
  view->setAccessibleName(shownTitle);
  column->addWidget(view, 1);
  auto *close = new QPushButton(AppLocalizationsScope::nearestOrEnglish(parent).close());
  close->setObjectName(QStringLiteral("fullTextClose"));
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  column->addLayout(dialogButtonRow({.secondary = {}, .primary = close}));
  // As large as the window allows, up to a comfortable reading width.
  const QSize room = parent ? parent->window()->size() : QSize(900, 700);
  dialog->resize(qBound(360, room.width() - 80, 760), qBound(300, room.height() - 80, 640));
  dialog->open();
  view->setFocus();
  return dialog;
}
