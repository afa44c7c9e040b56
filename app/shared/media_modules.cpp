#include "shared/media_modules.h"

#include <dlfcn.h>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

namespace media_modules {

namespace {

QMutex &folderLock() {
  static QMutex lock;
  return lock;
}

QString &folderOverride() {
  static QString folder;
  return folder;
}

// The folder of the binary this function was linked into: libApp's beside the program, or a
// test program's.
QString ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void *>(&ownFolder), &info) && info.dli_fname)
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
  return QString();
}

QString folder() {
  const QMutexLocker locked(&folderLock());
  return folderOverride().isEmpty() ? ownFolder() : folderOverride();
}

// Loads lib<name>.so from the folder and calls its entry once; the library stays loaded for
// the rest of the run, as the objects it made may live that long.
template <class Module>
const Module *load(const char *name, const char *entry, const char *what) {
  QLibrary library(QDir(folder()).filePath(QStringLiteral("lib%1.so").arg(QLatin1String(name))));
  library.setLoadHints(QLibrary::PreventUnloadHint);
  if (!library.load()) {
    qDebug().noquote() << QStringLiteral("Unable to load the %1: %2").arg(QLatin1String(what), library.errorString());
    return nullptr;
  }
  using Entry = const Module *(*)();
  const auto function = reinterpret_cast<Entry>(library.resolve(entry));
  const Module *module = function ? function() : nullptr;
  if (!module)
    qDebug().noquote() << QStringLiteral("Unable to load the %1: %2 has no entry %3")
                              .arg(QLatin1String(what), library.fileName(), QLatin1String(entry));
  return module;
}

}  // namespace

// Function-local statics: the first caller loads, callers on other threads wait for it.
const HeifModule *heif() {
  static const HeifModule *module = load<HeifModule>("vemtor_heif", kHeifEntry, "HEIF decoder");
  return module;
}

const PdfModule *pdf() {
  static const PdfModule *module = load<PdfModule>("vemtor_pdf", kPdfEntry, "PDF renderer");
  return module;
}

const VideoModule *video() {
  static const VideoModule *module = load<VideoModule>("vemtor_video", kVideoEntry, "video player");
  return module;
}

void setFolder(const QString &folder) {
  const QMutexLocker locked(&folderLock());
  folderOverride() = folder;
}

}  // namespace media_modules
