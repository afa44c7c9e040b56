// Enter (and Space) on a list's current row does what a click on the row does, so that a
// painted list opens its items from the keyboard: Tab reaches the list, the arrows move the
// current row, and the delegate draws the focus on it. A held key opens the row once, and a
// quick second press is part of the same intent (press_burst.h). To assistive technology the list's rows
// are items named by the model's accessible roles whose press action is that click.
#pragma once

#include <QModelIndex>
#include <functional>

class QAbstractItemView;

void activateRowsWithKeys(QAbstractItemView *view, std::function<void(const QModelIndex &)> activate);
