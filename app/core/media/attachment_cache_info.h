// How much the attachment cache holds: the files on disk, or the memory entries when the
// disk holds nothing.
#pragma once

#include <QtGlobal>

struct AttachmentCacheInfo {
  qint64 fileCount = 0;
  qint64 totalBytes = 0;

  friend bool operator==(const AttachmentCacheInfo &, const AttachmentCacheInfo &) = default;
};
