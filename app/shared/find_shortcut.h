// Ctrl+F (the platform's Find key) puts the focus into a list's search field, with its text
// selected, while the field is shown in the active window. Where a window shows more than one
// such field (the board beside the docked chats), the key goes to the list the user is in: the
// one holding the focus, else the larger one in front.
#pragma once

class QLineEdit;

void focusOnFind(QLineEdit *field);
