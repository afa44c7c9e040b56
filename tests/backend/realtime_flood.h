// A load of realtime events for the realtime benchmark, served by `vemtor-standin --flood-chats N`
// in a process of its own, so that the benchmark's figures are the client's alone. The chat list
// answers N empty conversations; what the client subscribes to and each GET /api/me (a full
// refresh) are reported on standard output ("subscribed <channel>", "refresh"), and a line
// "flood <events> <burst>" on standard input sends that many "message.sent" events round the N
// chats, <burst> per turn of the stand-in's loop, then reports "flooded".
#pragma once

class RealtimeStandin;
class StandinServer;

void installRealtimeFlood(StandinServer &server, RealtimeStandin &realtime, int chats);

namespace realtime_flood {
// The id of the first message of a flood; each event carries the next.
inline constexpr long long kFirstMessageId = 100000;
}  // namespace realtime_flood
