// The sample account's two-step verification: enable hands out a fresh secret, verify turns it on
// with the first recovery codes, new codes and disable each ask for a code. A code counts when it
// is the current time-based code of the secret (one step either side), "000000", or an unused
// recovery code.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class StandinServer;

struct SampleTwoFactor {
  bool enabled = false;
  QString secret;         // base32, once enabled
  QString pendingSecret;  // handed out by enable, not yet verified
  QStringList recoveryCodes;
};

namespace sample {
// The six-digit time-based code of `base32Secret` for the 30-second step holding `unixSeconds`.
QString timeBasedCode(const QString &base32Secret, qint64 unixSeconds);
}  // namespace sample

// Installs POST /api/auth/2fa/{enable,verify,recovery-codes,disable} over `twoFactor`, whose
// "enabled" the profile shows as "two_factor_enabled".
void installSampleTwoFactor(StandinServer &server, const std::shared_ptr<SampleTwoFactor> &twoFactor);
