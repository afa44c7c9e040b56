#include "backend/sample_data.h"

#include "backend/sample_account.h"
#include "backend/sample_admin.h"
#include "backend/sample_admin_support.h"
#include "backend/sample_advertisements.h"
#include "backend/sample_attachments.h"
#include "backend/sample_board_ads.h"
#include "backend/sample_bubbles.h"
#include "backend/sample_chats.h"
#include "backend/sample_exchange.h"
#include "backend/sample_notifications.h"
#include "backend/sample_session.h"
#include "backend/sample_signin.h"
#include "backend/sample_state.h"
#include "backend/sample_support.h"
#include "backend/standin_server.h"

#include <QJsonArray>

namespace {

bool authorized(const StandinRequest &request) { return sample::authorized(request); }

// The 401 answer /api/me gives when the request fails the authorization check.
StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

}  // namespace

void installSampleData(StandinServer &server, bool moreConversations, bool threadSamples) {
  // A fixed answer with an empty data object, given without an authorization check, unlike /api/me
  // below.
  server.route("GET", QStringLiteral("/api/platform/settings/public"),
               StandinResponse::json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));
  server.route("GET", QStringLiteral("/api/me"), [](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), QJsonObject{
                                                 {QStringLiteral("id"), 1},
                                                 {QStringLiteral("name"), QStringLiteral("Arben Krasniqi")},
                                                 {QStringLiteral("phone"), QString::fromLatin1(sample::kPhone)},
                                             }}});
  });
  installSampleAdvertisements(server);
  // Must stay ahead of installSampleChats, which takes over two of the routes set here.
  installSampleState(server);
  installSampleAccount(server);
  // The long list needs both flags, while the message actions follow moreConversations alone. With
  // moreConversations true and threadSamples false, the message actions conversation is added but
  // the long list is not.
  installSampleChats(server, moreConversations, threadSamples, /*longList=*/moreConversations && threadSamples,
                     /*messageActions=*/moreConversations);
  installSampleExchange(server);
  installSampleBoardAds(server);
  installSampleSignin(server);
  installSampleSession(server);
  installSampleNotifications(server);
  // The ticket list is handed on to installSampleAdminSupport as a shared pointer, so both sides
  // work on the same tickets and support has to be installed first.
  const std::shared_ptr<QList<QJsonObject>> userTickets = installSampleSupport(server);
  installSampleAttachments(server);
  installSampleBubbles(server);
  installSampleAdmin(server);
  installSampleAdminSupport(server, userTickets);
}
