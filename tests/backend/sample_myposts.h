// Sample history of the account for my posts and the activity log: its own and its
// colleagues' loads and vehicle postings in every status (deleted ones included), and older
// entries of the activity log, some without device, address or place.
#pragma once

#include <QJsonArray>

namespace sample {
// Posts of the sample company; "user_id" names the poster (1 is the sample account, others
// are colleagues, seen only with the scope "company").
QJsonArray ownLoadHistory();
QJsonArray ownVehicleHistory();
QJsonArray olderActivity();
}  // namespace sample
