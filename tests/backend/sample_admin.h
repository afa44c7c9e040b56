// The sample administrator: its sign-in (by phone code or password), its profile and the
// administration routes, which answer its token only. Every other sample route answers it as it
// answers the sample account.
#pragma once

#include "backend/standin_server.h"

#include <QJsonObject>

namespace sample {
inline constexpr const char *kAdminPhone = "+38344700700";
inline constexpr const char *kAdminPassword = "vemtor-admin";
inline constexpr const char *kAdminToken = "sample-admin-token";
// The administrator's authenticator code, for the steps that ask again.
inline constexpr const char *kAdminAuthenticatorCode = "000000";

QJsonObject adminProfile();
// Whether the request carries the administrator's token.
bool adminAuthorized(const StandinRequest &request);
// The handler behind the administrator's token: any other caller gets 401 "Unauthenticated.".
StandinHandler adminOnly(StandinHandler handler);
}  // namespace sample

void installSampleAdmin(StandinServer &server);
