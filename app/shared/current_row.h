// A painted list keeps its current row, the keyboard's place, with its record when its rows
// change: after a reload (a model reset) the same record's row is current again, and when the
// current record left the list (deleted, approved out of a filtered view) the row that took its
// place is current, the last row when it was last. Qt leaves a reset list with no current row,
// so Space and Return reach nothing until an arrow key, and moves a removed row's place up.
#pragma once

class QAbstractItemView;

// `keyRole` is the model's role that names a row's record.
void keepCurrentRow(QAbstractItemView *view, int keyRole);
