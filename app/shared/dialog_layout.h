// The frame every dialog shares: its button row, a body that scrolls when it grows, and a height
// that never passes the screen's, so that the buttons stay in sight.
#pragma once

#include "shared/button_variant.h"
#include "shared/dialog_kind.h"

#include <QList>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

struct DialogButtons {
  QList<QPushButton *> secondary;  // text buttons, Cancel first
  QPushButton *primary = nullptr;
  ButtonVariant primaryVariant = ButtonVariant::Filled;
  // Enter presses it; off where the primary action cannot be undone.
  bool primaryIsDefault = true;
};

// Keeps `dialog` no taller than the available area of its screen (less a margin): its scrolling
// body gives way and its buttons stay in sight. At its first show it takes the height its content
// asks for, up to that. While it is the dialog on top, it keeps the keyboard: once the burst of
// presses that opened it is over, and whenever a window it blocks is activated, the dialog takes
// the activation back. And records the dialog's `kind` (dialog_kind.h). The layouts below apply
// it (dialogScrollBody caps the dialog it is shown in, but cannot know its kind); a dialog that
// lays out its own frame calls it. Applying it twice changes nothing but the kind.
void keepDialogOnScreen(QDialog *dialog, DialogKind kind);

// The dialog's column with its margins and spacing, `title` on top in the section-title style;
// the dialog is kept on screen as a dialog of `kind`.
QVBoxLayout *dialogColumn(QDialog *dialog, DialogKind kind, QLabel *title);

// A form dialog's body: `content` made `width` wide, holding a column that starts with `title`
// in the screen-title style; the fields follow 10 apart.
QVBoxLayout *dialogFormColumn(QWidget *content, int width, const QString &title);

// The row at the foot of a dialog, at its trailing end: the secondary buttons, then the primary.
// The buttons are named for screen readers by their own texts.
QHBoxLayout *dialogButtonRow(const DialogButtons &buttons);

// A frameless vertical scroll area around `content`, at least `minimumWidth` wide and never
// narrower than the content's own minimum width with the scroll bar's room beside it, so that the
// bar never covers the content. It asks to be as tall as the content, at most `startHeight`, and
// gives way down to a few lines where the screen is shorter.
QScrollArea *dialogScrollBody(QWidget *content, int minimumWidth, int startHeight);

// A form dialog's whole layout: `body` (from dialogScrollBody) fills the dialog above a row of
// Cancel, which rejects the dialog, and `primary`; the dialog is kept on screen as a dialog of
// `kind`. Returns Cancel so that callers can name it.
QPushButton *formDialogLayout(QDialog *dialog, DialogKind kind, QScrollArea *body, QPushButton *primary);
