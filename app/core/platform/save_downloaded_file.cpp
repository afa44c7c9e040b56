#include "core/platform/save_downloaded_file.h"

#include "core/errors.h"
#include "platform/file_panels.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBoundaryFinder>

namespace {

// File systems hold names of up to 255 bytes; a safe save writes a temporary name a few bytes
// longer, and a save panel may add " (1)".
constexpr qsizetype kMaxNameBytes = 200;
// What counts as an extension to keep: the part after the last dot, this long at most.
constexpr qsizetype kMaxExtension = 16;

qsizetype utf8Size(QStringView text) { return text.toUtf8().size(); }

// A name too long for the disk keeps its extension and as much of its start as fits, cut
// between two characters as the user sees them.
QString shortenedName(const QString &name) {
  if (utf8Size(name) <= kMaxNameBytes) return name;
  const qsizetype dot = name.lastIndexOf(u'.');
  const bool hasExtension = dot > 0 && name.size() - dot - 1 <= kMaxExtension;
  const QString extension = hasExtension ? name.mid(dot) : QString();
  const QString stem = hasExtension ? name.left(dot) : name;
  const qsizetype room = kMaxNameBytes - utf8Size(extension);
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
  qsizetype end = 0;
  qsizetype bytes = 0;
  for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
    bytes += utf8Size(QStringView(stem).sliced(end, next - end));
    if (bytes > room) break;
    end = next;
  }
  QString kept = stem.left(end).trimmed();
  while (kept.endsWith(u'.')) kept.chop(1);
  return (kept.isEmpty() ? QStringLiteral("download") : kept) + extension;
}

}  // namespace

QString safeDownloadName(const QString &suggested) {
  static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|]+)"));
  QString name = suggested.trimmed();
  if (name.isEmpty()) name = QStringLiteral("download");
  name.replace(unsafe, QStringLiteral("_"));
  qsizetype dots = 0;
  while (dots < name.size() && name[dots] == u'.') ++dots;
  name.remove(0, dots);
  if (name.isEmpty()) name = QStringLiteral("download");
  return shortenedName(name);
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
