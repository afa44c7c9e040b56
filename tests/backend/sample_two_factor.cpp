/*
 * Acts out the setup, use and removal of two-step verification for one account, and computes real
 * time-based codes. All state sits in the shared SampleTwoFactor. Enable fills pendingSecret,
 * verify moves it to secret and switches verification on, and the other two requests then accept a
 * time code or a recovery code. The base32 pair at the top carries secrets between raw bytes and
 * the text a user types into an authenticator.
 */
#include "backend/sample_two_factor.h"

#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>
#include <QtEndian>

namespace {

// A character's position is its five-bit value: A is 0, Z is 25, 2 is 26 and 7 is 31. Encoder,
// decoder and recovery codes all use this table.
constexpr char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// Collects bits and emits a character for each five. The byte 0x66 (01100110) gives 01100, "M",
// and leaves 110. Bits already emitted may run off the top of `buffer`, since at most 12 are
// needed at a time.
QString base32(const QByteArray &bytes) {
  QString text;
  quint32 buffer = 0;
  int bits = 0;
  for (const char byte : bytes) {
    buffer = (buffer << 8) | quint8(byte);
    bits += 8;
    while (bits >= 5) {
      text += QLatin1Char(kBase32[(buffer >> (bits - 5)) & 31]);
      bits -= 5;
    }
  }
  // Fills the remaining bits with zeros on the right: 110 becomes 11000, "Y", so 0x66 encodes as
  // "MY". No "=" padding is added.
  if (bits > 0) text += QLatin1Char(kBase32[(buffer << (5 - bits)) & 31]);
  return text;
}

QByteArray fromBase32(const QString &text) {
  QByteArray bytes;
  quint32 buffer = 0;
  int bits = 0;
  for (const QChar c : text) {
    const char *at = strchr(kBase32, c.toUpper().toLatin1());
    // Characters outside the alphabet, such as spaces and dashes, are skipped. The second test is
    // needed because strchr also finds the terminating zero, which would otherwise count as the
    // value 32.
    if (!at || !*at) continue;
    buffer = (buffer << 5) | quint32(at - kBase32);
    bits += 5;
    if (bits >= 8) {
      bytes += char((buffer >> (bits - 8)) & 0xFF);
      bits -= 8;
    }
  }
  // Fewer than eight leftover bits are padding and are dropped: "MY" holds ten bits and gives back
  // the single byte 0x66.
  return bytes;
}

QString freshSecret() {
  // 20 bytes are 160 bits, which make exactly 32 characters with nothing left over.
  QByteArray bytes(20, Qt::Uninitialized);
  for (char &byte : bytes) byte = char(QRandomGenerator::system()->bounded(256));
  return base32(bytes);
}

// Eight codes of two groups of five characters. They are all upper case, which the comparison in
// `proven` depends on.
QStringList freshRecoveryCodes() {
  QStringList codes;
  for (int i = 0; i < 8; ++i) {
    QString code;
    for (int c = 0; c < 10; ++c) {
      if (c == 5) code += QLatin1Char('-');
      code += QLatin1Char(kBase32[QRandomGenerator::system()->bounded(32)]);
    }
    codes << code;
  }
  return codes;
}

StandinResponse refused(const QString &field, const QString &text) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text},
                                           {QStringLiteral("errors"), QJsonObject{{field, QJsonArray{text}}}}},
                               422);
}

StandinResponse codesAnswer(const QStringList &codes) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("recovery_codes"), QJsonArray::fromStringList(codes)}});
}

bool timeCodeCounts(const QString &secret, const QString &code) {
  // Accepted before the secret is looked at, so tests can pass without computing a code.
  if (code == QLatin1String("000000")) return true;
  if (secret.isEmpty()) return false;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // One step either side allows for slow typing and clocks that differ, so a code counts for 90
  // seconds in all. The comparison is by text, so leading zeros matter.
  for (const qint64 step : {-30, 0, 30})
    if (sample::timeBasedCode(secret, now + step) == code) return true;
  return false;
}

// The code or recovery code of a body; a recovery code is used up.
bool proven(SampleTwoFactor &twoFactor, const QJsonObject &body) {
  // A "code" key decides alone: if it is present but wrong, a recovery code in the same body is
  // neither tried nor used up.
  if (body.contains(QStringLiteral("code")))
    return timeCodeCounts(twoFactor.secret, body.value(QStringLiteral("code")).toString());
  const QString recovery = body.value(QStringLiteral("recovery_code")).toString().toUpper();
  // removeOne reports whether it found the code, so checking and using up are one step. A missing
  // recovery code is an empty string, which is not in the list.
  return twoFactor.recoveryCodes.removeOne(recovery);
}

void route(StandinServer &server, const QString &path, std::function<StandinResponse(const StandinRequest &)> handler) {
  sample::routeSignedIn(server, "POST", path, std::move(handler));
}

}  // namespace

QString sample::timeBasedCode(const QString &base32Secret, qint64 unixSeconds) {
  QByteArray counter(8, '\0');
  // The counter is the number of whole 30-second steps, as eight big-endian bytes: second 59 gives
  // 1 and second 60 gives 2.
  qToBigEndian(quint64(unixSeconds / 30), counter.data());
  const QByteArray mac = QMessageAuthenticationCode::hash(counter, fromBase32(base32Secret), QCryptographicHash::Sha1);
  // The low four bits of the last byte choose where to read, 0 to 15, so the four bytes read end
  // at index 18 at most, within the 20 of SHA-1. The top bit is masked off to keep the number
  // positive.
  const int offset = mac.back() & 0x0F;
  const quint32 value = (quint32(quint8(mac[offset]) & 0x7F) << 24) | (quint32(quint8(mac[offset + 1])) << 16) |
                        (quint32(quint8(mac[offset + 2])) << 8) | quint32(quint8(mac[offset + 3]));
  // Pads to six digits, so 1234 becomes "001234".
  return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
}

void installSampleTwoFactor(StandinServer &server, const std::shared_ptr<SampleTwoFactor> &twoFactor) {
  route(server, QStringLiteral("/api/auth/2fa/enable"), [twoFactor](const StandinRequest &) {
    if (twoFactor->enabled)
      return refused(QStringLiteral("code"), QStringLiteral("Two-step verification is already enabled."));
    // Asking again before verifying replaces the secret, so codes of the earlier one stop
    // counting.
    twoFactor->pendingSecret = freshSecret();
    const QString label = QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("Vemtor:+38344123456")));
    // Both values go into one arg call on purpose. The encoded label contains "%3A" and "%2B", and
    // a second, chained call would take those for placeholders.
    const QString url =
        QStringLiteral("otpauth://totp/%1?secret=%2&issuer=Vemtor").arg(label, twoFactor->pendingSecret);
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("secret"), twoFactor->pendingSecret}, {QStringLiteral("otpauth_url"), url}});
  });
  route(server, QStringLiteral("/api/auth/2fa/verify"), [twoFactor](const StandinRequest &request) {
    if (twoFactor->pendingSecret.isEmpty())
      return refused(QStringLiteral("code"), QStringLiteral("Start the two-step verification setup first."));
    // A wrong code leaves pendingSecret in place, so the user can try again without a new setup.
    if (!timeCodeCounts(twoFactor->pendingSecret, request.json().value(QStringLiteral("code")).toString()))
      return refused(QStringLiteral("code"), QStringLiteral("The authenticator code is invalid."));
    // Emptying pendingSecret ends the setup; a repeated verify is told to start first.
    twoFactor->secret = std::exchange(twoFactor->pendingSecret, QString());
    twoFactor->enabled = true;
    twoFactor->recoveryCodes = freshRecoveryCodes();
    return codesAnswer(twoFactor->recoveryCodes);
  });
  route(server, QStringLiteral("/api/auth/2fa/recovery-codes"), [twoFactor](const StandinRequest &request) {
    // The enabled test comes first so that no recovery code is used up while verification is off.
    if (!twoFactor->enabled || !proven(*twoFactor, request.json()))
      return refused(QStringLiteral("code"), QStringLiteral("The code is invalid."));
    // Replaces the whole list, so unused older codes stop counting too.
    twoFactor->recoveryCodes = freshRecoveryCodes();
    return codesAnswer(twoFactor->recoveryCodes);
  });
  // Resets the shared object itself rather than the pointer, so the other handlers see the change
  // and a later enable starts from nothing.
  route(server, QStringLiteral("/api/auth/2fa/disable"), [twoFactor](const StandinRequest &request) {
    if (!twoFactor->enabled || !proven(*twoFactor, request.json()))
      return refused(QStringLiteral("code"), QStringLiteral("The code is invalid."));
    *twoFactor = SampleTwoFactor{};
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("message"), QStringLiteral("Two-step verification disabled.")}});
  });
}
