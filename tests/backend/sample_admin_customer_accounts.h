// The stand-in's customer accounts as the administration console's "Access & credits" page lists
// them, with the two changes it makes (a time-limited plan grant and advertising credit), each
// judged together with a fresh verification code: the administrator's authenticator code, or the
// code of an SMS challenge the stand-in sent.
#pragma once

#include <QJsonArray>
#include <memory>

class StandinServer;

// `plans` is the catalogue a grant chooses from.
void installSampleAdminCustomerAccounts(StandinServer &server, std::shared_ptr<QJsonArray> plans);
