// Sample chat attachments: photos (PNG, JPEG, WebP, HEIC) that form albums in the long sample
// conversation, a PDF, a short MP4 clip answered in byte ranges, and one address that fails.
// Every file is served only to the sample account's token.
#pragma once

#include <QJsonObject>
#include <QList>

class StandinServer;
struct StandinRequest;
struct StandinResponse;

void installSampleAttachments(StandinServer &server);

// Turns some of a conversation's newest messages (ascending identifiers) into those
// attachments, keeping their identifiers and order.
void addSampleAttachments(QList<QJsonObject> &messages);

namespace sample {
// The bytes of a sample file (tests/backend/media); empty for an unknown name.
QByteArray mediaFile(const QString &name);
// The path under which the stand-in serves a sample file of a conversation.
QString attachmentPath(qint64 roomId, const QString &fileName);
// The bytes a Range header asks for: 206 with the range, 416 when it cannot be met, else the
// whole file.
StandinResponse rangedBytes(const StandinRequest &request, const QByteArray &bytes, const QByteArray &type);
}  // namespace sample
