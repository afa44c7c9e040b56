// The administrators' side of support and feedback: the support inbox (the sample user's tickets,
// shared with the user's support routes, and tickets of other customers, with internal notes),
// changes of a ticket's priority and status, replies and notes; the protected API description;
// the feedback of all users and its review. Every route answers the administrator's token only.
#pragma once

#include <QJsonObject>
#include <QList>
#include <memory>

class StandinServer;

// `userTickets` is the sample user's ticket list that the user's support routes serve.
void installSampleAdminSupport(StandinServer &server, std::shared_ptr<QList<QJsonObject>> userTickets);
