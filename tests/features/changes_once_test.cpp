// test-label: changes-once console
// Every route of the stand-in that changes something is either pressed here or named among the
// few that no button sends, with the reason: a route added later without either fails. Each
// pressed action sends one request to the record pressed, however a user presses it: every row
// is crossed with every way of pressing in the test support's one list (press_kinds.h): a double
// or triple click, Space or Return twice or held on the control, the answer arriving and the
// list drawn again between the presses; its dialog's confirm double- or triple-clicked, or
// confirmed by Return held until the answer is in (its repeats told as X11 tells them, the first
// one unflagged, later than the double-click interval); a double-click that opens a dialog, the
// window manager handing the activation back to the window below (the dialog must take the
// keyboard back); pressed again while its answer is slow, and from a second view of the same
// record where one exists; Return once on a focused button of a dialog (the control itself, or the
// confirm of the dialog it opened), which presses that button and never the dialog's default; and
// Space held on a row or card, which acts once.
// Every request but a read counts, to any route. After a burst of keys the keyboard is on the
// control pressed, or, once its record was drawn again or left, on the record's list. Once the
// answer is in, a dialog opened on the record shows it as the answer left it. Two races end with
// one change and no editor on an old value: the plan editor opened again while its save is out,
// and a company verified from the Users tab while the Companies tab changes it.
#include "backend/realtime_server.h"
#include "backend/sample_data.h"
#include "features/board_change_scenes.h"
#include "features/change_scenes.h"
#include "features/chat_change_scenes.h"
#include "features/console_change_scenes.h"
#include "features/keyboard_home.h"
#include "features/service_change_scenes.h"
#include "features/settings_change_scenes.h"
#include "features/signin_change_scenes.h"
#include "shared/dialog_kind.h"
#include "shared/drop_down_rules.h"
#include "shared/pressable_card.h"
#include "shared/record_focus.h"
#include "shared/return_presses_buttons.h"
#include "shared/window_overlay.h"
#include "support/press_kinds.h"

namespace {

using namespace change_scenes;
using press_kinds::Press;
using SceneFactory = std::function<std::unique_ptr<Scene>()>;

struct Row {
  const char *name;
  // The routes one press sends a request to, the change itself first.
  QList<StandinServer::RouteName> routes;
  SceneFactory make;
};

StandinServer::RouteName route(const char *method, const char *pattern) {
  return {QByteArray(method), QString::fromLatin1(pattern)};
}

const QList<Row> &rows() {
  static const QList<Row> table{
      {"console: overview review account edit",
       {route("PUT", "/api/admin/platform-settings")},
       change_scenes::overviewReviewAccount},
      {"console: overview mobile browser access",
       {route("PUT", "/api/admin/platform-settings")},
       change_scenes::overviewAccessSwitch},
      {"console: plan edit", {route("PUT", "/api/admin/plans/{id}")}, change_scenes::plansEdit},
      {"console: plan create", {route("POST", "/api/admin/plans")}, change_scenes::plansCreate},
      {"console: advertisement approve",
       {route("POST", "/api/admin/advertisements/{id}/review")},
       change_scenes::advertisementApprove},
      {"console: advertisement reject",
       {route("POST", "/api/admin/advertisements/{id}/review")},
       change_scenes::advertisementReject},
      {"console: advertising rates edit",
       {route("PUT", "/api/admin/advertisements/rates")},
       change_scenes::advertisingRates},
      {"console: deleted file delete permanently",
       {route("DELETE", "/api/admin/deleted-files/{id}")},
       change_scenes::deletedFilePurge},
      {"console: deleted files purge all",
       {route("POST", "/api/admin/deleted-files/purge")},
       change_scenes::deletedFilesPurgeAll},
      {"console: deleted files delete selected",
       {route("POST", "/api/admin/deleted-files/purge")},
       change_scenes::deletedFilesPurgeSelected},
      {"console: deletion request reject",
       {route("PUT", "/api/admin/account-deletion-requests/{id}")},
       change_scenes::deletionRequestReview},
      {"console: user ban", {route("POST", "/api/admin/users/{id}/ban")}, change_scenes::userBan},
      {"console: report mark reviewing",
       {route("POST", "/api/admin/reports/{id}/resolve")},
       change_scenes::reportStatus},
      {"console: company update verification",
       {route("POST", "/api/admin/companies/{id}/verify")},
       change_scenes::companyVerification},
      {"console: verification document approve",
       {route("POST", "/api/admin/verification-documents/{id}/review")},
       change_scenes::documentApproval},
      {"console: payment refund", {route("POST", "/api/admin/payments/{id}/refund")}, change_scenes::paymentRefund},
      {"console: advertising credit",
       {route("POST", "/api/admin/users/{id}/advertising-balance")},
       change_scenes::advertisingCredit},
      {"console: feedback add to plan",
       {route("POST", "/api/admin/feedback/{id}/review")},
       change_scenes::feedbackReview},
      {"console: support ticket status",
       {route("PUT", "/api/admin/support-tickets/{id}")},
       change_scenes::ticketStatus},
      {"console: support ticket reply", {route("PUT", "/api/admin/support-tickets/{id}")}, change_scenes::ticketReply},
      {"settings: log out this device", {route("DELETE", "/api/sessions/{id}")}, [] { return deviceLogOut(false); }},
      {"settings: log out other devices", {route("DELETE", "/api/sessions/others")}, [] { return deviceLogOut(true); }},
      {"settings: unblock", {route("DELETE", "/api/users/{id}/block")}, change_scenes::unblock},
      {"settings: delete passkey", {route("DELETE", "/api/passkeys/{id}")}, change_scenes::passkeyDelete},
      {"settings: change the password", {route("PUT", "/api/account/password")}, change_scenes::passwordChange},
      {"settings: set up two-step verification",
       {route("POST", "/api/auth/2fa/enable")},
       change_scenes::twoFactorEnable},
      {"settings: verify two-step verification",
       {route("POST", "/api/auth/2fa/verify")},
       change_scenes::twoFactorVerify},
      {"settings: new recovery codes",
       {route("POST", "/api/auth/2fa/recovery-codes")},
       [] { return twoFactorManagement(TwoFactorManagementDialog::Choice::NewRecoveryCodes, "recovery-codes"); }},
      {"settings: disable two-step verification",
       {route("POST", "/api/auth/2fa/disable")},
       [] { return twoFactorManagement(TwoFactorManagementDialog::Choice::Disable, "disable"); }},
      {"settings: create passkey",
       {route("POST", "/api/passkeys/register/options"), route("POST", "/api/passkeys/register")},
       [] { return passkeyCreate(true); }},
      {"settings: request account deletion",
       {route("POST", "/api/account/deletion-request")},
       [] { return accountDeletion(true); }},
      {"settings: cancel account deletion",
       {route("DELETE", "/api/account/deletion-request")},
       [] { return accountDeletion(false); }},
      {"settings: keep running switch", {route("PUT", "/api/preferences")}, change_scenes::preferencesSwitch},
      {"settings: email notifications switch",
       {route("PUT", "/api/notification-preferences")},
       change_scenes::notificationSwitch},
      {"settings: enable notifications on this device",
       {route("POST", "/api/device-tokens")},
       change_scenes::pushRegistration},
      {"settings: saved filter push alerts",
       {route("PUT", "/api/saved-load-filters/{id}")},
       change_scenes::savedFilterPush},
      {"team: invite", {route("POST", "/api/company/invitations")}, change_scenes::teamInvite},
      {"team: transfer ownership", {route("POST", "/api/company/transfer-ownership")}, change_scenes::teamTransfer},
      {"team: join", {route("POST", "/api/company/invitations/{id}/accept")}, change_scenes::teamJoin},
      {"console: user unban", {route("DELETE", "/api/admin/users/{id}/ban")}, change_scenes::userUnban},
      {"console: user log out all devices",
       {route("POST", "/api/admin/users/{id}/revoke-sessions")},
       [] { return userAction("4", "sessions", "POST", "revoke-sessions", giveReason); }},
      {"console: user require password reset",
       {route("POST", "/api/admin/users/{id}/reset-password")},
       [] { return userAction("4", "password", "POST", "reset-password", giveReason); }},
      {"console: user reset two-factor",
       {route("POST", "/api/admin/users/{id}/reset-2fa")},
       [] { return userAction("4", "2fa", "POST", "reset-2fa", giveReason); }},
      {"console: user set admin role",
       {route("POST", "/api/admin/users/{id}/admin-role")},
       [] { return userAction("4", "admin_role", "POST", "admin-role", giveReason); }},
      {"console: user set business type",
       {route("PUT", "/api/admin/users/{id}/user-type")},
       [] { return userAction("4", "user_type", "PUT", "user-type", giveReason); }},
      {"console: user log in as", {route("POST", "/api/admin/users/{id}/impersonate")}, change_scenes::userImpersonate},
      {"console: company member role",
       {route("PUT", "/api/admin/companies/{id}/members/{user}/role")},
       [] {
         return memberAction("Change role", "PUT", "/api/admin/companies/{id}/members/{user}/role",
                             "/api/admin/companies/112/members/315/role");
       }},
      {"console: company ownership transfer",
       {route("POST", "/api/admin/companies/{id}/transfer-ownership")},
       [] {
         return memberAction("Transfer ownership", "POST", "/api/admin/companies/{id}/transfer-ownership",
                             "/api/admin/companies/112/transfer-ownership");
       }},
      {"console: company member remove",
       {route("POST", "/api/admin/companies/{id}/members/{user}/remove")},
       [] {
         return memberAction("Remove from company", "POST", "/api/admin/companies/{id}/members/{user}/remove",
                             "/api/admin/companies/112/members/315/remove");
       }},
      {"console: plan grant", {route("POST", "/api/admin/users/{id}/plan-grants")}, change_scenes::planGrant},
      {"console: step-up SMS code", {route("POST", "/api/admin/finance/verification/sms")}, change_scenes::stepUpSms},
      {"chat: send a message", {route("POST", "/api/chats/{id}/messages")}, change_scenes::messageSend},
      {"chat: edit a message", {route("PUT", "/api/messages/{id}")}, change_scenes::messageEdit},
      {"chat: react to a message", {route("POST", "/api/messages/{id}/reactions")}, change_scenes::messageReact},
      {"chat: delete a message for me", {route("DELETE", "/api/messages/{id}")}, [] { return messageDelete(false); }},
      {"chat: delete a message for everyone",
       {route("DELETE", "/api/messages/{id}/everyone")},
       [] { return messageDelete(true); }},
      {"chat: forward a message", {route("POST", "/api/chats/{id}/messages/forward")}, change_scenes::messageForward},
      {"chats: mute", {route("POST", "/api/chats/{id}/mute")}, [] { return chatRowAction("mute"); }},
      {"chats: unmute", {route("DELETE", "/api/chats/{id}/mute")}, [] { return chatRowAction("unmute"); }},
      {"chats: pin", {route("POST", "/api/chats/{id}/pin")}, [] { return chatRowAction("pin"); }},
      {"chats: unpin", {route("DELETE", "/api/chats/{id}/pin")}, [] { return chatRowAction("unpin"); }},
      {"chats: mark unread", {route("POST", "/api/chats/{id}/unread")}, [] { return chatRowAction("unread"); }},
      {"chats: archive", {route("POST", "/api/chats/{id}/archive")}, [] { return chatRowAction("archive"); }},
      {"chats: move to inbox", {route("DELETE", "/api/chats/{id}/archive")}, [] { return chatRowAction("unarchive"); }},
      {"chats: clear", {route("POST", "/api/chats/{id}/clear")}, [] { return chatRowAction("clear"); }},
      {"chats: delete", {route("DELETE", "/api/chats/{id}")}, [] { return chatRowAction("delete"); }},
      {"chats: block the other side", {route("POST", "/api/users/{id}/block")}, [] { return chatRowAction("block"); }},
      {"chats: report the other side", {route("POST", "/api/reports")}, [] { return chatRowAction("report"); }},
      {"inbox: mark all read", {route("POST", "/api/notifications/read-all")}, change_scenes::inboxMarkAllRead},
      {"inbox: delete all", {route("DELETE", "/api/notifications")}, change_scenes::inboxDeleteAll},
      {"inbox: open an unread notification",
       {route("POST", "/api/notifications/{id}/read")},
       change_scenes::inboxOpenUnread},
      {"support: new ticket", {route("POST", "/api/support/tickets")}, change_scenes::supportNewTicket},
      {"support: reply", {route("POST", "/api/support/tickets/{id}/messages")}, change_scenes::supportReply},
      {"feedback: send", {route("POST", "/api/feedback")}, change_scenes::feedbackSend},
      {"board: contact a load's poster",
       {route("POST", "/api/chats/contact-load/{id}")},
       [] { return contactPost(true); }},
      {"board: contact a vehicle's poster",
       {route("POST", "/api/chats/contact-vehicle/{id}")},
       [] { return contactPost(false); }},
      {"board: chat with the banner's advertiser",
       {route("POST", "/api/advertisements/{id}/contact")},
       change_scenes::bannerChat},
      {"board: save a load filter", {route("POST", "/api/saved-load-filters")}, change_scenes::savedFilterSave},
      {"posting: publish a load", {route("POST", "/api/loads")}, [] { return postCreate(true); }},
      {"posting: publish a vehicle", {route("POST", "/api/vehicles")}, [] { return postCreate(false); }},
      {"my posts: edit a load",
       {route("PUT", "/api/loads/{id}")},
       [] { return postAction<PostDialogFrame>(0, "edit", "PUT", "/api/loads/{id}", {}, publish); }},
      {"my posts: edit a vehicle",
       {route("PUT", "/api/vehicles/{id}")},
       [] { return postAction<PostDialogFrame>(1, "edit", "PUT", "/api/vehicles/{id}", {}, publish); }},
      {"my posts: delete a load",
       {route("DELETE", "/api/loads/{id}")},
       [] {
         return postAction<ConfirmDialog>(0, "delete", "DELETE", "/api/loads/{id}", {},
                                          [](ConfirmDialog *d) { d->confirmButton()->click(); });
       }},
      {"my posts: delete a vehicle",
       {route("DELETE", "/api/vehicles/{id}")},
       [] {
         return postAction<ConfirmDialog>(1, "delete", "DELETE", "/api/vehicles/{id}", {},
                                          [](ConfirmDialog *d) { d->confirmButton()->click(); });
       }},
      {"my posts: mark a vehicle reserved",
       {route("POST", "/api/my/vehicles/{id}/status")},
       [] { return postAction(1, "reserve", "POST", "/api/my/vehicles/{id}/status", "status"); }},
      {"my posts: restore a load",
       {route("POST", "/api/my/loads/{id}/restore")},
       [] { return postAction(0, "restore", "POST", "/api/my/loads/{id}/restore", "restore"); }},
      {"my posts: restore a vehicle",
       {route("POST", "/api/my/vehicles/{id}/restore")},
       [] { return postAction(1, "restore", "POST", "/api/my/vehicles/{id}/restore", "restore"); }},
      {"my posts: duplicate a load",
       {route("POST", "/api/my/loads/{id}/duplicate")},
       [] { return postAction(0, "duplicate", "POST", "/api/my/loads/{id}/duplicate", "duplicate"); }},
      {"my posts: duplicate a vehicle",
       {route("POST", "/api/my/vehicles/{id}/duplicate")},
       [] { return postAction(1, "duplicate", "POST", "/api/my/vehicles/{id}/duplicate", "duplicate"); }},
      {"sign in: ask for the code", {route("POST", "/api/auth/otp/request")}, [] { return codeSignIn(false); }},
      {"sign in: verify the code", {route("POST", "/api/auth/otp/verify")}, [] { return codeSignIn(true); }},
      {"sign in: create an account", {route("POST", "/api/auth/register")}, change_scenes::registration},
      {"sign in: review account", {route("POST", "/api/auth/login")}, change_scenes::reviewSignIn},
      {"sign in: passkey",
       {route("POST", "/api/auth/passkeys/verify"), route("POST", "/api/auth/passkeys/options")},
       change_scenes::passkeySignIn},
      {"settings: log out", {route("POST", "/api/auth/logout")}, change_scenes::logOut},
      {"shell: return to the console", {route("POST", "/api/auth/impersonation/end")}, change_scenes::returnToAdmin},
      {"advertising: new campaign", {route("POST", "/api/advertisements")}, change_scenes::campaignCreate},
      {"profile: upload the profile picture",
       {route("POST", "/api/company/profile-picture")},
       [] { return pictureUpload(false); }},
      {"profile: upload the cover picture",
       {route("POST", "/api/company/cover-picture")},
       [] { return pictureUpload(true); }},
      {"documents: upload a verification document",
       {route("POST", "/api/company/documents")},
       change_scenes::documentUpload},
      {"team: change role", {route("PUT", "/api/company/members/{user_id}/role")}, change_scenes::teamRole},
      {"team: remove member", {route("DELETE", "/api/company/members/{user_id}")}, change_scenes::teamRemove},
      {"profile: save", {route("PUT", "/api/company")}, change_scenes::profileSave},
      {"my posts: mark reserved", {route("POST", "/api/my/loads/{id}/status")}, change_scenes::postReserve},
      {"settings: delete saved filter",
       {route("DELETE", "/api/saved-load-filters/{id}")},
       change_scenes::savedFilterDeleteInSettings},
      {"board: delete saved filter",
       {route("DELETE", "/api/saved-load-filters/{id}")},
       change_scenes::savedFilterDelete},
      {"advertising: pause",
       {route("POST", "/api/advertisements/{id}/pause")},
       [] { return campaignAction(512, "pause"); }},
      {"advertising: resume",
       {route("POST", "/api/advertisements/{id}/resume")},
       [] { return campaignAction(511, "resume"); }},
      {"advertising: end",
       {route("POST", "/api/advertisements/{id}/complete")},
       [] { return campaignAction(512, "complete"); }},
  };
  return table;
}

// The routes that change something but that no button of the program sends, each with why.
struct Unpressed {
  StandinServer::RouteName route;
  const char *reason;
};

const QList<Unpressed> &unpressed() {
  static const QList<Unpressed> list{
      {route("POST", "/broadcasting/auth"), "the realtime channel's sign-on for a private channel it subscribes"},
      {route("POST", "/api/chats/{id}/read"), "the read receipt of a conversation shown"},
      {route("POST", "/api/chats/{id}/delivered"), "the delivery receipt of a message received"},
      {route("POST", "/api/chats/{id}/typing"), "told while the user types"},
      {route("PUT", "/api/chats/{id}/draft"), "the composer keeps its draft as the user types"},
      {route("DELETE", "/api/chats/{id}/draft"), "the composer drops its draft once it is sent or emptied"},
      {route("POST", "/api/ads/{id}/{event}"),
       "the advertising counters: an impression when a banner shows, a click beside the contact a button sends"},
      {route("DELETE", "/api/device-tokens/*"), "part of signing out, which its own button sends"},
      {route("POST", "/api/auth/qr-sessions"), "opened when the QR sign-in page shows"},
      {route("POST", "/api/auth/qr-sessions/{id}/redeem"), "the QR sign-in page's poll"},
      {route("POST", "/api/auth/qr-sessions/approve"), "sent by the signed-in phone that scans the code"},
      {route("PUT", "/api/drafts/{kind}/default"), "the posting form keeps its draft as the user types"},
      {route("DELETE", "/api/drafts/{kind}/default"), "the draft goes with the publication its button sends"},
  };
  return list;
}

// What changed on the server since the log was cleared: every request but a read, and but the
// ones no button sends (receipts, typing), as "<method> <path>".
QStringList changesSent(StandinServer &server) {
  QStringList out;
  for (const StandinRequest &request : server.requests()) {
    if (request.method == "GET") continue;
    const bool automatic = std::any_of(unpressed().cbegin(), unpressed().cend(), [&request](const Unpressed &u) {
      return u.route.method == request.method && routeMatches(u.route.pattern, request.path);
    });
    if (!automatic) out.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
  }
  out.sort();
  return out;
}

QStringList expectedChanges(const Scene &s) {
  QStringList out{QString::fromLatin1(s.method) + QLatin1Char(' ') + s.path};
  for (const SentRequest &also : s.alongside)
    out.append(QString::fromLatin1(also.method) + QLatin1Char(' ') + also.path);
  out.sort();
  return out;
}

// Whether `control` lies in a dialog: a dialog's own window, or a layer the kit's frame laid over
// the window as a dialog.
bool insideDialog(const QWidget *control) {
  if (qobject_cast<const QDialog *>(control->window())) return true;
  for (const QWidget *w = control; w && !w->isWindow(); w = w->parentWidget())
    if (dialogKindOf(w)) return true;
  return false;
}

// Whether `control` is a row of a list (the list's view pressed at the row) or a card.
bool isRowOrCard(const QWidget *control) {
  if (qobject_cast<const PressableCard *>(control)) return true;
  const auto *view = qobject_cast<const QAbstractItemView *>(control->parentWidget());
  return view && control == view->viewport();
}

// The share of the table this run presses: the program runs as several tests at once (see
// tests.cmake), each "<part>/<parts>" of the cases; all of them when run by hand.
bool inThisPart(qsizetype row) {
  const QStringList part = qEnvironmentVariable("VEMTOR_TABLE_PART").split(QLatin1Char('/'));
  const int parts = part.value(1).toInt();
  if (part.size() != 2 || parts < 1) return true;
  return row % parts == part.value(0).toInt() - 1;
}

std::unique_ptr<Scene> makeScene(int row) {
  const Row &entry = rows().at(row);
  std::unique_ptr<Scene> s = entry.make();
  if (!s) return s;
  // The scene sends what its row names.
  if (s->method != entry.routes.first().method || s->route != entry.routes.first().pattern) {
    qWarning("The scene %s presses %s %s, not its row's route", entry.name, s->method.constData(),
             qPrintable(s->route));
    return nullptr;
  }
  return s;
}

}  // namespace

Q_DECLARE_METATYPE(press_kinds::Press)

class ChangesOnceTest : public QObject {
  Q_OBJECT
  void burstActsOnce(change_scenes::Scene &s, Press press);
  void pressedAgainWhileSlowActsOnce(change_scenes::Scene &s, Press press);

 private Q_SLOTS:
  // The keys' program-wide rules, as the program's root installs them.
  void initTestCase() {
    installDropDownRules();
    installReturnPressesButtons();
  }
  void everyRouteThatChangesIsPressedOrExplained();
  void pressedEveryWayActsOnce_data();
  void pressedEveryWayActsOnce();
  void planEditorRaceLeavesTheSecondEditorUnavailable();
  void companyVerifiedFromUsersAndCompaniesChangesOnce();
};

void ChangesOnceTest::everyRouteThatChangesIsPressedOrExplained() {
  // The stand-in as the program's development runs start it.
  StandinServer standin;
  installSampleData(standin, /*moreConversations=*/true, /*threadSamples=*/true);
  RealtimeStandin realtime;
  installRealtimeAuth(standin, realtime);
  const QList<StandinServer::RouteName> changing = standin.changeRoutes();
  QVERIFY(changing.size() > 50);
  const auto name = [](const StandinServer::RouteName &r) {
    return QString(QString::fromLatin1(r.method) + QLatin1Char(' ') + r.pattern);
  };
  QStringList neither, gone;
  for (const StandinServer::RouteName &r : changing) {
    const bool pressed =
        std::any_of(rows().cbegin(), rows().cend(), [&r](const Row &row) { return row.routes.contains(r); });
    const bool explained =
        std::any_of(unpressed().cbegin(), unpressed().cend(), [&r](const Unpressed &u) { return u.route == r; });
    if (pressed == explained)
      neither.append(pressed ? QString(name(r) + QStringLiteral(" (pressed and explained)")) : name(r));
  }
  for (const Row &row : rows())
    for (const StandinServer::RouteName &r : row.routes)
      if (!changing.contains(r)) gone.append(name(r));
  for (const Unpressed &u : unpressed())
    if (!changing.contains(u.route)) gone.append(name(u.route));
  QVERIFY2(neither.isEmpty(),
           qPrintable("Neither pressed nor named as unpressed:\n  " + neither.join(QStringLiteral("\n  "))));
  QVERIFY2(gone.isEmpty(), qPrintable("Not a route of the stand-in:\n  " + gone.join(QStringLiteral("\n  "))));
}

void ChangesOnceTest::pressedEveryWayActsOnce_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<Press>("press");
  qsizetype n = 0;
  for (qsizetype i = 0; i < rows().size(); ++i)
    for (const press_kinds::Kind &kind : press_kinds::all()) {
      const QString name =
          QString::fromLatin1(rows().at(i).name) + QStringLiteral(" / ") + QString::fromLatin1(kind.name);
      if (inThisPart(n++)) QTest::newRow(qPrintable(name)) << int(i) << kind.press;
    }
}

void ChangesOnceTest::pressedEveryWayActsOnce() {
  QFETCH(int, row);
  QFETCH(Press, press);
  std::unique_ptr<Scene> s = makeScene(row);
  QVERIFY(s);
  if (press_kinds::isBurst(press) || press_kinds::confirmsByClicks(press) || press == Press::HeldConfirm ||
      press == Press::DoubleClickOpensDialog || press == Press::ReturnInDialog || press == Press::HeldOnRow)
    burstActsOnce(*s, press);
  else
    pressedAgainWhileSlowActsOnce(*s, press);
}

void ChangesOnceTest::burstActsOnce(Scene &s, Press press) {
  QVERIFY(s.locate);
  if ((press_kinds::confirmsByClicks(press) || press == Press::HeldConfirm) && !s.answer)
    QSKIP("The press asks nothing: no dialog to confirm.");
  if (press == Press::DoubleClickOpensDialog && !s.dialogs) QSKIP("The press opens no dialog.");
  s.server().clearLog();
  Control control = s.locate();
  QVERIFY2(control.widget, "the control is not where the user finds it");
  const bool inDialog = insideDialog(control.widget);
  // A row or card whose own press is the action (not a part of it that the keys reach through its
  // menu).
  if (press == Press::HeldOnRow && (!isRowOrCard(control.widget) || control.keyboard))
    QSKIP("The control is neither a row nor a card that the keys press.");
  if (press == Press::ReturnInDialog && !inDialog && !s.answer)
    QSKIP("The control is in no dialog and opens none: no button of a dialog to press.");
  // The press that opens the dialog whose confirm takes Return is the pointer's.
  const bool byKeyboard = press_kinds::byKeyboard(press) && !(press == Press::ReturnInDialog && !inDialog);
  if (byKeyboard && control.keyboard) {
    // The keyboard's own way to the control: what the pointer opened closes first.
    if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    control = control.keyboard();
    QVERIFY2(control.widget, "the keyboard does not reach the control");
  }
  // The answer comes back within the burst: the list is drawn again before the next press, which
  // lands on whatever lies under the pointer or holds the keyboard by then (a dialog the first
  // opened, the next record's control).
  const auto answered = [&s](int pressed) {
    if (pressed == 0) {
      if (s.dialogs)
        QVERIFY(QTest::qWaitFor([&] { return s.dialogs() > 0; }, 5000));
      else
        QVERIFY(QTest::qWaitFor([&] { return s.sent() > 0 && s.settled(); }, 10000));
    }
    QTest::qWait(50);
  };
  KeyboardHome home;
  if (press_kinds::confirmsByClicks(press)) {
    // One press opens the dialog; its confirm is pressed in a burst, the answer arriving and the
    // dialog closing before the next click, which lands on what lay under the confirm.
    user_clicks::click(control.widget, control.pos);
    QVERIFY(QTest::qWaitFor([&] { return s.dialogs() > 0; }, 5000));
    int confirms = 0;
    {
      ConfirmedBy clicks([&](QAbstractButton *button) {
        ++confirms;
        QPointer<QAbstractButton> confirmButton = button;
        press_kinds::clicks(user_clicks::placeOf(button, {}), press_kinds::clicksOf(press), [&](int pressed) {
          if (pressed == 0)
            (void)QTest::qWaitFor(
                [&] { return !confirmButton || !confirmButton->isVisible() || (s.sent() > 0 && s.settled()); }, 10000);
          QTest::qWait(50);
        });
      });
      s.answer();
    }
    if (confirms == 0) QSKIP("The dialog sends without a confirm button of its own.");
  } else if (press == Press::HeldConfirm) {
    // One press opens the dialog; Return held on its confirm sends, and its repeats go on,
    // reaching what holds the keyboard once the dialog has closed, until the answer is in and
    // the list drawn again.
    user_clicks::click(control.widget, control.pos);
    QVERIFY(QTest::qWaitFor([&] { return s.dialogs() > 0; }, 5000));
    int confirms = 0;
    {
      ConfirmedBy held([&](QAbstractButton *button) {
        ++confirms;
        button->setFocus(Qt::TabFocusReason);
        press_kinds::hold(button, Qt::Key_Return, press_kinds::Repeats::FirstUnflagged,
                          [&s] { return s.sent() > 0 && s.settled(); });
      });
      s.answer();
    }
    if (confirms == 0) QSKIP("The dialog sends without a confirm button of its own.");
  } else if (press == Press::ReturnInDialog && !inDialog) {
    // One press opens the dialog; Return once on its confirm, which holds the keyboard.
    user_clicks::click(control.widget, control.pos);
    QVERIFY(QTest::qWaitFor([&] { return s.dialogs() > 0; }, 5000));
    int confirms = 0;
    {
      ConfirmedBy returned([&](QAbstractButton *button) {
        ++confirms;
        button->setFocus(Qt::TabFocusReason);
        // Said before the press, which may close the dialog with the button.
        const QString leaves = KeyboardHome::describe(button) + " leaves Return to its dialog's default button";
        QVERIFY2(press_kinds::keys(button, Qt::Key_Return, 1, false), qPrintable(leaves));
      });
      s.answer();
    }
    if (confirms == 0) QSKIP("The dialog sends without a confirm button of its own.");
  } else if (press == Press::ReturnInDialog) {
    // The control is a button of a dialog: Return once on it, not on the dialog's default button.
    home = KeyboardHome::of(control);
    QWidget *button = press_kinds::takeKeyboard(control.widget, control.pos);
    const QString leaves = KeyboardHome::describe(button) + " leaves Return to its dialog's default button";
    QVERIFY2(press_kinds::keys(button, Qt::Key_Return, 1, false), qPrintable(leaves));
    if (s.answer) {
      QTest::qWait(50);
      s.answer();
    }
  } else if (press == Press::HeldOnRow) {
    // Space held on the row or card, its repeats told as X11 tells them, until what it began is
    // in: a dialog open, or the change sent and the list drawn again.
    home = KeyboardHome::of(control);
    QWidget *row = press_kinds::takeKeyboard(control.widget, control.pos);
    QVERIFY(row);
    press_kinds::hold(row, Qt::Key_Space, press_kinds::Repeats::FirstUnflagged,
                      [&s] { return s.dialogs && s.answer ? s.dialogs() > 0 : s.sent() > 0 && s.settled(); });
    if (s.answer) {
      QTest::qWait(50);
      s.answer();
    }
  } else if (press == Press::DoubleClickOpensDialog) {
    // The second click reaches the window below before the dialog is mapped, and the window
    // manager hands that window the activation.
    QWidget *below = s.root()->window();
    press_kinds::clicks(user_clicks::placeOf(control.widget, control.pos), 2,
                        [&](int) { QVERIFY(QTest::qWaitFor([&] { return s.dialogs() > 0; }, 5000)); });
    below->activateWindow();
    // Its activation arrives as the window system's events do.
    QTest::qWait(press_kinds::kBurstGapMs);
    // The dialog: a window of its own, or a layer drawn over the window (the posting forms).
    QWidget *dialog = nullptr;
    const bool holds = QTest::qWaitFor(
        [&] {
          QWidget *focus = QApplication::focusWidget();
          dialog = QApplication::activeModalWidget();
          if (!dialog && focus) dialog = const_cast<WindowOverlay *>(KeyboardHome::layerOf(focus));
          return dialog && dialog->isActiveWindow() && focus && (focus == dialog || dialog->isAncestorOf(focus));
        },
        5000);
    QVERIFY2(holds,
             qPrintable(QStringLiteral("The dialog %1 has no keyboard: %2 is active, %3 holds the keyboard")
                            .arg(KeyboardHome::describe(dialog), KeyboardHome::describe(QApplication::activeWindow()),
                                 KeyboardHome::describe(QApplication::focusWidget()))));
    if (s.answer) s.answer();
  } else {
    if (byKeyboard) home = KeyboardHome::of(control);
    if (!press_kinds::burst(press, control.widget, control.pos, answered))
      QSKIP("The control leaves this key to others: it presses nothing.");
    if (s.answer) {
      QTest::qWait(50);
      s.answer();
    }
  }
  QVERIFY(QTest::qWaitFor([&] { return s.sent() > 0 && s.settled(); }, 10000));
  QTest::qWait(150);
  QCOMPARE(changesSent(s.server()), expectedChanges(s));
  // The held key's repeats opened nothing again.
  if (press == Press::HeldConfirm && s.dialogs) QCOMPARE(s.dialogs(), 0);
  if (byKeyboard) {
    const QString wrong =
        s.keyboardMovesTo ? KeyboardHome::movedOn(s.keyboardMovesTo(), s.keyboardMovesBecause) : home.wrongPlace();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }
  if (s.after) s.after();
}

void ChangesOnceTest::pressedAgainWhileSlowActsOnce(Scene &s, Press press) {
  QVERIFY(s.press);
  const bool secondView = press == Press::SecondView;
  if (secondView && !s.pressElsewhere) QSKIP("The record has no second view.");
  delayRoute(s.server(), s.method, s.route, kSlowAnswerMs);
  s.server().clearLog();

  s.press();
  // Twice at once: the second press, while the first one's dialog is open, opens none.
  if (!secondView) s.press();
  if (s.answer) {
    QVERIFY(QTest::qWaitFor([&] { return s.dialogs() > 0; }, 5000));
    QTest::qWait(50);
    QCOMPARE(s.dialogs(), 1);
    s.answer();
  }
  // Again while the request is out and its answer is slow: on the same view, or on a second one.
  QVERIFY(QTest::qWaitFor([&] { return s.sent() > 0; }, 5000));
  // A dialog that waits for the answer may still be open; no second one opens.
  const int open = s.dialogs ? s.dialogs() : 0;
  if (secondView)
    s.pressElsewhere();
  else
    s.press();
  if (s.dialogs) {
    QTest::qWait(50);
    QVERIFY(s.dialogs() <= open);
  }
  QVERIFY(QTest::qWaitFor([&] { return s.settled(); }, 10000));
  QTest::qWait(100);
  QCOMPARE(changesSent(s.server()), expectedChanges(s));
  if (s.after) s.after();
}

void ChangesOnceTest::planEditorRaceLeavesTheSecondEditorUnavailable() {
  ConsoleScene s;
  auto *page = s.page<AdminPlansPage>(kAdminPlansTab);
  delayRoute(s.f.server, "PUT", "/api/admin/plans/{id}", kSlowAnswerMs);
  Q_EMIT page->list()->buttonClicked("1", "edit");
  PlanDialog *editor = admin_fixture::openDialog<PlanDialog>(page);
  QVERIFY(editor);
  QCOMPARE(editor->priceField()->text(), "19.90");
  editor->priceField()->setText("21.90");
  editor->saveButton()->click();
  QTRY_COMPARE(s.f.server.requestsTo("PUT", "/api/admin/plans/1").size(), 1);
  // While the save is out, the plan's pencil and its card are off, and neither opens an editor.
  const AdminCard *card = cardOf(page->list(), "1");
  QVERIFY(card && !card->buttons.first().enabled);
  Q_EMIT page->list()->buttonClicked("1", "edit");
  QTest::qWait(100);
  QVERIFY(openDialogs<PlanDialog>(page).isEmpty());
  // Once the list holds the answer, the editor opens on the saved price.
  QTRY_VERIFY(page->changes()->isIdle() && !page->isLoading());
  QVERIFY(cardOf(page->list(), "1")->buttons.first().enabled);
  Q_EMIT page->list()->buttonClicked("1", "edit");
  editor = admin_fixture::openDialog<PlanDialog>(page);
  QVERIFY(editor);
  QCOMPARE(editor->priceField()->text(), "21.90");
  editor->reject();
  QCOMPARE(s.f.server.requestsTo("PUT", "/api/admin/plans/1").size(), 1);
}

void ChangesOnceTest::companyVerifiedFromUsersAndCompaniesChangesOnce() {
  ConsoleScene s;
  // Both tabs shown once, so each holds its list: Elira's company 104 on both.
  auto *users = s.page<AdminUsersPage>(kAdminUsersTab);
  QVERIFY(users && users->userFor("4"));
  const QString company = QString::number(users->userFor("4")->company.id);
  auto *companies = s.page<AdminCompaniesPage>(kAdminCompaniesTab);
  QVERIFY2(companies && companies->recordFor(company), qPrintable(company));
  const QString path = "/api/admin/companies/" + company + "/verify";
  delayRoute(s.f.server, "POST", "/api/admin/companies/{id}/verify", kSlowAnswerMs);

  // Gold from the Companies tab; its answer is slow.
  Q_EMIT companies->list()->buttonClicked(company, "verification");
  auto *dialog = admin_fixture::openDialog<CompanyVerificationDialog>(companies);
  QVERIFY(dialog);
  dialog->levelBox()->setCurrentIndex(dialog->levelBox()->findData("gold"));
  dialog->statusBox()->setCurrentIndex(dialog->statusBox()->findData("verified"));
  dialog->primaryButton()->click();
  QTRY_COMPARE(s.f.server.requestsTo("POST", path).size(), 1);

  // Meanwhile on the Users tab: the company's "Verify company" is off and opens nothing.
  s.f.screen->tabs()->setIndex(kAdminUsersTab);
  const auto verifyEntry = [users] {
    for (const AdminCard::Button &entry : cardOf(users->list(), "4")->menu)
      if (entry.key == QLatin1String("verify")) return entry;
    return AdminCard::Button{};
  };
  QVERIFY(!verifyEntry().enabled);
  Q_EMIT users->list()->buttonClicked("4", "verify");
  QTest::qWait(100);
  QVERIFY(openDialogs<AdminFormDialog>(users).isEmpty());

  // The answer is in: both tabs have loaded the company again before it is free, so the Users
  // tab's dialog starts from gold, and cancelling it sends nothing.
  QTRY_VERIFY(users->isIdle() && companies->isIdle());
  QVERIFY(!users->isLoading() && !companies->isLoading());
  QVERIFY(!s.f.server.requestsTo("GET", "/api/admin/users").isEmpty());
  QCOMPARE(users->userFor("4")->company.verificationLevel, "gold");
  QVERIFY(verifyEntry().enabled);
  Q_EMIT users->list()->buttonClicked("4", "verify");
  auto *verify = admin_fixture::openDialog<AdminFormDialog>(users);
  QVERIFY(verify);
  QCOMPARE(verify->findChildren<QComboBox *>().value(0)->currentData().toString(), "gold");
  verify->reject();
  QTest::qWait(100);
  QCOMPARE(s.f.server.requestsTo("POST", path).size(), 1);
  QCOMPARE(changesSent(s.f.server), QStringList{"POST " + path});
}

QTEST_MAIN(ChangesOnceTest)
#include "changes_once_test.moc"
