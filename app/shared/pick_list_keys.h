// A list of choices used from the keyboard, as every picker in a dialog is: Tab reaches it, the
// arrows move its current row (the delegate draws the focus on it), Space picks the current row
// as a click does, once for a held key (press_burst.h). Return and Enter confirm: in a list of one
// choice they pick the current row; in a list of several they are the dialog's, whose default
// button sends what was picked. A search field above the list hands it Down: the keyboard goes on
// to the first row the search shows.
#pragma once

#include <QModelIndex>
#include <functional>

class QAbstractItemView;
class QLineEdit;

enum class Picks { One, Several };

void pickRowsWithKeys(QAbstractItemView *list, Picks picks, std::function<void(const QModelIndex &)> pick);

void searchLeadsToList(QLineEdit *search, QAbstractItemView *list);
