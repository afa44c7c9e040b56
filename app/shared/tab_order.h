// Tab follows the order things are drawn in. A column of blocks (a header, a bar, a filter panel,
// a list) whose blocks were made in another order, or put in later above what was there, would
// be walked in the order they were made: the list before the bar drawn above it. The column's
// stops of Tab are kept in the order of its layout, top to bottom, each block's own stops in
// their own order, whenever a block is added or laid out again.
#pragma once

class QBoxLayout;

void keepTabsInDrawnOrder(QBoxLayout *column);
