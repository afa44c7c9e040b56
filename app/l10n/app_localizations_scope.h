// AppLocalizationsScope: gives one language table to the object it is attached to and to every
// object below it, where AppLocalizations::of finds it. The root view attaches one and follows
// the language preference with setLocale.
#pragma once

#include "l10n/app_localizations.h"

#include <QLocale>
#include <QObject>
#include <memory>

class AppLocalizationsScope : public QObject {
  Q_OBJECT

 public:
  // Attaches to `owner` (its parent) with the table of `locale`.
  explicit AppLocalizationsScope(QObject *owner, const QLocale &locale = QLocale(QLocale::English));

  const AppLocalizations &localizations() const { return *table_; }
  // The table AppLocalizations::of finds for `place`, or null where there is none (an object
  // not yet placed in a window).
  static const AppLocalizations *nearest(const QObject *place);
  // The same, or the English table where there is none yet: painted views measure their texts
  // before they are placed, and English is the reference language.
  static const AppLocalizations &nearestOrEnglish(const QObject *place);
  // The English table, for texts asked for outside any window.
  static const AppLocalizations &english();

  // Loads the table of the locale's language when it differs from the current one, then emits
  // changed(). A language without a table gets the English one: English is the reference
  // language and the default of the language preference.
  void setLocale(const QLocale &locale);

 Q_SIGNALS:
  void changed();

 private:
  static std::unique_ptr<const AppLocalizations> load(const QLocale &locale);

  std::unique_ptr<const AppLocalizations> table_;
};
