// What a post card shows and offers: its texts, its status mark and the entries of its action
// menu, derived from the post alone so that the list, the menu and the tests agree.
#pragma once

#include "core/records/exchange_records.h"

#include <QList>
#include <QString>

// One entry of a post's action menu: the value the screen acts on, the fixed English label
// and the icon's name under ":/icons/".
struct PostAction {
  QString value;
  QString label;
  QString icon;
  bool operator==(const PostAction &) const = default;
};

namespace post_texts {
// "expires_at" as "d MMM yyyy", read as written (no time-zone conversion); "not set" when
// absent or unreadable.
QString expiryDate(const std::optional<QString> &expiresAt);
QString loadTitle(const FreightLoad &load);
QString loadSubtitle(const FreightLoad &load);
QString vehicleTitle(const VehiclePost &vehicle);
QString vehicleSubtitle(const VehiclePost &vehicle);
}  // namespace post_texts

// A post whose "deleted_at" is set counts as deleted whatever its status says.
bool isDeleted(const FreightLoad &load);
bool isDeleted(const VehiclePost &vehicle);

QList<PostAction> loadActions(const FreightLoad &load);
QList<PostAction> vehicleActions(const VehiclePost &vehicle);
