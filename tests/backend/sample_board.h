// The fuller boards of the stand-in: about 45 open loads and 25 available vehicles from many
// companies (a few of them the sample account's own), with varied routes, equipment, dates and
// rates; some urgent, some without a rate or a weight. Also the periodic board-update event.
#pragma once

#include <QJsonArray>

class RealtimeStandin;

namespace sample {
// Postings beside the first ones of sample_state, all with lower identifiers, so the first
// page of each board still starts with those.
QJsonArray moreBoardLoads();
QJsonArray moreBoardVehicles();
}  // namespace sample

// Sends "exchange.board.updated" on the public board channel every `seconds` (none for 0).
void startSampleBoardUpdates(RealtimeStandin &realtime, int seconds);
