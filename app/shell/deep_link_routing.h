// Where a deep link leads: the shell's sections, and the chat or post an application path
// names. Pure functions, so the routing table can be checked without a window.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <optional>

// The shell's sections. Their metaobject lists them all by name: the rail selects its entries
// through it, and a check over every screen walks it, so a section added here is in both.
class ShellSections {
  Q_GADGET
 public:
  enum class Section { Exchange, Chats, MyPosts, Notifications, Profile, Advertisements, Feedback, Admin, Settings };
  Q_ENUM(Section)
};
using ShellSection = ShellSections::Section;

// A post that a link asks the board to open: exactly one of the two is set.
struct ExchangeDeepLinkTarget {
  std::optional<qint64> loadId;
  std::optional<qint64> vehicleId;
  bool operator==(const ExchangeDeepLinkTarget &) const = default;
};

namespace deep_links {
// A segment of decimal digits with an optional sign, or of hexadecimal digits after "0x".
std::optional<qint64> wholeNumber(const QString &segment);
// The segments of a path, split as a URI path when it parses as one, else as plain text.
QStringList pathSegments(const QString &path);
// "/chats/<n>": the number; none for "/chats", a second segment that is not a number, or any
// other path.
std::optional<qint64> chatIdFromLink(const QString &path);
// "/exchange/loads|load/<n>" or "/exchange/vehicles|vehicle/<n>"; later segments are ignored.
std::optional<ExchangeDeepLinkTarget> exchangeTargetFromLink(const QString &path);
// The section a path leads to by its plain text prefix; none for every other path (settings
// and admin are never opened by a link).
std::optional<ShellSection> sectionForPath(const QString &path);
}  // namespace deep_links
