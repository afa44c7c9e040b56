// The height of a plain text box that shows a number of lines whole, in the style in effect:
// the style sheet's font, padding and border count, so the box is polished before it is measured.
#pragma once

class QPlainTextEdit;

int plainTextHeight(const QPlainTextEdit *box, int lines);
