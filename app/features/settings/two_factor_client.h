// The two-step verification requests of the account pane. The server owns the secret, the
// recovery codes and the switch; these calls only hand over what it answers, and keep nothing.
#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QStringList>

class ApiClient;

namespace two_factor {

struct Setup {
  QString secret;
  QString otpauthUrl;
};

// The body that proves possession: {"code": text} when the trimmed text is exactly six decimal
// digits, else {"recovery_code": text}.
QJsonObject codePayload(const QString &entered);

// POST /auth/2fa/enable: a fresh secret and its setup link.
QCoro::Task<Setup> enable(ApiClient *api);
// POST /auth/2fa/verify with the trimmed code; the first recovery codes.
QCoro::Task<QStringList> verify(ApiClient *api, QString code);
// POST /auth/2fa/recovery-codes; a fresh set that replaces the old one.
QCoro::Task<QStringList> newRecoveryCodes(ApiClient *api, QString code);
// POST /auth/2fa/disable.
QCoro::Task<> disable(ApiClient *api, QString code);

}  // namespace two_factor
