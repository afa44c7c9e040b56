/*
 * Lists, adds and changes subscription plans in a catalogue that starts from a sample document.
 * The catalogue is one shared JSON array: the handlers change it in place, and the caller receives
 * the same pointer, so later changes are visible there too. Both writing routes pass the request
 * through refusal() before they touch the array.
 */
#include "backend/sample_admin_plans.h"

#include "backend/sample_admin.h"
#include "backend/standin_server.h"

#include <optional>

namespace {

StandinResponse message(const QString &text, int status) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// The id is compared as text, so a stored number 3 matches the "3" taken from the path. Returns -1
// when no plan has the id.
qsizetype indexOfPlan(const QJsonArray &plans, const QString &id) {
  for (qsizetype i = 0; i < plans.size(); ++i)
    if (plans.at(i).toObject().value(QStringLiteral("id")).toVariant().toString() == id) return i;
  return -1;
}

// The server's checks of a plan as sent: a code and a name, the code not another plan's.
std::optional<QString> refusal(const QJsonArray &plans, const QJsonObject &plan, qsizetype self) {
  // The first failing field ends the check: a plan without both is told about the code only.
  for (const char *key : {"code", "name"})
    if (plan.value(QLatin1StringView(key)).toString().trimmed().isEmpty())
      return QStringLiteral("The %1 field is required.").arg(QLatin1StringView(key));
  const QString code = plan.value(QStringLiteral("code")).toString();
  // `self` is the index of the plan being changed, which may keep its own code. A new plan passes
  // -1, which equals no index, so it is compared with the whole catalogue.
  for (qsizetype i = 0; i < plans.size(); ++i)
    if (i != self && plans.at(i).toObject().value(QStringLiteral("code")).toString() == code)
      return QStringLiteral("The code has already been taken.");
  return std::nullopt;
}

}  // namespace

std::shared_ptr<QJsonArray> installSampleAdminPlans(StandinServer &server) {
  auto plans = std::make_shared<QJsonArray>(sample::adminSample(QStringLiteral("plans")).array());
  server.route("GET", QStringLiteral("/api/admin/plans"), sample::adminOnly([plans](const StandinRequest &) {
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *plans}});
               }));
  // A new plan joins the end of the catalogue with the next id, so the grant routes offer it too.
  server.route("POST", QStringLiteral("/api/admin/plans"), sample::adminOnly([plans](const StandinRequest &request) {
                 QJsonObject plan = request.json();
                 if (const std::optional<QString> refused = refusal(*plans, plan, -1)) return message(*refused, 422);
                 // The new id is one above the highest in use: ids 1, 2 and 5 give 6, and an empty
                 // catalogue gives 1. An id sent by the client is overwritten.
                 qint64 id = 0;
                 for (const QJsonValue &stored : std::as_const(*plans))
                   id = qMax(id, stored.toObject().value(QStringLiteral("id")).toInteger());
                 plan.insert(QStringLiteral("id"), id + 1);
                 plans->append(plan);
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), plan}}, 201);
               }));
  server.route("PUT", QStringLiteral("/api/admin/plans/{id}"),
               sample::adminOnly([plans](const StandinRequest &request) {
                 const qsizetype at = indexOfPlan(*plans, request.params.value(QStringLiteral("id")));
                 if (at < 0) return message(QStringLiteral("Plan not found."), 404);
                 const QJsonObject changes = request.json();
                 // The check looks at the request and not at the merged plan, so a change has to
                 // repeat the code and the name even when neither differs.
                 if (const std::optional<QString> refused = refusal(*plans, changes, at)) return message(*refused, 422);
                 // at() yields a copy; the merged plan reaches the catalogue only through
                 // replace() below. Fields the request does not mention keep their values, and a
                 // sent id is ignored.
                 QJsonObject plan = plans->at(at).toObject();
                 for (auto it = changes.begin(); it != changes.end(); ++it)
                   if (it.key() != QLatin1StringView("id")) plan.insert(it.key(), it.value());
                 plans->replace(at, plan);
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), plan}});
               }));
  return plans;
}
