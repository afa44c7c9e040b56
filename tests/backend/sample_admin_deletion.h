// The administrator's retained deleted files (search, status filter, summary, single and bulk
// purge, downloads; one file the storage refuses to remove) and the account deletion requests
// of every status with their review.
#pragma once

class StandinServer;

void installSampleAdminDeletion(StandinServer &server);

namespace sample {
// The identifier of the deleted file whose removal the storage always refuses.
inline constexpr int kStuckDeletedFileId = 7;
}  // namespace sample
