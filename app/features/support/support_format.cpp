#include "features/support/support_format.h"

#include "shared/long_text.h"
#include "shared/pick_upload_file.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QWidget>

namespace support {

namespace {
QString localTime(const QString &serverTime, const QString &pattern) {
  const QDateTime time = QDateTime::fromString(serverTime.trimmed(), Qt::ISODateWithMs);
  if (!time.isValid()) return {};
  return QLocale::c().toString(time.toLocalTime(), pattern);
}
}  // namespace

QString shortDate(const QString &serverTime) { return localTime(serverTime, QStringLiteral("d MMM")); }

QString shortDateTime(const QString &serverTime) { return localTime(serverTime, QStringLiteral("d MMM, HH:mm")); }

QString humanize(const QString &value) {
  // A status, a category or a priority reads as a few words; a longer one the server sends shows
  // its beginning, on one line, wherever it is shown (a row, a chip, a screen reader's text).
  QStringList pieces = long_text::lineOf(value, long_text::kEntryChars).split(QLatin1Char('_'));
  for (QString &piece : pieces)
    if (!piece.isEmpty()) piece[0] = piece[0].toUpper();
  return pieces.join(QLatin1Char(' '));
}

QString statusIcon(const QString &status) {
  if (status == QLatin1StringView("resolved")) return QStringLiteral("check_circle");
  if (status == QLatin1StringView("closed")) return QStringLiteral("lock");
  if (status == QLatin1StringView("waiting_for_user")) return QStringLiteral("mark_email_unread");
  if (status == QLatin1StringView("waiting_for_support")) return QStringLiteral("schedule");
  return QStringLiteral("support_agent");
}

QCoro::Task<std::optional<ApiUpload>> pickAttachment(QWidget *context) {
  const std::optional<NormalizedImageUpload> file = pickUploadFile(context, QStringLiteral("Attach file"), {});
  if (!file) co_return std::nullopt;
  co_return ApiUpload{QStringLiteral("attachment"), file->filename, file->bytes};
}

}  // namespace support
