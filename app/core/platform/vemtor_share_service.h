// Sharing posts, messages and attachments out of the program: the share texts and the
// public web links of posts, shown in the share sheet.
#pragma once

#include "core/platform/share_sheet.h"
#include "core/records/chat_records.h"
#include "core/records/exchange_records.h"

#include <QUrl>

class VemtorShareService {
 public:
  // The sheet shares go to (not owned); the program sets its dialog at start.
  static void setSheet(ShareSheet *sheet);
  // The web app's origin that public links are built on; the build's setting by default.
  static void setWebBaseUrl(QUrl url);

  static QCoro::Task<ShareResult> shareLoad(FreightLoad load);
  static QCoro::Task<ShareResult> shareVehicle(VehiclePost vehicle);
  static QCoro::Task<ShareResult> shareMessage(ChatMessage message);
  static QCoro::Task<ShareResult> shareAttachment(QByteArray bytes, QString filename, QString mimeType,
                                                  QString subject);

  // What each share shows.
  static QUrl publicLink(const QString &path);
  static ShareRequest loadShare(const FreightLoad &load);
  static ShareRequest vehicleShare(const VehiclePost &vehicle);
  static ShareRequest messageShare(const ChatMessage &message);
};
