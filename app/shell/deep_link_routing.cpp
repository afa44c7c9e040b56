/*
 * Turns an application path into the shell section it opens and the chat or post it names. The two
 * link readers take the same route: split the path, compare the leading segments, then parse the
 * identifier, giving nullopt as soon as a step fails. The section lookup compares the raw text
 * instead, so "/chats/abc" has a section but no chat.
 */
#include "shell/deep_link_routing.h"

#include <QStringList>
#include <QUrl>

namespace deep_links {

std::optional<qint64> wholeNumber(const QString &segment) {
  bool ok = false;
  qint64 value = 0;
  if (segment.startsWith(QLatin1String("0x"))) {
    const QString digits = segment.mid(2);
    // toLongLong would take a sign or blanks here; only hexadecimal digits count.
    for (QChar c : digits)
      if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) return std::nullopt;
    // "0x1F" arrives here as "1F" and gives 31. A bare "0x" passes the loop with no digits, and
    // the conversion then leaves `ok` false.
    value = digits.toLongLong(&ok, 16);
  } else {
    const QString digits =
        segment.startsWith(QLatin1Char('+')) || segment.startsWith(QLatin1Char('-')) ? segment.mid(1) : segment;
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    // The sign was left out of the digit check but is converted here, so "-5" gives -5. A number
    // beyond the range of qint64 clears `ok`.
    value = segment.toLongLong(&ok, 10);
  }
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringList pathSegments(const QString &path) {
  const QUrl url(path, QUrl::StrictMode);
  QString text = url.isValid() ? url.path(QUrl::FullyEncoded) : path;
  if (text.isEmpty()) return {};
  // Otherwise "/chats/7" would begin with an empty segment and the callers' test of segments[0]
  // would fail.
  if (text.startsWith(QLatin1Char('/'))) text.remove(0, 1);
  QStringList segments = text.split(QLatin1Char('/'));
  // Decoding follows the split, so an encoded slash stays inside its segment: "/chats/a%2Fb" gives
  // "chats" and "a/b".
  if (url.isValid())
    for (QString &segment : segments) segment = QUrl::fromPercentEncoding(segment.toUtf8());
  return segments;
}

std::optional<qint64> chatIdFromLink(const QString &path) {
  const QStringList segments = pathSegments(path);
  if (segments.size() < 2 || segments[0] != QLatin1String("chats")) return std::nullopt;
  return wholeNumber(segments[1]);
}

std::optional<ExchangeDeepLinkTarget> exchangeTargetFromLink(const QString &path) {
  const QStringList segments = pathSegments(path);
  if (segments.size() < 3 || segments[0] != QLatin1String("exchange")) return std::nullopt;
  const std::optional<qint64> id = wholeNumber(segments[2]);
  if (!id) return std::nullopt;
  const QString &kind = segments[1];
  if (kind == QLatin1String("loads") || kind == QLatin1String("load")) return ExchangeDeepLinkTarget{id, std::nullopt};
  if (kind == QLatin1String("vehicles") || kind == QLatin1String("vehicle"))
    return ExchangeDeepLinkTarget{std::nullopt, id};
  return std::nullopt;
}

std::optional<ShellSection> sectionForPath(const QString &path) {
  static const std::pair<const char *, ShellSection> kPrefixes[] = {
      {"/chats", ShellSection::Chats},       {"/my-posts", ShellSection::MyPosts},
      {"/profile", ShellSection::Profile},   {"/advertisements", ShellSection::Advertisements},
      {"/exchange", ShellSection::Exchange},
  };
  for (const auto &[prefix, section] : kPrefixes)
    if (path.startsWith(QLatin1String(prefix))) return section;
  return std::nullopt;
}

}  // namespace deep_links
