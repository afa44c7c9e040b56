// The sample account's passkeys: "Office laptop" (the credential the passkey sign-in knows,
// last used a week ago) and "Home desktop" (never used). Registration hands out options that
// exclude both, then stores the named credential; a deleted passkey is gone for the run.
#pragma once

class StandinServer;

namespace sample {
// The second sample passkey's identifier.
inline constexpr const char *kHomePasskeyId = "aG9tZS1kZXNrdG9wLXBhc3NrZXk";
}  // namespace sample

// Installs GET /api/passkeys, POST /api/passkeys/register/options, POST /api/passkeys/register
// and DELETE /api/passkeys/{id}.
void installSamplePasskeys(StandinServer &server);
