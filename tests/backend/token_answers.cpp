#include "backend/token_answers.h"

#include "backend/standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace token_answers {
namespace {

bool carries(const StandinRequest &request, const QString &token) {
  return request.header("authorization") == QByteArray("Bearer ") + token.toUtf8();
}

const QSet<QString> &shownKeys() {
  static const QSet<QString> keys{
      QStringLiteral("name"),        QStringLiteral("company_name"), QStringLiteral("title"),
      QStringLiteral("subject"),     QStringLiteral("message"),      QStringLiteral("body"),
      QStringLiteral("device_name"), QStringLiteral("device"),       QStringLiteral("action"),
      QStringLiteral("origin_city"), QStringLiteral("truck_type")};
  return keys;
}

// Recurses with the key a value stands under, and array items take the key of their array: with
// mark M, {"name": ["a", ""]} becomes {"name": ["M a", ""]}. Empty strings, numbers and texts
// under other keys come back unchanged.
QJsonValue marked(const QString &key, const QJsonValue &value, const QString &mark) {
  if (value.isArray()) {
    QJsonArray out;
    for (const QJsonValue &item : value.toArray()) out.append(marked(key, item, mark));
    return out;
  }
  if (value.isObject()) {
    QJsonObject out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it) it.value() = marked(it.key(), it.value(), mark);
    return out;
  }
  if (value.isString() && !value.toString().isEmpty() && shownKeys().contains(key))
    return QString(mark + QLatin1Char(' ') + value.toString());
  return value;
}

// "<token>=<value>" pairs, separated by commas.
QList<QPair<QString, QString>> pairs(const char *variable) {
  QList<QPair<QString, QString>> out;
  for (const QString &entry : qEnvironmentVariable(variable).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const qsizetype at = entry.indexOf(QLatin1Char('='));
    // Drops entries with no "=" or nothing before it. The first "=" splits, so "t=a=b" gives "t"
    // and "a=b".
    if (at > 0) out.append({entry.left(at).trimmed(), entry.mid(at + 1).trimmed()});
  }
  return out;
}

}  // namespace

void answerSlowly(StandinServer &server, const QString &token, int delayMs) {
  server.addAnswerHook([token, delayMs](const StandinRequest &request, StandinResponse &response) {
    // qMax keeps a longer delay that the route or an earlier hook has set.
    if (carries(request, token)) response.delayMs = qMax(response.delayMs, delayMs);
  });
}

void markAnswers(StandinServer &server, const QString &token, const QString &mark) {
  server.addAnswerHook([token, mark](const StandinRequest &request, StandinResponse &response) {
    if (!carries(request, token) || !response.contentType.startsWith("application/json")) return;
    const QJsonDocument answer = QJsonDocument::fromJson(response.body);
    // A body that does not parse is neither object nor array and goes out as it was.
    if (answer.isObject())
      response.body = QJsonDocument(marked({}, answer.object(), mark).toObject()).toJson(QJsonDocument::Compact);
    else if (answer.isArray())
      response.body = QJsonDocument(marked({}, answer.array(), mark).toArray()).toJson(QJsonDocument::Compact);
  });
}

void installFromEnvironment(StandinServer &server) {
  for (const auto &[token, delay] : pairs("VEMTOR_STANDIN_SLOW_TOKEN")) answerSlowly(server, token, delay.toInt());
  for (const auto &[token, mark] : pairs("VEMTOR_STANDIN_MARK_TOKEN")) markAnswers(server, token, mark);
}

QString markFromEnvironment(const StandinRequest &request) {
  // Read once, at the first call; a later change of the variable is not seen here.
  static const QList<QPair<QString, QString>> marks = pairs("VEMTOR_STANDIN_MARK_TOKEN");
  for (const auto &[token, mark] : marks)
    if (carries(request, token)) return mark;
  return {};
}

}  // namespace token_answers
