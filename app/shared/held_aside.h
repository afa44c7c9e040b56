// A stored value too long to edit in place. A field lays its whole line out at every key, an
// editor the whole paragraph a key changes, and a paragraph without a blank costs far more than its
// length (its wrap looks for a break along all of it at every line): 400,000 such characters held
// the program for seconds at opening and at every key. So a held value past what a control lays
// out within the budget of a key is held aside: the control shows its beginning, read-only, and a
// notice inside it says so before any edit, with the value's length and what the user can do:
// keep it (saving sends it whole, as stored) or replace it whole. It is never cut.
//
// The limits are the release build's on the development machine (bench/screen_walk_bench's
// "held" lines), with a margin on the budgets of a form's opening (100 ms, for all its controls
// at once: the review account's form holds eight long texts) and of a key (50 ms): a field lays
// out some 1,000 characters a millisecond at its opening and at every key, so 5,000 take 5 ms; an
// editor's paragraph of 10,000 characters without a blank opens in some 25 ms and takes a key in
// 10, one of 25,000 with blanks some 35 ms and 10 ms, and 300,000 characters of short lines open
// in some 15 ms (an editor lays out only the paragraphs in sight).
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace held_aside {

// The longest value a one-line field edits in place.
inline constexpr qsizetype kFieldChars = 5000;
// The longest value, paragraph, and run without a place to break a line that an editor edits in
// place.
inline constexpr qsizetype kEditorChars = 300000;
inline constexpr qsizetype kParagraphChars = 25000;
inline constexpr qsizetype kUnbrokenChars = 10000;

// Whether a field, or an editor, edits `value` in place.
bool fitsField(const QString &value);
bool fitsEditor(const QString &value);

// The object names by which screen readers' tests and the walks find the notice and its button.
inline constexpr char kNoticeName[] = "heldTextNotice";
inline constexpr char kReplaceName[] = "heldTextReplace";

}  // namespace held_aside

// The notice inside a control holding a stored value aside: what the value is and what saving
// does, with "Replace"; once the user chose to replace it, what the control now holds, with "Keep
// stored text". Its control lays it out in a room of its own below the text.
class HeldAsideNotice : public QWidget {
  Q_OBJECT
 public:
  HeldAsideNotice(qsizetype length, QWidget *control);

  // Whether the user chose to replace the stored value.
  bool replacing() const { return replacing_; }
  void setReplacing(bool replacing);
  // What it says, which its control also gives screen readers as its description.
  QString text() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 Q_SIGNALS:
  void replaceChosen();
  void keepChosen();
  // The room it takes may have changed (its text, its language, its control's size, text size
  // or theme): its control lays it out again.
  void roomChanged();

 protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void retranslate();

  QLabel *label_;
  QPushButton *action_;
  qsizetype length_;
  bool replacing_ = false;
};
