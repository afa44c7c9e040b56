// What a user types or pastes has no bound of its own: a pasted log, an encoded file or a line
// of minified data of a megabyte. An editor lays the paragraph it changes out whole at every
// change, and a line without a blank costs far more than its length (100 KB took seconds, then
// most of a second per key), so the kit's editors hold at most a bound, far more than anyone
// writes by hand. A paste or a drop beyond it is cut before it reaches the editor, and a key with
// no room left adds nothing; either way a note beside the field says what fits, so that nothing
// the user pasted goes missing unnoticed.
//
// What the program puts in from the server is another matter: a value the server holds (a
// stored note, a name another client wrote) is held whole, however long and whatever its line
// breaks and spaces, and the user edits that whole value: End goes to its real end, and what goes
// back is the stored value with exactly the user's edit, every untouched character as stored. The
// bound is only for what the user adds: a held value longer than it leaves the user its own
// length as room (a character let go may be typed again), never more. One too long to edit in
// place is held aside, whole, and the control says so (shared/held_aside.h).
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

class HeldAsideNotice;
class HeldTextMirror;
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
  ~PlainEditor() override;

  // The bound of what the user types or pastes, which the note beside the editor names.
  int maxLength() const { return maxLength_; }
  void setMaxLength(int maxLength);
  // The characters the document holds (a line break counts one).
  int length() const;
  // Puts a text the server holds in place, whole: one longer than the bound leaves its own length
  // as room; one too long to edit in place is held aside (holdsAside).
  void setHeldText(const QString &text);
  // Whether the editor holds the text last put in by setHeldText, as it was put in.
  bool showsHeld() const;
  // What the editor holds: the held text with exactly the user's edits, its untouched line breaks
  // and spaces as they came (the document keeps them in forms of its own); the held text whole
  // while it is held aside.
  QString value() const;
  // Whether the held text is held aside, too long to edit here, and the notice inside says so;
  // false again once the user chose to replace it.
  bool holdsAside() const;

 protected:
  void insertFromMimeData(const QMimeData *source) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void changed(int position, int removed, int added);
  // Whatever else put text in (an input method, an inserted emoji, a text set by the program):
  // the part beyond the bound goes before the editor lays it out.
  void keepBounded(int position, int added);
  int room() const;
  // The most the editor may hold: the bound, or a longer held text's own length.
  int limit() const { return std::max(maxLength_, heldRoom_); }
  // Puts `text` in the document as the program's, not as an edit.
  void fill(const QString &text);
  void holdAside();
  void replaceAside();
  void placeNotice();
  void dropNotice();

  int maxLength_;
  int heldRoom_ = 0;
  QString held_;
  bool hasHeld_ = false;
  bool filling_ = false;
  bool cutting_ = false;
  // Whether the editor was read-only before it held a text aside.
  bool readOnlyBefore_ = false;
  std::unique_ptr<HeldTextMirror> mirror_;
  HeldAsideNotice *notice_ = nullptr;
  Qt::ScrollBarPolicy horizontalBarBefore_ = Qt::ScrollBarAsNeeded;
  // The heights the editor had before the notice asked for more.
  std::optional<std::pair<int, int>> heightsBefore_;
};

// A one-line field that holds at most maxLength() characters (long_text::kFieldChars unless
// set) of what the user adds, and says so when a paste, a drop or a key did not fit.
class PlainField : public QLineEdit {
  Q_OBJECT
 public:
  explicit PlainField(QWidget *parent = nullptr);

  // Puts a value the server holds in place, whole (a field's text is what was put in, its line
  // breaks too), with the caret at the start so that its beginning shows. One longer than the
  // bound leaves its own length as room; one too long to edit in place is held aside.
  void setHeldText(const QString &text);
  // What the field holds: the held value with exactly the user's edits (the text), or the held
  // value whole while it is held aside.
  QString value() const;
  // Whether the field still holds the value last put in by setHeldText, as it was put in.
  bool showsHeld() const;
  // Whether the held value is held aside, too long to edit here, and the notice inside says so;
  // false again once the user chose to replace it.
  bool holdsAside() const;
  // The bound of what the user types or pastes, which the note names: the field's maximum length
  // unless a longer held value raised it.
  int bound() const { return raised_ ? bound_ : maxLength(); }

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;

 private:
  qsizetype room() const;
  // Pastes the clipboard's text where the caret is, as much as there is room for, and tells a cut.
  void pasteFrom(QClipboard::Mode mode);
  // Notes a cut when `incoming` characters arrive with only `room` left.
  void noteIfCut(qsizetype incoming, qsizetype room);
  // Sets the field's text and its room: `room` characters, at least the bound.
  void fill(const QString &text, qsizetype room);
  void holdAside();
  void replaceAside();
  void placeNotice();

  QString held_;
  bool hasHeld_ = false;
  int bound_ = 0;
  bool raised_ = false;
  bool readOnlyBefore_ = false;
  HeldAsideNotice *notice_ = nullptr;
};
