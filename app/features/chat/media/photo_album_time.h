// What an album and its gallery share: the long press that toggles a photo and the short time
// under a photo.
#pragma once

#include <QString>
#include <optional>

namespace photo_album {

inline constexpr int kLongPressMs = 500;

// "HH:mm" for today, else "M/d", in local time; empty for a missing or unreadable time.
QString shortTime(const std::optional<QString> &createdAt);

}  // namespace photo_album
