// The sample company's team: five members under a limit of ten, two pending invitations, and the
// requests that invite, join, change a role, remove a member and hand over ownership. The signed-in
// user's role in the profile follows the team, so a handed-over ownership shows after a refresh.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

class StandinServer;

struct SampleTeam {
  QJsonArray members;
  QJsonArray invitations;     // the company's pending invitations
  QJsonArray ownInvitations;  // those addressed to the signed-in user
  qint64 nextInvitationId = 84;
};

namespace sample {
// The sample company's team as it starts.
std::shared_ptr<SampleTeam> sampleTeam();
// Sets "company_role" and "company_role_label" of the signed-in `user` from its place in `team`.
void applyTeamRole(const SampleTeam &team, QJsonObject &user);
}  // namespace sample

// Installs GET /api/company/members and /api/company/invitations/pending, POST
// /api/company/invitations, /api/company/invitations/{id}/accept and /api/company/transfer-ownership,
// PUT /api/company/members/{user_id}/role and DELETE /api/company/members/{user_id} over `team`.
void installSampleTeam(StandinServer &server, const std::shared_ptr<SampleTeam> &team);
