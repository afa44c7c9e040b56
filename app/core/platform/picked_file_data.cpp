/*
 * Loads a picked item into memory, trying its path first and its open function second. A regular
 * file is read directly, while a folder goes through packageImage, which picks one image from it.
 * All routes end in readAll, and failures to find or open the data leave as FileSystemError.
 */
#include "core/platform/picked_file_data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

QByteArray readAll(QIODevice &device, const QString &name) {
  // The device may arrive already open from PickedFile::open, so it is opened only when needed.
  if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
    throw FileSystemError(QStringLiteral("%1 could not be read: %2").arg(name, device.errorString()));
  QByteArray out;
  while (!device.atEnd() || device.bytesAvailable() > 0) {
    const QByteArray chunk = device.read(64 * 1024);
    if (chunk.isEmpty()) {
      // A sequential device can have no data yet without being at its end; this waits up to 30
      // seconds for more before the next read.
      if (!device.waitForReadyRead(30000)) break;
      continue;
    }
    out += chunk;
  }
  return out;
}

QByteArray readPath(const QString &path, const QString &name) {
  QFile file(path);
  return readAll(file, name);
}

// The largest image of a photo package, or a failure that says why there is none.
QString packageImage(const QString &folder) {
  if (!folder.toLower().endsWith(QLatin1String(".pvt")))
    throw FileSystemError(QStringLiteral("The selected item is a directory, not a file."));
  static const QStringList extensions{"heic", "heif", "jpg", "jpeg", "png", "webp", "gif", "bmp"};
  QString best;
  // Starting at -1 lets even an image of 0 bytes be chosen. The comparison is strict, so among
  // equal sizes the first one found stays.
  qint64 bestSize = -1;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    if (!info.isFile() || info.isSymLink()) continue;
    const QString name = info.fileName().toLower();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || !extensions.contains(name.mid(dot + 1))) continue;
    if (info.size() > bestSize) {
      best = info.filePath();
      bestSize = info.size();
    }
  }
  if (best.isEmpty())
    throw FileSystemError(QStringLiteral("The selected iPhone photo package does not contain a readable image."));
  return best;
}

}  // namespace

PickedFileData PickedFileData::read(const PickedFile &file) {
  if (!file.path.isEmpty()) {
    const QFileInfo info(file.path);
    if (info.isFile()) return PickedFileData{file.name, readPath(file.path, file.name)};
    if (info.isDir()) {
      const QString image = packageImage(file.path);
      const QString last = image.section(u'/', -1);
      // Only the name handed on is percent-decoded, "IMG%201.heic" becoming "IMG 1.heic"; the file
      // is opened by its path as found on disk.
      return PickedFileData{QUrl::fromPercentEncoding(last.toUtf8()), readPath(image, last)};
    }
  }
  // Reached when the path is empty or names neither a file nor a folder.
  if (!file.open) throw FileSystemError(QStringLiteral("%1 could not be read.").arg(file.name));
  std::unique_ptr<QIODevice> device = file.open();
  return PickedFileData{file.name, readAll(*device, file.name)};
}
