// The search above a console list and the query it makes: one look and one reading for every
// page that lists server records by a typed search.
#pragma once

#include "core/net/query_map.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// Dresses `field` as a list's search (a search icon in front, a clear button, `width` wide, named
// by `label`, Ctrl+F puts the focus in it) and answers it with `label` above, for the page's row
// of controls.
QWidget *adminSearchField(QLineEdit *field, const QString &label, int width);
// The first hundred records, with the trimmed search text when there is one.
QueryMap adminListQuery(const QLineEdit *search);
// A list's drop-down at least `width` wide and wide enough for its longest choice, so that no
// choice is cut ("Partially refunded", "Waiting for user").
void fitDropDown(QComboBox *box, int width);
