/*
 * Turns an entry chosen for a user, or a new status for a report, into an AdminChange that
 * describes one request without sending it. The ask method picks the action by the entry's text.
 * Most actions then wait for a dialog, build a JSON body and a path from its result, and set the
 * message to show afterwards. A cancelled dialog, or a page that is gone when the dialog ends,
 * gives no change. Impersonation carries a callback into the session in place of a method and
 * path.
 */
#include "features/admin/lists/admin_actions.h"

#include "core/state/app_state.h"
#include "features/admin/dialogs/admin_user_dialogs.h"
#include "features/admin/format/admin_format.h"

#include <QWidget>

namespace {

// The method ask is no coroutine itself but hands back a task from every branch, so an outcome
// known at once needs wrapping. This one stands for an unknown entry, and ready below for a change
// that needs no dialog.
QCoro::Task<std::optional<AdminChange>> nothing() { co_return std::nullopt; }

QCoro::Task<std::optional<AdminChange>> ready(AdminChange change) { co_return change; }

// The parameters are values because a coroutine outlives the call that started it, and references
// could dangle while the switch is awaited. The empty object returned on both ways out only gives
// the callback in impersonate an answer to hand on; nothing of the session's result is in it.
QCoro::Task<JsonObject> actAsUser(QPointer<AppState> state, QString path, QJsonObject body) {
  if (!state) co_return JsonObject{};
  QCoro::Task<> switching = state->session().impersonate(std::move(path), std::move(body));
  co_await std::move(switching);
  co_return JsonObject{};
}

}  // namespace

// Hands out a reference to one function shared by the whole process, so an assignment to it stays
// in force for later bans until it is assigned again.
std::function<QDateTime()> &AdminActions::clock() {
  static std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  return now;
}

AdminActions::AdminActions(QWidget *page) : page_(page) {}

// The entry texts must match the keys of the menu that calls this; one that matches nothing ends
// in no change and no dialog.
QCoro::Task<std::optional<AdminChange>> AdminActions::ask(UserProfile user, QString entry) {
  if (entry == QLatin1String("verify")) return verifyCompany(user);
  if (entry == QLatin1String("ban")) return ban(user);
  if (entry == QLatin1String("unban")) return ready(unban(user));
  if (entry == QLatin1String("sessions"))
    return reasoned(user, QStringLiteral("revoke-sessions"), QStringLiteral("Log out all devices"));
  if (entry == QLatin1String("password"))
    return reasoned(user, QStringLiteral("reset-password"), QStringLiteral("Require password reset"));
  if (entry == QLatin1String("2fa"))
    return reasoned(user, QStringLiteral("reset-2fa"), QStringLiteral("Reset two-factor authentication"));
  if (entry == QLatin1String("admin_role")) return assignAdminRole(user);
  if (entry == QLatin1String("user_type")) return changeUserType(user);
  if (entry == QLatin1String("impersonate")) return impersonate(user);
  return nothing();
}

QCoro::Task<std::optional<AdminChange>> AdminActions::verifyCompany(UserProfile user) {
  // An id of 0 means there is no company to verify, so no dialog opens.
  if (user.company.id == 0) co_return std::nullopt;
  // The pointer is copied into the coroutine because this object may go away while the dialog is
  // open. After the wait the code uses just locals and its own parameters, never page_; the other
  // dialog actions follow the same pattern.
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<AdminVerificationResult>> asking = askVerifyCompany(console, user.company);
  const std::optional<AdminVerificationResult> result = co_await std::move(asking);
  if (!result || !console) co_return std::nullopt;
  const QJsonObject body{{QStringLiteral("verification_level"), result->level},
                         {QStringLiteral("verification_status"), result->status}};
  const QString path = admin_format::adminPath(
      {QStringLiteral("companies"), QString::number(user.company.id), QStringLiteral("verify")});
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  change.saying(user.company.companyName + QStringLiteral(" updated."));
  co_return change;
}

// The clock is read after the dialog closes, so time spent filling it in does not shorten the ban.
// For 7 days, 7 * 24 * 3600 = 604800 seconds are added, and the qint64 cast makes the
// multiplication 64 bits wide.
QCoro::Task<std::optional<AdminChange>> AdminActions::ban(UserProfile user) {
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<AdminBanResult>> asking = askBanUser(console);
  const std::optional<AdminBanResult> result = co_await std::move(asking);
  if (!result || !console) co_return std::nullopt;
  // Whole days of 24 hours from the moment of sending, in UTC.
  const QString until = clock()().toUTC().addSecs(qint64(result->days) * 24 * 3600).toString(Qt::ISODate);
  const QJsonObject body{{QStringLiteral("until"), until}, {QStringLiteral("reason"), result->reason}};
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("ban")});
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  change.saying(user.name + QStringLiteral(" banned."));
  co_return change;
}

// Uses the same path as ban and differs by the DELETE method, which goes without a body.
AdminChange AdminActions::unban(const UserProfile &user) {
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("ban")});
  return AdminChange::of(AdminMethod::Delete, path).saying(user.name + QStringLiteral(" unbanned."));
}

// Shared by the three actions that need nothing but a reason. The actionPath is the last segment
// of the request path, while title serves twice: as the dialog's title and as the message text
// given to sayingAnswerOr.
QCoro::Task<std::optional<AdminChange>> AdminActions::reasoned(UserProfile user, QString actionPath, QString title) {
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<QString>> asking = askAdminReason(console, title, user.name);
  const std::optional<QString> reason = co_await std::move(asking);
  if (!reason || !console) co_return std::nullopt;
  const QJsonObject body{{QStringLiteral("reason"), *reason}};
  const QString path = admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), actionPath});
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  change.sayingAnswerOr(title);
  co_return change;
}

QCoro::Task<std::optional<AdminChange>> AdminActions::assignAdminRole(UserProfile user) {
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<AdminRoleResult>> asking = askAdminRole(console, user);
  const std::optional<AdminRoleResult> result = co_await std::move(asking);
  if (!result || !console) co_return std::nullopt;
  const QJsonObject body{{QStringLiteral("admin_role"), result->role},
                         {QStringLiteral("reason"), result->reason},
                         {QStringLiteral("confirmed"), true}};
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("admin-role")});
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  change.sayingAnswerOr(QStringLiteral("Role updated."));
  co_return change;
}

QCoro::Task<std::optional<AdminChange>> AdminActions::changeUserType(UserProfile user) {
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<AdminUserTypeResult>> asking = askUserType(console, user);
  const std::optional<AdminUserTypeResult> result = co_await std::move(asking);
  if (!result || !console) co_return std::nullopt;
  const QJsonObject body{{QStringLiteral("user_type"), result->userType}, {QStringLiteral("reason"), result->reason}};
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("user-type")});
  // This change goes out as PUT, unlike the POST of the other dialog actions.
  AdminChange change = AdminChange::of(AdminMethod::Put, path, body);
  change.sayingAnswerOr(QStringLiteral("Business type updated."));
  co_return change;
}

QCoro::Task<std::optional<AdminChange>> AdminActions::impersonate(UserProfile user) {
  QPointer<QWidget> console = page_;
  // The state is looked up while the page surely exists, then held weakly: the dialog may outlast
  // either, and the check after the wait covers both.
  QPointer<AppState> state = AppState::of(page_);
  QCoro::Task<std::optional<AdminImpersonationResult>> asking = askImpersonation(console, user);
  const std::optional<AdminImpersonationResult> result = co_await std::move(asking);
  if (!result || !console || !state) co_return std::nullopt;
  const QJsonObject body{{QStringLiteral("reason"), result->reason}, {QStringLiteral("two_factor_code"), result->code}};
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("impersonate")});
  AdminChange change;
  // The request and the switch are one step of the session's, one at a time, so a second "Log in
  // as user" sends nothing; the shell follows the new signed-in user and shows the way back.
  change.request = [state, path, body](ApiClient *) { return actAsUser(state, path, body); };
  // Nothing in the list changes by logging in as someone else, so no new load is asked for.
  change.reload = false;
  co_return change;
}

// The path ends in "resolve" for every status; what the report becomes is told by the body alone.
// The status goes into the message as it stands, so "open" reads "Report marked open."
AdminChange AdminActions::setReportStatus(const AdminReport &report, const QString &status) {
  const QJsonObject body{{QStringLiteral("status"), status}};
  const QString path =
      admin_format::adminPath({QStringLiteral("reports"), QString::number(report.id), QStringLiteral("resolve")});
  return AdminChange::of(AdminMethod::Post, path, body)
      .saying(QStringLiteral("Report marked ") + status + QStringLiteral("."));
}
