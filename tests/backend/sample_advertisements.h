// Sample answers for advertising: the sample company's balance and campaigns in every status
// (with and without a rejection reason, target countries, a title, daily metrics), pausing,
// resuming and ending them (an ended campaign gives its reserved remainder back), and new
// campaigns as multipart forms, which wait for review and reserve their budget.
#pragma once

class StandinServer;

namespace sample {
// What the administrators have credited to the sample company, in cents.
inline constexpr long long kAdvertisingPaidCents = 250000;
}  // namespace sample

// Installed before the sample state, whose banner route under /advertisements stays in front.
void installSampleAdvertisements(StandinServer &server);
