/*
 * Reduces the forms a link can arrive in, the program's own scheme, another absolute URL or a bare
 * path, to one application path; a missing or blank link gives none.
 */
#include "core/notifications/notification_deep_link_router.h"

#include <QStringList>
#include <QUrl>

namespace NotificationDeepLinkRouter {

std::optional<QString> normalize(const std::optional<QString> &link) {
  const QString text = link.value_or(QString()).trimmed();
  if (text.isEmpty()) return std::nullopt;
  const QUrl url(text, QUrl::StrictMode);
  if (url.isValid() && !url.scheme().isEmpty()) {
    if (url.scheme().compare(QLatin1String("vemtor"), Qt::CaseInsensitive) == 0) {
      QStringList segments;
      const QString host = url.host();
      const QStringList path = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
      static const QStringList posts{QStringLiteral("loads"), QStringLiteral("load"), QStringLiteral("vehicles"),
                                     QStringLiteral("vehicle")};
      // The exchange host is dropped, except before a post, whose path the shell knows only in full.
      const bool keepExchange = host == QLatin1String("exchange") && !path.isEmpty() && posts.contains(path.first());
      if (!host.isEmpty() && (host != QLatin1String("exchange") || keepExchange)) segments << host;
      segments << path;
      return u'/' + segments.join(u'/');
    }
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    return path + u'?' + url.query();
  }
  // Text without a scheme is taken as a path: "chats/5" gives "/chats/5".
  return text.startsWith(u'/') ? text : u'/' + text;
}

}  // namespace NotificationDeepLinkRouter
