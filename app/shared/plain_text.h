// Text that is not ours (names, titles, messages, reasons, file names from the server or from
// other people) is shown as plain text. QLabel, tooltips and message boxes otherwise guess rich
// text from what the text looks like, and Qt's rich text draws the markup and loads
// `<img src>` from local files. Our own markup around such text takes it escaped.
//
// Such a text has no bound on its length either: a label of the kit shows it at the cost of what
// it shows, whatever text it is given and however it is given (QLabel::setText is no virtual):
// before the label is measured or painted, a text beyond its bound gives way to its beginning,
// on one line for a label that does not wrap, within a few lines, with breaks in lines without a
// blank, for one that wraps. A one-line text wider than its room is elided on its beginning, so
// a name or a title of any length never pushes the controls beside it out of the window; a short
// text keeps its whole width, as any label's (own texts are never cut).
#pragma once

#include "shared/text_entry.h"

#include <QFont>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QString>
#include <QVariant>
#include <utility>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class PlainLabel : public QLabel {
  Q_OBJECT
 public:
  explicit PlainLabel(const QString &text = {}, QWidget *parent = nullptr);

  // One line shorter than its text: it shows the beginning that fits, ending with "…".
  bool isElided() const;
  // The narrowest a one-line label becomes before its text is elided: a text shorter than this
  // many average characters keeps its whole width.
  static constexpr int kElideFromChars = 40;
  // A stretch without a blank longer than this is no word (nor an address): a wrapping label
  // breaks it anywhere.
  static constexpr int kUnbrokenChars = 80;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  // Puts the bounded form of a text given since in place of it, before anything measures it.
  void keepBounded() const;
  int oneLineWidth() const;
  // Contents margins and the label's margin: what lies around the text.
  QMargins frame() const;

  mutable QString accepted_;
  mutable bool acceptedWrap_ = false;
  mutable bool accepting_ = false;
  // The text holds a stretch without a blank: the label lays it out itself, breaking it anywhere
  // (QLabel would not break it), without the selection a selectable label offers.
  mutable bool breaksAnywhere_ = false;
  // Heights at the widths asked last, for the text accepted and the font, margins and wrap below.
  mutable QList<std::pair<int, int>> heights_;
  mutable QFont measuredFont_;
  mutable QMargins measuredMargins_;
  mutable bool measuredWrap_ = false;
};

// A label whose format is plain text, whatever text it is given later, and bounded as above.
QLabel *plainLabel(const QString &text = {}, QWidget *parent = nullptr);
// A one-line field: what the user types or pastes is bounded by long_text::kFieldChars characters
// (a field lays its whole text out at every change; a megabyte takes seconds) and it says so when
// a paste did not fit; `text` from the server is held whole and shows its beginning
// (PlainField::value, shared/text_entry.h).
PlainField *plainField(const QString &text = {}, QWidget *parent = nullptr);
// A plain-text editor: its lines wrap at its width even without a blank (a line of an encoded
// file), and it holds at most long_text::kEditorChars characters, or the whole of a longer `text`
// from the server, saying so when a paste did not fit (PlainEditor::value, shared/text_entry.h).
PlainEditor *plainEditor(const QString &text = {}, QWidget *parent = nullptr);
// The index of the entry of `box` whose data is `value`. A value the box does not offer (the
// server's own) is added first as an entry of its own, showing `shown` on one line of at most
// long_text::kEntryChars characters (a drop-down is as wide as its longest entry) with the
// beginning of the rest as its tooltip; its data stays the whole value, which is what is sent.
int entryIndex(QComboBox *box, const QVariant &value, const QString &shown);
// Titles `window` with a text that holds the server's (a name, an action): one line of at most
// long_text::kTitleChars characters, which is also what screen readers read as its name.
void setPlainWindowTitle(QWidget *window, const QString &title);
// Makes an existing label plain text (for labels made elsewhere; a subclass that shows texts of
// other people derives from PlainLabel instead, which bounds them).
QLabel *showAsPlainText(QLabel *label);
// `data` ready to sit inside our own markup: shown as typed, never read as tags.
QString escapedForMarkup(const QString &data);
// A tooltip that shows `data` as typed: rich text that holds only the escaped data, so the
// tooltip's guess cannot turn the data into markup. Empty stays empty (no tooltip); a long text
// shows its beginning (shared/long_text.h).
QString plainToolTip(const QString &data);
// Gives `widget` a tooltip of `data` as typed, and screen readers, which would otherwise read the
// tooltip's markup as its description, the text as typed.
void setPlainToolTip(QWidget *widget, const QString &data);
// `data` as a button's or menu entry's text: an "&" shows as typed instead of marking the next
// letter as the shortcut key (and vanishing).
QString buttonText(const QString &data);
// A button's or menu entry's text as it reads: "&&" is an "&", a single "&" only marks the
// shortcut key and goes.
QString withoutMnemonic(const QString &text);
// Puts a file name of any length on `button`: its start and its extension around an ellipsis
// within `width` pixels, an "&" as typed, and the whole name (the beginning of a very long one)
// on hover and to screen readers.
void showFileName(QAbstractButton *button, const QString &name, int width);
