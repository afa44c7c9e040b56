// Sample answers for opening and closing sessions: password, one-time-code and passkey
// sign-in, the risk challenge, registration, the password change, sign-out and the end of an
// administrator's acting as another user. Every sign-in and a registration open a session on
// the sample account with its token, except the sample administrator's (sample_admin.h).
#pragma once

#include <QString>

class StandinServer;

namespace sample {
// The code every one-time-code request sends (also returned as "debug_code").
inline constexpr const char *kOtpCode = "482913";
// The code of the second step, which a sign-in with the two-step phone asks for.
inline constexpr const char *kTwoFactorCode = "246810";
// A number of the sample account whose code sign-in also wants the two-step code.
inline constexpr const char *kTwoStepPhone = "+38344123457";
// The number the public settings name for the app-review account; it signs in with the
// sample password.
inline constexpr const char *kReviewPhone = "+38344000111";
// A phone number the anti-spam check wants a risk challenge for first.
inline constexpr const char *kRiskyPhone = "+38344999000";
// The passkey the sample account registered.
inline constexpr const char *kPasskeyId = "c2FtcGxlLXBhc3NrZXktMQ";
// The session token of the sample administrator acting as user 57.
inline constexpr const char *kImpersonationToken = "sample-impersonation-token";
}  // namespace sample

void installSampleSession(StandinServer &server);
