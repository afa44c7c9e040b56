/*
 * Each request posts a JSON body, awaits the answer and picks out the fields its caller needs.
 * Nothing is caught here, so a failed request surfaces at the caller's co_await.
 */
#include "features/settings/two_factor_client.h"

#include "core/net/api_client.h"
#include "core/records/json_read.h"

#include <QRegularExpression>

namespace {

// An absent field becomes an empty string, which lets the set-up dialog leave out the QR code when
// there is no link.
QString textOf(const JsonObject &answer, QLatin1StringView key) {
  const JsonValue value = answer.value(key);
  return json_read::isAbsent(value) ? QString() : json_read::textForm(value);
}

QStringList recoveryCodesOf(const JsonObject &answer) {
  QStringList codes;
  for (const JsonValue &code : answer.value(QLatin1StringView("recovery_codes")).toArray())
    codes.append(json_read::textForm(code));
  return codes;
}

}  // namespace

namespace two_factor {

QJsonObject codePayload(const QString &entered) {
  // ASCII digits only: Qt's \d would also take other scripts' digits.
  static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
  const QString text = entered.trimmed();
  // " 123456 " is sent as code "123456"; "12345" and "123 456" both go out as recovery codes,
  // since only the ends are trimmed.
  const bool code = sixDigits.match(text).hasMatch();
  return QJsonObject{{code ? QStringLiteral("code") : QStringLiteral("recovery_code"), text}};
}

QCoro::Task<Setup> enable(ApiClient *api) {
  QCoro::Task<JsonObject> request = api->post(QStringLiteral("/auth/2fa/enable"), QJsonObject{});
  const JsonObject answer = co_await std::move(request);
  co_return Setup{textOf(answer, QLatin1StringView("secret")), textOf(answer, QLatin1StringView("otpauth_url"))};
}

QCoro::Task<QStringList> verify(ApiClient *api, QString code) {
  // Does not use codePayload(): the first recovery codes come with this very answer, so the text
  // is sent as "code" whatever its form.
  const QJsonObject body{{QStringLiteral("code"), code.trimmed()}};
  QCoro::Task<JsonObject> request = api->post(QStringLiteral("/auth/2fa/verify"), body);
  const JsonObject answer = co_await std::move(request);
  co_return recoveryCodesOf(answer);
}

QCoro::Task<QStringList> newRecoveryCodes(ApiClient *api, QString code) {
  const QJsonObject body = codePayload(code);
  QCoro::Task<JsonObject> request = api->post(QStringLiteral("/auth/2fa/recovery-codes"), body);
  const JsonObject answer = co_await std::move(request);
  co_return recoveryCodesOf(answer);
}

QCoro::Task<> disable(ApiClient *api, QString code) {
  const QJsonObject body = codePayload(code);
  QCoro::Task<JsonObject> request = api->post(QStringLiteral("/auth/2fa/disable"), body);
  co_await std::move(request);
}

}  // namespace two_factor
