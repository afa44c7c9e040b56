// Texts that other people wrote (a message, a reason, a description, notes) have no bound on
// their length: a pasted log, or an attacker's megabytes. Qt lays a label's text out whole, a
// line's width and an elided line are measured over the whole text, and a label taller than the
// painter's coordinate range is drawn empty; so such a text is shown by its beginning, found by
// reading only that far, and the whole of it opens on demand in a view that lays out only what is
// in sight (shared/full_text_view.h). What a screen does with such a text costs what is on screen.
#pragma once

#include <QString>
#include <QWidget>

class QFontMetrics;
class QLabel;
class QPushButton;

namespace long_text {

// What stands in place: what people write by hand in a message, far less than a log.
inline constexpr int kShownChars = 1500;
inline constexpr int kShownLines = 24;
// What a title or a subject shows in place.
inline constexpr int kTitleChars = 300;
inline constexpr int kTitleLines = 3;
// What a line of a list's row shows in place (a reason, a note).
inline constexpr int kRowChars = 600;
inline constexpr int kRowLines = 6;
// What a one-line text keeps (a preview, a subject, a screen reader's name): more than any line
// shows.
inline constexpr int kLineChars = 500;
// What an entry of a drop-down shows: the drop-down is as wide as its longest entry.
inline constexpr int kEntryChars = 80;
// What a one-line field holds for editing: far more than any name, title or address, and a field
// lays its whole text out at every change.
inline constexpr int kFieldChars = 1000;
// What a multi-line editor holds (a message, a reply, a reason): pages of what people write by
// hand, and an editor lays the paragraph it changes out whole at every key.
inline constexpr int kEditorChars = 10000;

struct Beginning {
  QString text;      // what is shown; it ends with "…" when the text goes on
  bool cut = false;  // the text goes on beyond it
};

// At most `n` characters of `text` from its start, never half of a character written with two
// code units.
QString headOf(const QString &text, qsizetype n);
// The beginning of `text` within `maxChars` characters and `maxLines` lines, reading no further.
Beginning beginningOf(const QString &text, int maxChars = kShownChars, int maxLines = kShownLines);
// At most `maxChars` of `text` on one line, line breaks as blanks, ending with "…" when cut.
QString lineOf(const QString &text, int maxChars = kLineChars);
// The most characters that `lines` lines of `width` pixels can show: no glyph we draw is
// narrower than two pixels (zero-width ones only make the shown part shorter).
int charsFor(int lines, int width);
// `text` elided to `width` pixels on one line, line breaks as blanks; only what can fit is
// measured.
QString elided(const QFontMetrics &metrics, const QString &text, int width, Qt::TextElideMode mode = Qt::ElideRight);

}  // namespace long_text

// A text another person wrote, shown as plain text: its beginning wraps in place (selectable
// where the screen makes its label so) and, when the text goes on, "Show all" opens the whole of
// it in a scrolling view where it can be read, selected and copied.
class LongText : public QWidget {
  Q_OBJECT
 public:
  explicit LongText(const QString &text = {}, QWidget *parent = nullptr);

  void setText(const QString &text);
  const QString &text() const { return text_; }
  // The full view's title: whose or what text this is.
  void setTitle(const QString &title) { title_ = title; }
  // A shorter beginning in place (a subject, a line of a card).
  void setBound(int maxChars, int maxLines);
  // Wraps no narrower than `minimum` and prefers the width of its longest shown line, up to
  // `maximum` (a message box as wide as its text); without it, it takes the width it is given.
  void setWidthRange(int minimum, int maximum);

  // The shown beginning: its style, alignment and selection are the screen's to set.
  QLabel *label() const { return label_; }
  QPushButton *showAllButton() const { return showAll_; }
  bool isCut() const { return cut_; }
  // Opens the whole text over this widget's window.
  void showAll();

 protected:
  bool event(QEvent *event) override;

 private:
  void showBeginning();
  void retranslate();

  QLabel *label_;
  QPushButton *showAll_;
  QString text_;
  QString title_;
  int maxChars_ = long_text::kShownChars;
  int maxLines_ = long_text::kShownLines;
  bool cut_ = false;
};
