/*
 * Ties locale names and typed phone numbers to entries of a country list that the caller passes
 * in. Small helpers first bring the text into one form, upper-case two-letter codes or bare ASCII
 * digits, and the lookups compare those forms. No state is kept between calls, and a lookup that
 * finds nothing answers an empty optional.
 */
#include "features/auth/dial_country.h"

#include "core/records/json_read.h"

#include <QLocale>

#include <algorithm>

namespace {

// Takes upper case only, so callers upper-case first. The ASCII range test keeps out accented
// letters and digits.
bool isTwoLetterCode(const QString &code) {
  return code.size() == 2 && code.at(0) >= u'A' && code.at(0) <= u'Z' && code.at(1) >= u'A' && code.at(1) <= u'Z';
}

// Keeps the ASCII digits in order and drops the rest, digits of other scripts included.
QString digitsOf(const QString &text) {
  QString out;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') out += c;
  return out;
}

// The region subtag of a BCP 47 name: the first two-letter part after the language.
QString regionOf(const QString &localeName) {
  const QStringList parts = QString(localeName).replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts);
  // Starts at 1 because the language is often two letters itself: "en" alone would otherwise read
  // as region "EN". In "sr-Latn-RS" the part "Latn" fails for its length and "RS" is taken.
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString part = parts.at(i).trimmed().toUpper();
    if (isTwoLetterCode(part)) return part;
  }
  return {};
}

}  // namespace

QString DialCountry::dialDigits() const { return digitsOf(dialCode); }

QString DialCountry::flagEmoji() const {
  const QString code = iso2.toUpper();
  // Must come before the arithmetic, which holds for A to Z only: "HU" gives 72 + 127397 = U+1F1ED
  // and 85 + 127397 = U+1F1FA.
  if (!isTwoLetterCode(code)) return {};
  // Regional indicator symbol letter A is U+1F1E6.
  const char32_t flag[] = {char32_t(code.at(0).unicode()) + 127397, char32_t(code.at(1).unicode()) + 127397};
  return QString::fromUcs4(flag, 2);
}

bool DialCountry::matches(const QString &query) const {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return true;
  if (name.toLower().contains(q) || iso2.toLower().contains(q) || dialCode.toLower().contains(q)) return true;
  const QString digits = digitsOf(q);
  // Lets "+1 684" find "+1-684", which the text search above misses. The empty check matters:
  // every string starts with the empty one, so a query of letters would match each country with it
  // gone.
  return !digits.isEmpty() && dialDigits().startsWith(digits);
}

DialCountry DialCountry::fromJson(const JsonObject &object) {
  const json_read::Reader read(object);
  // Filled by position, so the order has to follow the struct's fields; all three are strings and
  // a swap would still compile.
  return {read.text(QLatin1StringView("iso2")), read.text(QLatin1StringView("name")),
          read.text(QLatin1StringView("dial_code"))};
}

QList<DialCountry> builtInDialCountries() {
  return {
      {QStringLiteral("HU"), QStringLiteral("Hungary"), QStringLiteral("+36")},
      {QStringLiteral("AT"), QStringLiteral("Austria"), QStringLiteral("+43")},
      {QStringLiteral("DE"), QStringLiteral("Germany"), QStringLiteral("+49")},
      {QStringLiteral("CH"), QStringLiteral("Switzerland"), QStringLiteral("+41")},
      {QStringLiteral("GB"), QStringLiteral("United Kingdom"), QStringLiteral("+44")},
      {QStringLiteral("US"), QStringLiteral("United States"), QStringLiteral("+1")},
      {QStringLiteral("XK"), QStringLiteral("Kosovo"), QStringLiteral("+383")},
  };
}

std::optional<QString> deviceRegionIso2(const QStringList &preferredLocales, const QString &currentCountryCode) {
  for (const QString &locale : preferredLocales) {
    const QString region = regionOf(locale);
    if (!region.isEmpty()) return region;
  }
  const QString current = currentCountryCode.trimmed().toUpper();
  if (isTwoLetterCode(current)) return current;
  return std::nullopt;
}

std::optional<QString> deviceRegionIso2() {
  // The system's own locale: the default locale follows the program's language, which says
  // nothing about where the computer is.
  const QLocale system = QLocale::system();
  return deviceRegionIso2(system.uiLanguages(), QLocale::territoryToCode(system.territory()));
}

std::optional<DialCountry> countryForIso2(const QList<DialCountry> &list, const QString &code) {
  const QString wanted = code.trimmed().toUpper();
  // Refused before the loop, so an empty code cannot match an entry whose iso2 is empty.
  if (!isTwoLetterCode(wanted)) return std::nullopt;
  for (const DialCountry &country : list)
    if (country.iso2.toUpper() == wanted) return country;
  return std::nullopt;
}

std::optional<DialCountry> detectCountryFromPhone(const QList<DialCountry> &list, const QString &text,
                                                  const std::optional<DialCountry> &selected) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QString digits = digitsOf(trimmed);
  if (digits.isEmpty()) return std::nullopt;
  // Two passes: the first finds the longest matching dial code, the second picks a country among
  // those of that length. With "+1" and "+1-684" in the list, "+1 684 555" matches at lengths 1
  // and 4, so 4 decides.
  qsizetype longest = 0;
  for (const DialCountry &country : list) {
    const QString dial = country.dialDigits();
    if (!dial.isEmpty() && digits.startsWith(dial)) longest = std::max(longest, dial.size());
  }
  if (longest == 0) return std::nullopt;
  std::optional<DialCountry> first;
  for (const DialCountry &country : list) {
    const QString dial = country.dialDigits();
    if (dial.size() != longest || !digits.startsWith(dial)) continue;
    // Compared by iso2 alone; the entry returned is the list's own, not the caller's.
    if (selected && country.iso2 == selected->iso2) return country;
    if (!first) first = country;
  }
  return first;
}

std::optional<QString> numberReplacingDialCode(const QList<DialCountry> &list, const QString &text) {
  // Starts at index 1 to pass over a leading plus. In "+36+4915123" it finds index 3, so `before`
  // is "+36" and the answer "+4915123".
  const qsizetype plus = text.indexOf(u'+', 1);
  if (plus < 0) return std::nullopt;
  const QString before = text.left(plus).trimmed();
  const bool dialCodeAlone = std::any_of(list.cbegin(), list.cend(), [&before](const DialCountry &country) {
    return before == country.dialCode || before == u'+' + country.dialDigits();
  });
  if (!dialCodeAlone) return std::nullopt;
  return text.mid(plus);
}

bool phoneHasCountryCode(const QString &text) {
  const QString trimmed = text.trimmed();
  if (digitsOf(trimmed).isEmpty()) return false;
  if (trimmed.startsWith(u'+')) return true;
  auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  return trimmed.size() >= 2 && digit(trimmed.at(0)) && digit(trimmed.at(1));
}
