// A country of the phone fields' picker: its code, name and dial code, the built-in list used
// until the server's arrives, and the rules that tie a typed number to a country.
#pragma once

#include "core/net/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct DialCountry {
  QString iso2;  // as the server gives it
  QString name;
  QString dialCode;  // "+36"

  // The dial code's decimal digits only: "+1-684" gives "1684".
  QString dialDigits() const;
  // The two regional indicator symbols of the upper-cased iso2, or empty text when that is
  // not two letters A to Z.
  QString flagEmoji() const;
  // Whether the picker's search text finds this country (empty text finds every one).
  bool matches(const QString &query) const;

  bool operator==(const DialCountry &) const = default;

  static DialCountry fromJson(const JsonObject &object);
};

// The seven countries served before the server's list arrives and when it fails.
QList<DialCountry> builtInDialCountries();

// The region of the computer: the first preferred locale that names a two-letter region, else
// the current locale's country code; none when neither does. `preferredLocales` are BCP 47
// names ("de-DE", "sr-Latn-RS").
std::optional<QString> deviceRegionIso2(const QStringList &preferredLocales, const QString &currentCountryCode);
// The same, asked of the system.
std::optional<QString> deviceRegionIso2();

// The first country whose upper-cased iso2 equals the trimmed, upper-cased code, when that is
// two letters A to Z.
std::optional<DialCountry> countryForIso2(const QList<DialCountry> &list, const QString &code);

// The country whose dial code begins the typed number: the longest dial code wins; of countries
// sharing it, the selected one stays, else the first in list order.
std::optional<DialCountry> detectCountryFromPhone(const QList<DialCountry> &list, const QString &text,
                                                  const std::optional<DialCountry> &selected);

// Whether the typed text carries a country code: it starts with "+" or with two digits.
bool phoneHasCountryCode(const QString &text);

// A whole number typed or pasted after a dial code standing alone (the one the field starts
// with, "+383"), beginning with "+" itself: "+383+38344123457". The number takes the dial code's
// place; answers the text as it then reads ("+38344123457"), or none when no dial code of `list`
// stands alone before a "+".
std::optional<QString> numberReplacingDialCode(const QList<DialCountry> &list, const QString &text);
