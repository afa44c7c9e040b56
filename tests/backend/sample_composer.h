// How the stand-in answers what the chat composer sends: the created message after a settable
// delay (so pending messages and upload rings can be watched), a refusal for a message holding
// the word "fail" (to see Retry), and the other participant typing and then answering.
#pragma once

#include "backend/standin_server.h"

#include <QJsonObject>
#include <functional>
#include <optional>

namespace sample {

// Both are off unless set: the tests leave them so; the development stand-in turns them on.
struct ComposerBehaviour {
  int answerDelayMs = 0;   // the created message is answered this much later
  int partnerReplyMs = 0;  // the other participant answers a new message this much later (0: never)
};
ComposerBehaviour &composerBehaviour();

// A message (text, or a file's caption) with the word "fail" in it is refused with 422.
std::optional<StandinResponse> refuseMessage(const StandinRequest &request);

// After a new message of the user: the partner starts typing at once on the chat's channel,
// stops and answers `partnerReplyMs` later. `store` keeps the answer in the conversation and
// returns it as stored, or an empty object when the conversation is gone.
void answerAsPartner(StandinServer &server, qint64 chatId, const QJsonObject &partner,
                     std::function<QJsonObject(const QString &)> store);

}  // namespace sample
