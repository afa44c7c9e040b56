#include "core/platform/save_downloaded_file.h"

#include "core/errors.h"
#include "platform/file_panels.h"

#include <QRegularExpression>
#include <QSaveFile>

QString safeDownloadName(const QString &suggested) {
  static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|]+)"));
  QString name = suggested.trimmed();
  if (name.isEmpty()) name = QStringLiteral("download");
  name.replace(unsafe, QStringLiteral("_"));
  qsizetype dots = 0;
  while (dots < name.size() && name[dots] == u'.') ++dots;
  name.remove(0, dots);
  if (name.isEmpty()) name = QStringLiteral("download");
  return name;
}

void writeWholeFile(const QString &path, const QByteArray &bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw AppError(QStringLiteral("The file could not be saved: %1").arg(file.errorString()));
}

QCoro::Task<bool> saveDownloadedFile(QByteArray bytes, QString suggestedName) {
  const std::optional<QString> path =
      FilePanels::instance()->chooseSavePath(QStringLiteral("Save file"), safeDownloadName(suggestedName));
  if (!path) co_return false;
  writeWholeFile(*path, bytes);
  co_return true;
}
