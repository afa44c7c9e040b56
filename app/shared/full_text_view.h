// The whole of a long text (shared/long_text.h), read-only in a scrolling plain-text view. The
// view lays out only the paragraphs in sight; a line of the text longer than a paragraph's
// bound is shown as several, and the text goes in piece by piece over a few event-loop turns,
// so neither a megabyte on one line nor a long log holds the program up. What is selected and
// copied is the text as it was written, the shown breaks not included.
#pragma once

#include <QList>
#include <QPlainTextEdit>

class QDialog;

class FullTextView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit FullTextView(const QString &text, QWidget *parent = nullptr);
  const QString &fullText() const { return text_; }
  // Shows `text` in place of the text shown, taken in pieces as at the start.
  void setFullText(const QString &text);
  // Every piece of the text is in the view.
  bool isComplete() const { return fed_ >= text_.size(); }
  // The place in the written text of a place in the view.
  qsizetype textPosition(int viewPosition) const;

 Q_SIGNALS:
  void completed();

 protected:
  QMimeData *createMimeDataFromSelection() const override;

 private:
  void feed();

  QString text_;
  qsizetype fed_ = 0;
  // Where each paragraph of the view starts in the written text.
  QList<qsizetype> starts_;
};

// Opens `text` whole in a dialog over `parent`'s window, titled `title`; it closes with Close or
// Escape and deletes itself.
QDialog *showFullText(QWidget *parent, const QString &title, const QString &text);
