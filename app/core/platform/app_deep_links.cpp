/*
 * Turns links into application paths; text that is not a valid URL, or has no path, comes back
 * trimmed.
 */
#include "core/platform/app_deep_links.h"

#include <QStringList>
#include <QUrl>

QString AppDeepLinks::normalizeToPath(const QString &link) {
  const QString trimmed = link.trimmed();
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid()) return trimmed;

  if (url.scheme().compare(QLatin1String("vemtor"), Qt::CaseInsensitive) == 0) {
    QStringList parts;
    if (!url.host().isEmpty()) parts.append(url.host());
    QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(u'/')) path.remove(0, 1);
    if (!path.isEmpty()) parts.append(path.split(u'/'));
    return u'/' + parts.join(u'/');
  }

  // Percent escapes stay as they are here; query and fragment are dropped.
  const QString path = url.path(QUrl::FullyEncoded);
  if (path.isEmpty()) return trimmed;
  return path.startsWith(u'/') ? path : u'/' + path;
}
