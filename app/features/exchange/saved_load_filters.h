// Saved load filters: the map the load board saves from its filter values, the name it
// proposes, and the values a saved map gives back.
#pragma once

#include "core/net/json.h"
#include "features/exchange/board_query.h"

#include <QJsonObject>

// "origin", "destination", "date" (trimmed, when not blank), "equipment" (when not empty),
// "weight", "rate" (trimmed, when not blank), "urgent_only" (true, when set) and "sort" (when
// not "newest"). The search text and the minimum capacity are never saved.
QJsonObject currentLoadFilters(const BoardFilterValues &values);
// "<origin> to <destination>", "Loads from <origin>", "Loads to <destination>" or
// "Saved load filter".
QString defaultFilterName(const QJsonObject &filters);
// The board's values after applying a saved map: the saved fields set (absent ones emptied),
// the search text and the minimum capacity kept.
BoardFilterValues appliedLoadFilter(const BoardFilterValues &current, const JsonObject &filters);
