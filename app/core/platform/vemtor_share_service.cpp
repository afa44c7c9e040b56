/*
 * Builds share requests for loads, vehicles, messages and attachments and hands them to the
 * installed sheet. Each share method first builds its request, then passes it to present, which
 * checks it and awaits the sheet's result. The sheet and the web base are shared by the whole
 * process, so a sheet must be set before the first share. Posts carry a link from publicLink;
 * messages and attachments carry none.
 */
#include "core/platform/vemtor_share_service.h"

#include "core/app_config.h"
#include "core/errors.h"

#include <QUrlQuery>

namespace {

ShareSheet *installedSheet = nullptr;
// Empty until setWebBaseUrl is called or publicLink first needs it.
std::optional<QUrl> webBase;

// The request is taken by value so that it lives in the coroutine while the sheet is open. Because
// this is a coroutine, both errors reach the caller when it awaits the task, not at the call
// itself.
QCoro::Task<ShareResult> present(ShareRequest request) {
  // Like the system sheets, ours has nothing to offer for an empty text.
  if (!request.file && request.text.isEmpty()) throw AppError(QStringLiteral("There is nothing to share."));
  if (!installedSheet) throw AppError(QStringLiteral("Sharing is not available."));
  co_return co_await installedSheet->share(std::move(request));
}

}  // namespace

void VemtorShareService::setSheet(ShareSheet *sheet) { installedSheet = sheet; }

void VemtorShareService::setWebBaseUrl(QUrl url) { webBase = std::move(url); }

QUrl VemtorShareService::publicLink(const QString &path) {
  // The configured base is read once and then kept; a later setWebBaseUrl still replaces it.
  if (!webBase) webBase = AppConfig::fromEnvironment().webBaseUrl;
  QUrl url = *webBase;
  // The path, query and fragment of the base are all replaced, so only its origin counts:
  // "/exchange/loads/7" ends up as that origin followed by "/exchange/loads/7?utm_source=share".
  url.setPath(path);
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("share"));
  url.setQuery(query);
  url.setFragment(QString());
  return url;
}

ShareRequest VemtorShareService::loadShare(const FreightLoad &load) {
  // Passing all four values to one arg call fills the places in a single pass, so a "%1" inside a
  // city name is not replaced again. The result reads like "Riga, LV to Berlin, DE".
  const QString route = QStringLiteral("%1, %2 to %3, %4")
                            .arg(load.originCity, load.originCountry, load.destinationCity, load.destinationCountry);
  const QString link = publicLink(QStringLiteral("/exchange/loads/%1").arg(load.id)).toString();
  return ShareRequest{
      .text = QStringList{route, QStringLiteral("Load ") + load.referenceNumber,
                          QStringLiteral("Open it on Vemtor: ") + link}
                  .join(u'\n'),
      .subject = QStringLiteral("Vemtor load ") + load.referenceNumber,
      .title = route,
      .file = std::nullopt,
  };
}

ShareRequest VemtorShareService::vehicleShare(const VehiclePost &vehicle) {
  // A missing destination and one of spaces only are treated alike: "Box truck in Riga" without
  // one, "Box truck: Riga to Berlin" with one.
  const QString destination = vehicle.destinationPreference.value_or(QString()).trimmed();
  const QString route = destination.isEmpty()
                            ? QStringLiteral("%1 in %2").arg(vehicle.truckType, vehicle.currentCity)
                            : QStringLiteral("%1: %2 to %3").arg(vehicle.truckType, vehicle.currentCity, destination);
  const QString link = publicLink(QStringLiteral("/exchange/vehicles/%1").arg(vehicle.id)).toString();
  return ShareRequest{
      .text =
          QStringList{route, QStringLiteral("Available vehicle on Vemtor"), QStringLiteral("Open it: ") + link}.join(
              u'\n'),
      .subject = QStringLiteral("Vemtor vehicle availability"),
      .title = route,
      .file = std::nullopt,
  };
}

ShareRequest VemtorShareService::messageShare(const ChatMessage &message) {
  const QString body = message.body.value_or(QString()).trimmed();
  QString text = body;
  // A message without a body is shared by its attachment's name, or by its type when it has no
  // attachment name.
  if (text.isEmpty()) text = message.attachmentName ? *message.attachmentName : message.messageType;
  return ShareRequest{
      .text = text,
      .subject = QStringLiteral("Vemtor message from ") + message.sender.name,
      .title = QStringLiteral("Vemtor message"),
      .file = std::nullopt,
  };
}

QCoro::Task<ShareResult> VemtorShareService::shareLoad(FreightLoad load) { return present(loadShare(load)); }

QCoro::Task<ShareResult> VemtorShareService::shareVehicle(VehiclePost vehicle) {
  return present(vehicleShare(vehicle));
}

QCoro::Task<ShareResult> VemtorShareService::shareMessage(ChatMessage message) {
  return present(messageShare(message));
}

// The empty text passes the check in present because a file is set. The filename serves as both
// title and file name, so it is copied, not moved.
QCoro::Task<ShareResult> VemtorShareService::shareAttachment(QByteArray bytes, QString filename, QString mimeType,
                                                             QString subject) {
  return present(ShareRequest{.text = QString(),
                              .subject = std::move(subject),
                              .title = filename,
                              .file = ShareFile{std::move(bytes), filename, std::move(mimeType)}});
}
