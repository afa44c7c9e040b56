// Ctrl+F (the platform's Find key) puts the focus into a list's search field, with its text
// selected, while the field is shown in the active window.
#pragma once

class QLineEdit;

void focusOnFind(QLineEdit *field);
