// Turns the deep link of a push into the application path the shell routes.
#pragma once

#include <QString>
#include <optional>

namespace NotificationDeepLinkRouter {

// "vemtor://exchange/chats/5" gives "/chats/5"; a load or vehicle keeps its "/exchange" prefix
// ("vemtor://exchange/loads/12" gives "/exchange/loads/12"), the form the shell opens.
std::optional<QString> normalize(const std::optional<QString> &link);

}  // namespace NotificationDeepLinkRouter
