// The composer's attach menu: its five entries (four kinds of file and a location), the open
// panel's filter of each file kind, and the upload limits.
#pragma once

#include <QList>
#include <QString>

class AppLocalizations;

namespace composer_attachments {

// Larger videos are refused before anything is read; exactly this size is accepted.
inline constexpr qint64 kMaxVideoBytes = 104'857'600;
inline const QString kLocation = QStringLiteral("location");

struct Entry {
  QString value;       // what the menu reports; for files also the message type sent
  QString icon;        // shared icon set
  bool multiple;       // several files at once
  QString mimePrefix;  // "image/", "video/", "audio/"; empty for any file or none
};

// In menu order: image, video, document, voice, location.
const QList<Entry> &entries();
const Entry *entryFor(const QString &value);
QString label(const QString &value, const AppLocalizations &texts);
// The open panel's name filter for the media types under `mimePrefix` (every file name pattern
// the system's MIME database knows for them); empty for any file.
QString nameFilter(const QString &mimePrefix, const QString &title);

}  // namespace composer_attachments
