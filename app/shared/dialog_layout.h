// The two parts every dialog shares: its button row and a body that scrolls when it grows.
#pragma once

#include "shared/button_variant.h"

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

// The dialog's column with its margins and spacing, `title` on top in the section-title style.
QVBoxLayout *dialogColumn(QWidget *dialog, QLabel *title);

// A form dialog's body: `content` made `width` wide, holding a column that starts with `title`
// in the screen-title style; the fields follow 10 apart.
QVBoxLayout *dialogFormColumn(QWidget *content, int width, const QString &title);

// The row at the foot of a dialog, at its trailing end: the secondary buttons, then the primary.
// The buttons are named for screen readers by their own texts.
QHBoxLayout *dialogButtonRow(const DialogButtons &buttons);

// A frameless vertical scroll area around `content`, at least `minimumWidth` wide (the content's
// width and the room of the scroll bar) and `startHeight` tall.
QScrollArea *dialogScrollBody(QWidget *content, int minimumWidth, int startHeight);

// A form dialog's whole layout: `body` (from dialogScrollBody) fills the dialog above a row of
// Cancel, which rejects the dialog, and `primary`. Returns Cancel so that callers can name it.
QPushButton *formDialogLayout(QDialog *dialog, QScrollArea *body, QPushButton *primary);
