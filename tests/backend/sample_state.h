// Sample answers for start-up and the full refresh: the sample account's profile, its
// preferences (kept across PUTs for the run), the boards' first pages, the chat list, the
// inbox and the public platform settings.
#pragma once

class StandinServer;

void installSampleState(StandinServer &server);
