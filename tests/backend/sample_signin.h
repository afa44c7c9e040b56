// Sample answers for the sign-in screen: QR sign-in sessions (create, poll, redeem, and the
// approval a signed-in phone would send) and the country list of the phone fields.
// VEMTOR_STANDIN_QR_APPROVE_POLLS approves a session at that poll (0 or unset: only the phone's
// approval does).
#pragma once

#include <QString>
#include <memory>

class StandinServer;

namespace sample {

// What a test may script of the QR sessions.
struct QrSessions {
  // The poll (1 = first) at which a pending session turns "approved"; 0 never.
  int approveAtPoll = 0;
  // How long a poll's answer is held back (answers are decided when the poll arrives).
  int pollDelayMs = 0;
  // How long a new session lasts.
  int lifetimeSeconds = 120;
  // The payload of the last session created.
  QString lastPayload;
};

}  // namespace sample

// Returns the sessions' script, shared with the routes.
std::shared_ptr<sample::QrSessions> installSampleSignin(StandinServer &server);
