// The stand-in's subscription plan catalogue, as the administration console lists it: four plans
// customers can buy and the "review" plan of the store reviewers' account.
#pragma once

#include <QJsonArray>
#include <memory>

class StandinServer;

// Installs GET /admin/plans; the catalogue it answers from lives for the run of the stand-in and is
// shared with the routes that grant a plan.
std::shared_ptr<QJsonArray> installSampleAdminPlans(StandinServer &server);
