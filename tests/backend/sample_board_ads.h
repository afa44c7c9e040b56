// The board's advertising in the stand-in: sponsored posts on both boards, the two banners (one
// with a picture it serves, one an advertiser's preview of the sample account's company), the
// advertisement events (answered and kept in the request log) and the sample saved filters.
#pragma once

#include <QJsonArray>

class StandinServer;

namespace sample {
// Marks some posts as sponsored: labels, highlight colours with and without "#", one that is
// no colour, and one featured post without an advertisement.
void sponsorBoardPosts(QJsonArray &loads, QJsonArray &vehicles);
// The account's saved load filters at the start of a run.
QJsonArray savedLoadFilters();
// The banner's picture: a PNG drawn at start.
QByteArray bannerCreativePng();
}  // namespace sample

// Installed after the sample exchange.
void installSampleBoardAds(StandinServer &server);
