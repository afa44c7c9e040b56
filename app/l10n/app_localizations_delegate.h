// Choosing a language table by the locale's language code, and the delegate through which the
// root's localisation scope loads tables.
#pragma once

#include "core/errors.h"
#include "l10n/app_localizations.h"

#include <QLocale>
#include <memory>

// Asking for the table of a language that has none.
class UnsupportedLocaleError : public AppError {
 public:
  explicit UnsupportedLocaleError(const QLocale &locale);
  const QLocale &locale() const { return locale_; }

 private:
  QLocale locale_;
};

// The locale's language code alone ("de" for German in Switzerland, "sr" for Serbian in any script).
QString appLanguageCode(const QLocale &locale);

// The locale that formats numbers and dates for a language of the program: Serbian in Latin
// script, like its texts (a plain "sr" is Cyrillic); any other language as it is.
QLocale appFormattingLocale(const QLocale &locale);

// A new table for the locale's language; country, script and variant do not matter.
// Throws UnsupportedLocaleError when the language is not one of "de", "en", "fr", "sq", "sr".
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale);

// What a localisation scope asks before it loads a table: whether the locale has one, the table
// itself (built at once: no file is read and nothing is awaited), and whether a new delegate
// object means reloading (never: the tables do not change while the program runs).
class AppLocalizationsDelegate {
 public:
  bool isSupported(const QLocale &locale) const;
  std::unique_ptr<AppLocalizations> load(const QLocale &locale) const;
  bool shouldReload(const AppLocalizationsDelegate &previous) const { return false; }
};
