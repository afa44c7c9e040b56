// The stand-in's administration overview: the headline figures, the administrators' task list
// and the platform settings the overview edits. The settings live for the run of the stand-in:
// the public settings follow them, and the review sign-in accepts the stored review account.
#pragma once

class StandinServer;

// Installed after the public settings and the password sign-in, which it wraps.
void installSampleAdminOverview(StandinServer &server);
