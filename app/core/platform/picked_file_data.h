// A file the user picked in the open panel, read into memory. A picked photo package (a
// folder ending in ".pvt") gives its largest image.
#pragma once

#include "platform/file_panels.h"

#include <QByteArray>
#include <QString>

struct PickedFileData {
  QString filename;
  QByteArray bytes;

  // Throws FileSystemError for a folder that is no photo package or holds no image, and for
  // read errors.
  static PickedFileData read(const PickedFile &file);
};

// A failure of the file system, with the text the user sees.
class FileSystemError : public std::runtime_error {
 public:
  explicit FileSystemError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
