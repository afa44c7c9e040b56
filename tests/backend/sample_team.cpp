/*
 * Plays the company-team part of a web service from memory. The handlers that installSampleTeam
 * registers share one SampleTeam through a captured pointer, so a change made by one request shows
 * in the next answer. Each changing handler runs its checks first and touches the team only once
 * they have passed, so a refused request leaves it as it was. A role is stored twice, as a key and
 * as its label, and setRole keeps the two in step. applyTeamRole reads the same team to put the
 * role into a profile object.
 */
#include "backend/sample_team.h"

#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonDocument>
#include <optional>

namespace {

// The handlers take this user as the caller whoever sent the request. The id has to match a member
// built in sampleTeam, or the caller has no role and cannot hand over ownership.
constexpr qint64 kSignedInUserId = 1;
// Invitations count against this limit together with members: the team starts with 5 + 2 = 7
// places taken, so three more invitations are accepted and the fourth is refused.
constexpr int kMemberLimit = 10;

QJsonObject object(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// The default status suits a success; refusals pass their own, such as 404 or 422.
StandinResponse message(const QString &text, int status = 200) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

// Gives the text twice, as the overall message and in a list under the field's name, so that a
// form can show it beside the input it concerns.
StandinResponse invalid(const QString &field, const QString &text) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text},
                                           {QStringLiteral("errors"), QJsonObject{{field, QJsonArray{text}}}}},
                               422);
}

// Counted from the moment of the call, so the sample invitations lie in the future whenever the
// server runs. The time is in UTC and its text ends in "Z".
QString daysFromNow(int days) { return QDateTime::currentDateTimeUtc().addDays(days).toString(Qt::ISODate); }

// The label of each role a member may hold; the owner's is reached only by a transfer.
QString roleLabel(const QString &role) {
  if (role == QLatin1String("owner")) return QStringLiteral("Owner");
  if (role == QLatin1String("company_admin")) return QStringLiteral("Company admin");
  if (role == QLatin1String("dispatcher")) return QStringLiteral("Dispatcher");
  if (role == QLatin1String("billing_manager")) return QStringLiteral("Billing manager");
  if (role == QLatin1String("viewer")) return QStringLiteral("Viewer");
  // An empty label marks an unknown role. offeredRole relies on this, so a role added above can be
  // given to members at once.
  return QString();
}

// Accepts the labelled roles except the owner's: "viewer" passes, while "owner", an unknown word
// and a missing role (read as an empty string) all fail.
bool offeredRole(const QString &role) { return role != QLatin1String("owner") && !roleLabel(role).isEmpty(); }

// Returns -1 when nobody has the id. An id that could not be parsed arrives as 0, which no sample
// member uses, so it ends as "not found" too. The index holds until a member is removed.
qsizetype memberIndex(const SampleTeam &team, qint64 userId) {
  for (qsizetype i = 0; i < team.members.size(); ++i)
    if (team.members[i].toObject().value(QStringLiteral("user_id")).toInteger() == userId) return i;
  return -1;
}

// An empty string means that the user is not a member; applyTeamRole tests for exactly that.
QString roleOf(const SampleTeam &team, qint64 userId) {
  const qsizetype at = memberIndex(team, userId);
  return at < 0 ? QString() : team.members[at].toObject().value(QStringLiteral("role")).toString();
}

// toObject() returns a copy, so the changed object must be written back into the array, or the
// change would be lost. The position stays the same, which lets a caller keep other indexes across
// the call.
void setRole(SampleTeam &team, qsizetype at, const QString &role) {
  QJsonObject member = team.members[at].toObject();
  member.insert(QStringLiteral("role"), role);
  member.insert(QStringLiteral("role_label"), roleLabel(role));
  team.members[at] = member;
}

QJsonObject member(qint64 id, const char *name, const char *phone, const QString &role,
                   const std::optional<QString> &lastActive) {
  QJsonObject user{{QStringLiteral("id"), id},
                   {QStringLiteral("name"), QString::fromUtf8(name)},
                   {QStringLiteral("phone"), QString::fromLatin1(phone)}};
  QJsonObject out{{QStringLiteral("user_id"), id},
                  {QStringLiteral("role"), role},
                  {QStringLiteral("role_label"), roleLabel(role)},
                  {QStringLiteral("user"), user}};
  // Without a last activity the key is left out altogether rather than sent as null, as for member
  // 63, so a client meets both shapes.
  if (lastActive) out.insert(QStringLiteral("last_active_at"), *lastActive);
  return out;
}

// The label is derived from the role here, so callers pass a role that roleLabel knows; otherwise
// the label is empty.
QJsonObject invitation(qint64 id, const char *name, const char *phone, const QString &role, int expiresInDays) {
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("company_name"), QStringLiteral("Krasniqi Transport Sh.p.k.")},
                     {QStringLiteral("name"), QString::fromUtf8(name)},
                     {QStringLiteral("phone"), QString::fromLatin1(phone)},
                     {QStringLiteral("role"), role},
                     {QStringLiteral("role_label"), roleLabel(role)},
                     {QStringLiteral("expires_at"), daysFromNow(expiresInDays)}};
}

}  // namespace

// Builds a separate team on each call. The routes and the profile must therefore be given the same
// pointer if they are to agree. ownInvitations starts empty, so accepting answers 404 until
// something is put there.
std::shared_ptr<SampleTeam> sample::sampleTeam() {
  auto team = std::make_shared<SampleTeam>();
  team->members = QJsonArray{
      member(kSignedInUserId, "Arben Krasniqi", "+38344123456", QStringLiteral("owner"),
             QStringLiteral("2026-12-15T08:12:00Z")),
      member(61, "Drita Hoxha", "+38344200301", QStringLiteral("company_admin"),
             QStringLiteral("2026-12-14T17:40:00Z")),
      member(62, "Besnik Gashi", "+38344200302", QStringLiteral("dispatcher"), QStringLiteral("2026-12-15T07:05:00Z")),
      member(63, "Luljeta Morina", "+38349200303", QStringLiteral("dispatcher"), std::nullopt),
      member(64, "Ilir Berisha", "+38345200304", QStringLiteral("viewer"), QStringLiteral("2026-11-28T10:30:00Z")),
  };
  // The ids stop just short of nextInvitationId, which starts at 84; a further invitation added
  // here has to move that start along.
  team->invitations = QJsonArray{
      invitation(82, "Arta Shala", "+38344555010", QStringLiteral("dispatcher"), 6),
      invitation(83, "Gent Rama", "+38349555020", QStringLiteral("billing_manager"), 3),
  };
  return team;
}

// Finds the member by the "id" of the given object. For someone outside the team the object stays
// untouched, including a role it may already carry.
void sample::applyTeamRole(const SampleTeam &team, QJsonObject &user) {
  const QString role = roleOf(team, user.value(QStringLiteral("id")).toInteger());
  if (role.isEmpty()) return;
  user.insert(QStringLiteral("company_role"), role);
  user.insert(QStringLiteral("company_role_label"), roleLabel(role));
}

// Each handler holds its own copy of the shared pointer, which keeps the team alive as long as the
// routes exist.
void installSampleTeam(StandinServer &server, const std::shared_ptr<SampleTeam> &team) {
  sample::routeSignedIn(server, "GET", QStringLiteral("/api/company/invitations/pending"),
                        [team](const StandinRequest &) {
                          // These are the invitations addressed to the user, not those the company
                          // has sent, which the members list returns as "pending_invitations".
                          return StandinResponse::json(QJsonObject{{QStringLiteral("data"), team->ownInvitations}});
                        });
  // Everything is read at the time of the request, so after a handover "current_user_role" turns
  // from "owner" to "company_admin". The usage figure counts members alone, although the limit
  // check on inviting adds the pending invitations.
  sample::routeSignedIn(server, "GET", QStringLiteral("/api/company/members"), [team](const StandinRequest &) {
    const QJsonObject data{{QStringLiteral("members"), team->members},
                           {QStringLiteral("pending_invitations"), team->invitations},
                           {QStringLiteral("usage"), QJsonObject{{QStringLiteral("member_limit"), kMemberLimit},
                                                                 {QStringLiteral("members"), team->members.size()}}},
                           {QStringLiteral("current_user_role"), roleOf(*team, kSignedInUserId)}};
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), data}});
  });

  sample::routeSignedIn(
      server, "POST", QStringLiteral("/api/company/invitations"), [team](const StandinRequest &request) {
        const QJsonObject body = request.json();
        const QString phone = body.value(QStringLiteral("phone")).toString().trimmed();
        const QString role = body.value(QStringLiteral("role")).toString();
        // The checks stop at the first failure: a body without phone and role gets the phone error
        // alone.
        if (phone.isEmpty()) return invalid(QStringLiteral("phone"), QStringLiteral("The phone field is required."));
        if (!offeredRole(role)) return invalid(QStringLiteral("role"), QStringLiteral("The selected role is invalid."));
        if (team->members.size() + team->invitations.size() >= kMemberLimit)
          return message(QStringLiteral("The company has reached its member limit."), 422);
        // The id is taken after the checks, so a refused request uses up no number and the first
        // accepted one gets 84. Name and phone start empty because the helper takes C strings; the
        // request's own text replaces them below.
        QJsonObject sent = invitation(team->nextInvitationId++, "", "", role, 7);
        sent.insert(QStringLiteral("name"), body.value(QStringLiteral("name")).toString().trimmed());
        sent.insert(QStringLiteral("phone"), phone);
        team->invitations.append(sent);
        return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Invitation sent.")},
                                                 {QStringLiteral("data"), sent}},
                                     201);
      });
  sample::routeSignedIn(server, "POST", QStringLiteral("/api/company/invitations/{id}/accept"),
                        [team](const StandinRequest &request) {
                          const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                          for (qsizetype i = 0; i < team->ownInvitations.size(); ++i) {
                            if (team->ownInvitations[i].toObject().value(QStringLiteral("id")).toInteger() != id)
                              continue;
                            // An accepted invitation is used up, so accepting it again answers
                            // 404. The return follows at once, because the removal shifts the
                            // later indexes. The member list does not change.
                            team->ownInvitations.removeAt(i);
                            return message(QStringLiteral("You joined the company."));
                          }
                          return message(QStringLiteral("Invitation not found."), 404);
                        });

  sample::routeSignedIn(
      server, "PUT", QStringLiteral("/api/company/members/{user_id}/role"), [team](const StandinRequest &request) {
        const qsizetype at = memberIndex(*team, request.params.value(QStringLiteral("user_id")).toLongLong());
        if (at < 0) return message(QStringLiteral("Member not found."), 404);
        const QString role = request.json().value(QStringLiteral("role")).toString();
        if (!offeredRole(role)) return invalid(QStringLiteral("role"), QStringLiteral("The selected role is invalid."));
        // The owner's role is locked here and offeredRole refuses to hand it out, so the transfer
        // below is the one request that moves it and the team keeps a single owner.
        if (team->members[at].toObject().value(QStringLiteral("role")) == QLatin1String("owner"))
          return message(QStringLiteral("The owner's role changes only by handing over ownership."), 422);
        setRole(*team, at, role);
        return message(QStringLiteral("The role was changed."));
      });
  sample::routeSignedIn(server, "DELETE", QStringLiteral("/api/company/members/{user_id}"),
                        [team](const StandinRequest &request) {
                          const qint64 userId = request.params.value(QStringLiteral("user_id")).toLongLong();
                          const qsizetype at = memberIndex(*team, userId);
                          if (at < 0) return message(QStringLiteral("Member not found."), 404);
                          // This test comes before the owner test, so an owner removing himself
                          // reads the message about himself. After a handover to member 62,
                          // removing 1 still stops here and removing 62 stops at the next test.
                          if (userId == kSignedInUserId)
                            return message(QStringLiteral("You cannot remove yourself."), 422);
                          if (team->members[at].toObject().value(QStringLiteral("role")) == QLatin1String("owner"))
                            return message(QStringLiteral("The owner cannot be removed."), 422);
                          team->members.removeAt(at);
                          return message(QStringLiteral("The member was removed."));
                        });
  sample::routeSignedIn(
      server, "POST", QStringLiteral("/api/company/transfer-ownership"), [team](const StandinRequest &request) {
        const QJsonObject body = request.json();
        // The word is compared exactly, so "transfer" in small letters is refused, and this
        // happens before the caller's role is looked at.
        if (body.value(QStringLiteral("confirmation")).toString() != QLatin1String("TRANSFER"))
          return invalid(QStringLiteral("confirmation"), QStringLiteral("Type TRANSFER to confirm."));
        const qsizetype from = memberIndex(*team, kSignedInUserId);
        if (from < 0 || roleOf(*team, kSignedInUserId) != QLatin1String("owner"))
          return message(QStringLiteral("Only the company owner can hand over ownership."), 403);
        const qint64 userId = body.value(QStringLiteral("user_id")).toInteger();
        const qsizetype to = memberIndex(*team, userId);
        // A missing "user_id", or one sent as a string, reads as 0 and finds nobody. The caller
        // must be excluded as well: with both indexes equal, the second setRole below would
        // overwrite "owner" and leave the company without one.
        if (to < 0 || to == from)
          return invalid(QStringLiteral("user_id"), QStringLiteral("Choose another member of the company."));
        // Handing over to 62 makes that dispatcher the owner and user 1 a company admin, so a
        // second transfer is refused with 403.
        setRole(*team, to, QStringLiteral("owner"));
        setRole(*team, from, QStringLiteral("company_admin"));
        return message(QStringLiteral("Ownership was handed over."));
      });
}
