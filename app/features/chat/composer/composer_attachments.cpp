/*
 * Holds the fixed table behind the attach menu and the lookups on it. The value of an entry is the
 * key that ties them together: the menu reports it, entryFor() finds the entry again, and label()
 * names it.
 */
#include "features/chat/composer/composer_attachments.h"

#include "l10n/app_localizations.h"

#include <QMimeDatabase>
#include <QSet>

namespace composer_attachments {

const QList<Entry> &entries() {
  static const QList<Entry> list{
      {QStringLiteral("image"), QStringLiteral("image_outlined"), true, QStringLiteral("image/")},
      {QStringLiteral("video"), QStringLiteral("video_library"), true, QStringLiteral("video/")},
      {QStringLiteral("document"), QStringLiteral("description"), false, QString()},
      {QStringLiteral("voice"), QStringLiteral("mic_none"), false, QStringLiteral("audio/")},
      {kLocation, QStringLiteral("place"), false, QString()}};
  return list;
}

// The pointer leads into the static list, so it stays valid between calls; an unknown value gives
// null.
const Entry *entryFor(const QString &value) {
  for (const Entry &entry : entries())
    if (entry.value == value) return &entry;
  return nullptr;
}

QString label(const QString &value, const AppLocalizations &texts) {
  if (value == QLatin1String("image")) return texts.image();
  if (value == QLatin1String("document")) return texts.document();
  if (value == QLatin1String("voice")) return texts.voiceNote();
  if (value == QLatin1String("video")) return QStringLiteral("Video");
  // Every value not matched above ends here, not just the location.
  return QStringLiteral("Location");
}

QString nameFilter(const QString &mimePrefix, const QString &title) {
  if (mimePrefix.isEmpty()) return QString();
  QStringList patterns;
  QSet<QString> seen;
  for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
    if (!type.name().startsWith(mimePrefix)) continue;
    for (const QString &pattern : type.globPatterns())
      if (!seen.contains(pattern)) {
        seen.insert(pattern);
        patterns.append(pattern);
      }
  }
  if (patterns.isEmpty()) return QString();
  patterns.sort();
  // With the title "Image" and the patterns *.gif and *.png this gives "Image (*.gif *.png)".
  return title + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace composer_attachments
