// Sample answers for advertising: the sample company's balance and campaigns in every status
// (with and without a rejection reason, target countries, a title, daily metrics), pausing,
// resuming and ending them (an ended campaign gives its reserved remainder back), and new
// campaigns as multipart forms, which wait for review and reserve their budget.
#pragma once

#include <QJsonArray>
#include <functional>

class StandinServer;

namespace sample {
// What the administrators have credited to the sample company, in cents.
inline constexpr long long kAdvertisingPaidCents = 250000;

// The sample company's campaigns as the administrators review them: each record as it stands,
// with its daily "metrics" where it has figures, and a review decision on one of them (false when
// there is no such campaign). Empty functions where the advertising routes are not installed.
struct CompanyCampaigns {
  std::function<QJsonArray()> records;
  std::function<bool(qint64 id, const QString &status, const QString &reason)> review;
};
CompanyCampaigns companyCampaigns(const StandinServer &server);
}  // namespace sample

// Installed before the sample state, whose banner route under /advertisements stays in front.
void installSampleAdvertisements(StandinServer &server);
