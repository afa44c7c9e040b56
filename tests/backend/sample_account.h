// Sample answers for the account operations: the company profile with its pictures and
// verification documents, the device sessions, the activity log, blocking, reports, the
// account deletion request and the company's team. Changes last for the run of the stand-in and show in "/me";
// VEMTOR_STANDIN_ME_DELAY_MS slows "/me" down.
#pragma once

#include <QByteArray>
#include <QList>

class StandinServer;

namespace sample {
// A one-page PDF with a title and a few lines, so that downloaded documents open in a viewer.
QByteArray documentPdf(const QByteArray &title, const QList<QByteArray> &lines);
}  // namespace sample

// Installed after the sample state, whose "/me" and "/blocked-users" it takes over.
void installSampleAccount(StandinServer &server);
