// Sample answers for support tickets and feedback: six tickets of the sample user in every
// status with staff answers, a PDF and a photo attachment; new tickets and replies taken as
// multipart forms (a staff answer follows a reply a few seconds later); attachment downloads
// for the sample token only; the user's feedback in every status, and new feedback.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <memory>

class StandinServer;

namespace sample {
// How long the staff take to answer a reply.
inline constexpr int kStaffAnswerDelayMs = 3000;
// The bytes of the sample PDF and photo attachments.
QByteArray supportPdfBytes();
QByteArray supportPhotoBytes();
}  // namespace sample

// Returns the sample user's tickets, newest first, which the administrators' inbox shares.
std::shared_ptr<QList<QJsonObject>> installSampleSupport(StandinServer &server);
