// Text that is not ours (names, titles, messages, reasons, file names from the server or from
// other people) is shown as plain text. QLabel, tooltips and message boxes otherwise guess rich
// text from what the text looks like, and Qt's rich text draws the markup and loads
// `<img src>` from local files. Our own markup around such text takes it escaped.
#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

// A label whose format is plain text, whatever text it is given later.
QLabel *plainLabel(const QString &text = {}, QWidget *parent = nullptr);
// Makes an existing label plain text (for labels made elsewhere, such as a subclass's).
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
