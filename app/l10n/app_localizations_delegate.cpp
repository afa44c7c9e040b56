/*
 * Turns a locale into a language table by its language code alone. The delegate's load goes
 * through lookupAppLocalizations, which throws when no table can be made, so callers ask
 * isSupported first.
 */
#include "l10n/app_localizations_delegate.h"

#include "l10n/app_localizations_tables.h"

UnsupportedLocaleError::UnsupportedLocaleError(const QLocale &locale)
    : AppError(QStringLiteral("The localisation delegate failed to load the unsupported locale \"%1\".")
                   .arg(locale.bcp47Name())),
      locale_(locale) {}

QString appLanguageCode(const QLocale &locale) { return QLocale::languageToCode(locale.language()); }

QLocale appFormattingLocale(const QLocale &locale) {
  if (locale.language() == QLocale::Serbian) return QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
  return locale;
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale) {
  if (auto table = createAppLocalizations(appLanguageCode(locale))) return table;
  throw UnsupportedLocaleError(locale);
}

bool AppLocalizationsDelegate::isSupported(const QLocale &locale) const {
  // The list of codes and createAppLocalizations have to name the same languages; a code found
  // only in the list would pass here and still make load throw.
  return appLocalizationsLanguageCodes().contains(appLanguageCode(locale));
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QLocale &locale) const {
  return lookupAppLocalizations(locale);
}
