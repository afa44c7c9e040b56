/*
 * Records each non-GET request through a hook on the server and, while holding, stores the
 * callbacks that would send the answers until release() runs them in order.
 */
#include "backend/held_answers.h"

#include "backend/standin_server.h"

#include <QJsonObject>
#include <QMap>

namespace {

// The records a change names in its body: the members that are ids ("id", "*_id"), as JSON or as
// form fields, in the order of their names: " source_message_id=9505".
QString idsOf(const StandinRequest &request) {
  // The map sorts by name, so the order of members in the body doesn't alter the text; a form
  // field replaces a JSON member of the same name.
  QMap<QString, QString> ids;
  const auto isId = [](const QString &name) {
    return name == QLatin1String("id") || name.endsWith(QLatin1String("_id"));
  };
  const QJsonObject json = request.json();
  // Going through a variant makes the number 9505 and the string "9505" read alike.
  for (auto it = json.begin(); it != json.end(); ++it)
    if (isId(it.key())) ids.insert(it.key(), it.value().toVariant().toString());
  for (const StandinPart &part : request.parts)
    if (part.filename.isEmpty() && isId(part.name)) ids.insert(part.name, QString::fromUtf8(part.bytes));
  QString named;
  for (auto it = ids.cbegin(); it != ids.cend(); ++it)
    named += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value();
  return named;
}

}  // namespace

std::shared_ptr<HeldAnswers> HeldAnswers::install(StandinServer &server) {
  auto held = std::make_shared<HeldAnswers>();
  // The hook keeps only a weak pointer, so once the caller drops the returned object, recording
  // and holding end.
  server.addAnswerHook(
      [weak = std::weak_ptr<HeldAnswers>(held)](const StandinRequest &request, StandinResponse &response) {
        const std::shared_ptr<HeldAnswers> self = weak.lock();
        if (!self || request.method == "GET") return;
        self->changes_.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path + idsOf(request));
        if (!self->holding_) return;
        response.hold = [weak](std::function<void()> send) {
          if (const std::shared_ptr<HeldAnswers> owner = weak.lock())
            owner->sends_.append(std::move(send));
          else
            send();
        };
      });
  return held;
}

void HeldAnswers::release() {
  holding_ = false;
  // Emptying the member first keeps this loop's list unchanged if a send leads back here.
  const QList<std::function<void()>> sends = std::exchange(sends_, {});
  for (const std::function<void()> &send : sends) send();
}
