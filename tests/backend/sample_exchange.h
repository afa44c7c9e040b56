// Sample answers for the exchange: both boards with their filters and paging, single posts,
// the account's own posts with every post change, saved load filters, posting drafts, the
// city search and contacting a poster. Changes last for the run of the stand-in.
#pragma once

class StandinServer;

// Installed after the sample state, whose board routes it takes over.
void installSampleExchange(StandinServer &server);
