/*
 * Turns a chosen menu entry or report status into one administrative request. Most actions wait
 * for a dialog's result, build a JSON body and a path, and hand both to a shared sender that shows
 * the outcome and then awaits the page's reload. Impersonation bypasses that sender and goes
 * through the session. The page can be destroyed during any wait, so the tasks hold it in a
 * guarded pointer and test it again before they go on.
 */
#include "features/admin/console/admin_actions.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "features/admin/dialogs/admin_user_dialogs.h"
#include "features/admin/format/admin_format.h"
#include "shared/message_bar.h"

#include <QWidget>

namespace {

QCoro::Task<> nothing() { co_return; }

}  // namespace

// Returns a reference to one shared function, so assigning through it changes the start of bans
// for every instance.
std::function<QDateTime()> &AdminActions::clock() {
  static std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  return now;
}

AdminActions::AdminActions(QWidget *page, std::function<QCoro::Task<>()> reload)
    : page_(page), reload_(std::move(reload)) {}

// Not a coroutine itself: it hands back the chosen action's task. The actions take the user by
// value, so each task keeps its own copy while a dialog or request is pending, whatever happens to
// the caller's record.
QCoro::Task<> AdminActions::run(const UserProfile &user, const QString &entry) {
  if (entry == QLatin1String("verify")) return verifyCompany(user);
  if (entry == QLatin1String("ban")) return ban(user);
  if (entry == QLatin1String("unban")) return unban(user);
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

// With `fixedMessage` true, `fallback` is shown even if the answer brings a message; with false,
// it is shown only when the answer has none. The body is passed on for each method, empty for an
// unban.
QCoro::Task<> AdminActions::send(AdminMethod method, QString path, QJsonObject body, QString fallback,
                                 bool fixedMessage) {
  QPointer<QWidget> console = page_;
  QPointer<ApiClient> api = adminApi(page_);
  if (!console || !api) co_return;
  try {
    QCoro::Task<JsonObject> request = adminRequest(api, method, path, body);
    const JsonObject answer = co_await std::move(request);
    // The reload below is a member read after the wait, so this object must live at least as long
    // as its page.
    if (!console) co_return;
    const JsonValue message = answer.value(QLatin1StringView("message"));
    MessageBar::show(console, fixedMessage || json_read::isAbsent(message) ? fallback : json_read::textForm(message));
    // Awaited inside the try, so a reload that throws is reported by the handlers below, after the
    // success message has already been shown.
    QCoro::Task<> reloading = reload_();
    co_await std::move(reloading);
  } catch (const SessionEnded &) {
  } catch (const std::exception &error) {
    // An ended session is caught before this and shows nothing; other errors appear as text, and
    // only while the page still exists.
    if (console) MessageBar::show(console, errorText(error));
  }
}

QCoro::Task<> AdminActions::verifyCompany(UserProfile user) {
  // An id of 0 stands for a user without a company: no dialog opens and nothing is sent.
  if (user.company.id == 0) co_return;
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<AdminVerificationResult>> asking = askVerifyCompany(console, user.company);
  const std::optional<AdminVerificationResult> result = co_await std::move(asking);
  // An empty result means there is no input to send, so the action ends without a message or a
  // reload.
  if (!result || !console) co_return;
  const QJsonObject body{{QStringLiteral("verification_level"), result->level},
                         {QStringLiteral("verification_status"), result->status}};
  const QString path = admin_format::adminPath(
      {QStringLiteral("companies"), QString::number(user.company.id), QStringLiteral("verify")});
  QCoro::Task<> sending =
      send(AdminMethod::Post, path, body, user.company.companyName + QStringLiteral(" updated."), true);
  co_await std::move(sending);
}

QCoro::Task<> AdminActions::ban(UserProfile user) {
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<AdminBanResult>> asking = askBanUser(console);
  const std::optional<AdminBanResult> result = co_await std::move(asking);
  if (!result || !console) co_return;
  // Whole days of 24 hours from the moment of sending, in UTC.
  const QString until = clock()().toUTC().addSecs(qint64(result->days) * 24 * 3600).toString(Qt::ISODate);
  // For 3 days the end lies 259,200 seconds after the clock's moment. The multiplication is done
  // in 64 bits, since a 32-bit product would overflow from 24,856 days on.
  const QJsonObject body{{QStringLiteral("until"), until}, {QStringLiteral("reason"), result->reason}};
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("ban")});
  QCoro::Task<> sending = send(AdminMethod::Post, path, body, user.name + QStringLiteral(" banned."), true);
  co_await std::move(sending);
}

// Asks nothing and sends at once. The path is the same as for a ban; only the DELETE method tells
// the two apart.
QCoro::Task<> AdminActions::unban(UserProfile user) {
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("ban")});
  QCoro::Task<> sending =
      send(AdminMethod::Delete, path, QJsonObject(), user.name + QStringLiteral(" unbanned."), true);
  co_await std::move(sending);
}

// Serves the entries that need only a reason: `actionPath` becomes the last part of the path, and
// `title` is both given to the dialog and shown as the message when the answer has none.
QCoro::Task<> AdminActions::reasoned(UserProfile user, QString actionPath, QString title) {
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<QString>> asking = askAdminReason(console, title, user.name);
  const std::optional<QString> reason = co_await std::move(asking);
  if (!reason || !console) co_return;
  const QJsonObject body{{QStringLiteral("reason"), *reason}};
  const QString path = admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), actionPath});
  QCoro::Task<> sending = send(AdminMethod::Post, path, body, title, false);
  co_await std::move(sending);
}

QCoro::Task<> AdminActions::assignAdminRole(UserProfile user) {
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<AdminRoleResult>> asking = askAdminRole(console, user);
  const std::optional<AdminRoleResult> result = co_await std::move(asking);
  if (!result || !console) co_return;
  // The confirmation is sent as true every time; reaching this line requires a result from the
  // dialog.
  const QJsonObject body{{QStringLiteral("admin_role"), result->role},
                         {QStringLiteral("reason"), result->reason},
                         {QStringLiteral("confirmed"), true}};
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("admin-role")});
  QCoro::Task<> sending = send(AdminMethod::Post, path, body, QStringLiteral("Role updated."), false);
  co_await std::move(sending);
}

QCoro::Task<> AdminActions::changeUserType(UserProfile user) {
  QPointer<QWidget> console = page_;
  QCoro::Task<std::optional<AdminUserTypeResult>> asking = askUserType(console, user);
  const std::optional<AdminUserTypeResult> result = co_await std::move(asking);
  if (!result || !console) co_return;
  const QJsonObject body{{QStringLiteral("user_type"), result->userType}, {QStringLiteral("reason"), result->reason}};
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("user-type")});
  // This action uses PUT where the other user actions send POST or DELETE.
  QCoro::Task<> sending = send(AdminMethod::Put, path, body, QStringLiteral("Business type updated."), false);
  co_await std::move(sending);
}

QCoro::Task<> AdminActions::impersonate(UserProfile user) {
  QPointer<QWidget> console = page_;
  // Looked up before the dialog opens and held weakly, so the test after the wait notices a state
  // that has gone in the meantime.
  QPointer<AppState> state = AppState::of(page_);
  QCoro::Task<std::optional<AdminImpersonationResult>> asking = askImpersonation(console, user);
  const std::optional<AdminImpersonationResult> result = co_await std::move(asking);
  if (!result || !console || !state || !state->api()) co_return;
  const QJsonObject body{{QStringLiteral("reason"), result->reason}, {QStringLiteral("two_factor_code"), result->code}};
  const QString path =
      admin_format::adminPath({QStringLiteral("users"), QString::number(user.id), QStringLiteral("impersonate")});
  // It does not use the shared sender, so this page is not reloaded after a switch; only a failure
  // is shown here.
  try {
    // The request and the switch are one step of the state's (one at a time); the shell follows
    // the new signed-in user and shows the way back, so there is nothing to say here.
    QCoro::Task<> switching = state->session().impersonate(path, body);
    co_await std::move(switching);
  } catch (const SessionEnded &) {
  } catch (const std::exception &error) {
    if (console) MessageBar::show(console, errorText(error));
  }
}

// The status goes unchanged into both the body and the message: "resolved" gives "Report marked
// resolved."
QCoro::Task<> AdminActions::setReportStatus(AdminReport report, QString status) {
  const QJsonObject body{{QStringLiteral("status"), status}};
  const QString path =
      admin_format::adminPath({QStringLiteral("reports"), QString::number(report.id), QStringLiteral("resolve")});
  QCoro::Task<> sending =
      send(AdminMethod::Post, path, body, QStringLiteral("Report marked ") + status + QStringLiteral("."), true);
  co_await std::move(sending);
}
