// What a user types or pastes has no bound of its own: a pasted log, an encoded file or a line
// of minified data of a megabyte. An editor lays the paragraph it changes out whole at every
// change, and a line without a blank costs far more than its length (100 KB took seconds, then
// most of a second per key), so the kit's editors hold at most a bound, far more than anyone
// writes by hand. A paste or a drop beyond it is cut before it reaches the editor, and a key with
// no room left adds nothing; either way a note beside the field says what fits, so that nothing
// the user pasted goes missing unnoticed.
//
// What the program puts in from the server is another matter: a value the server holds (a
// stored note, a name another client wrote) is held whole, however long, and goes back whole
// while the user leaves it as it shows. The bound is only for what the user adds: a held value
// longer than it may shrink as the user edits it, never grow.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

class QLabel;

namespace text_entry {

// The note's object name, by which screen readers' tests and the screen walks find it.
inline constexpr char kCutNoteName[] = "textCutNote";
// How long the note stays when nothing else hides it (the field losing the keyboard, or hiding).
inline constexpr int kCutNoteMs = 8000;

// Shows, beside `field`, that only `maxChars` characters fit in it and the rest was not added.
void showCutNote(QWidget *field, int maxChars);
// The note beside `field` while it shows, else null.
QLabel *cutNote(const QWidget *field);

}  // namespace text_entry

// A multi-line editor that holds at most maxLength() characters (long_text::kEditorChars unless
// set), with its lines wrapping at its width even without a blank.
class PlainEditor : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit PlainEditor(QWidget *parent = nullptr);

  // The bound of what the user types or pastes, which the note beside the editor names.
  int maxLength() const { return maxLength_; }
  void setMaxLength(int maxLength);
  // The characters the editor holds (a line break counts one).
  int length() const;
  // Puts a text the server holds in place: one longer than the bound stays whole, so that saving
  // the form sends it back as it was; it may shrink as the user edits it, never grow again.
  void setHeldText(const QString &text);
  // Whether the editor still holds the text last put in by setHeldText, unchanged by the user.
  bool showsHeld() const;
  // What the editor holds: the held text as the server gave it while the user leaves it as it
  // shows (the document keeps its own line breaks and spaces), else the text shown.
  QString value() const;

 protected:
  void insertFromMimeData(const QMimeData *source) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  // Whatever else put text in (an input method, an inserted emoji, a text set by the program):
  // the part beyond the bound goes before the editor lays it out.
  void keepBounded(int position, int added);
  int room() const;
  // The most the editor may hold: the bound, or a longer held text as far as it is still held.
  int limit() const { return std::max(maxLength_, heldRoom_); }

  int maxLength_;
  int heldRoom_ = 0;
  QString held_;
  bool hasHeld_ = false;
  bool edited_ = false;
  bool filling_ = false;
  bool cutting_ = false;
};

// A one-line field that holds at most maxLength() characters (long_text::kFieldChars unless
// set) and says so when a paste, a drop or a key did not fit.
class PlainField : public QLineEdit {
  Q_OBJECT
 public:
  explicit PlainField(QWidget *parent = nullptr);

  // Puts a value the server holds in place. One longer than the bound shows its beginning (a
  // field lays its whole text out at every change, and a megabyte takes seconds) and is kept
  // whole beside it, with the caret at the start, so that the beginning is what shows.
  void setHeldText(const QString &text);
  // What the field holds: the held value whole while the field shows it as it was put in, else
  // the text shown (a held value the user edited is what the user left of its beginning).
  QString value() const;
  // Whether the field still shows the value last put in by setHeldText, as it was put in.
  bool showsHeld() const;

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;

 private:
  qsizetype room() const;
  // Notes a cut when `incoming` characters arrive with only `room` left.
  void noteIfCut(qsizetype incoming, qsizetype room);

  QString held_;
  QString heldShown_;
  bool hasHeld_ = false;
};
