#include "shared/file_kind.h"

#include <QMimeDatabase>

namespace file_kind {

namespace {

QString bareType(const std::optional<QString> &type) {
  QString bare = type.value_or(QString());
  if (const qsizetype semicolon = bare.indexOf(QLatin1Char(';')); semicolon >= 0) bare.truncate(semicolon);
  return bare.trimmed().toLower();
}

}  // namespace

bool isGenericType(const QString &type) {
  const QString bare = bareType(type);
  return bare.isEmpty() || bare == QLatin1String("application/octet-stream") ||
         bare == QLatin1String("binary/octet-stream") || bare == QLatin1String("application/unknown");
}

QString effectiveType(const std::optional<QString> &serverType, const QString &name, const QByteArray &content) {
  const QString type = bareType(serverType);
  if (!isGenericType(type)) return type;
  // The database is shared by the process and cheap to ask; a bare name is matched by its
  // extension, so a name like "scan.jpg.exe" is not taken for a picture.
  const QMimeDatabase database;
  const QMimeType guessed = content.isEmpty() ? database.mimeTypeForFile(name, QMimeDatabase::MatchExtension)
                                              : database.mimeTypeForFileNameAndData(name, content);
  return guessed.isValid() && !guessed.isDefault() ? guessed.name() : type;
}

bool isImage(const std::optional<QString> &serverType, const QString &name, const QByteArray &content) {
  return effectiveType(serverType, name, content).startsWith(QLatin1String("image/"));
}

bool isPdf(const std::optional<QString> &serverType, const QString &name, const QByteArray &content) {
  return effectiveType(serverType, name, content) == QLatin1String("application/pdf");
}

}  // namespace file_kind
