// What a share shows: a text with its subject and title, or one file. The program's sheet is
// a small dialog of its own (copy the text or its link, save the file); tests record.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

struct ShareFile {
  QByteArray bytes;
  QString name;
  QString mimeType;
};

struct ShareRequest {
  QString text;
  QString subject;
  QString title;
  std::optional<ShareFile> file;

  bool operator==(const ShareRequest &other) const {
    return text == other.text && subject == other.subject && title == other.title &&
           file.has_value() == other.file.has_value() &&
           (!file || (file->bytes == other.file->bytes && file->name == other.file->name &&
                      file->mimeType == other.file->mimeType));
  }
};

enum class ShareResult { Dismissed, Shared };

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Completes when the sheet closes.
  virtual QCoro::Task<ShareResult> share(ShareRequest request) = 0;
};
