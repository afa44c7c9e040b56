/*
 * Finds the language table that applies to an object and swaps it when the locale changes. A
 * lookup climbs the parents and takes the first scope attached directly to one of them, then
 * searches everything below the topmost object. The scope owns its table, and changed() tells
 * listeners to read their texts again.
 */
#include "l10n/app_localizations_scope.h"

#include "l10n/app_localizations_delegate.h"

#include <QDebug>
#include <stdexcept>

const AppLocalizations &AppLocalizations::of(const QObject *place) {
  if (const AppLocalizations *table = AppLocalizationsScope::nearest(place)) return *table;
  throw std::logic_error("AppLocalizations::of: no AppLocalizationsScope above this object");
}

const AppLocalizations &AppLocalizationsScope::nearestOrEnglish(const QObject *place) {
  const AppLocalizations *table = nearest(place);
  return table ? *table : english();
}

const AppLocalizations &AppLocalizationsScope::english() {
  // Built at the first call and kept for the rest of the run, so the reference stays valid.
  static const std::unique_ptr<AppLocalizations> table = lookupAppLocalizations(QLocale(QLocale::English));
  return *table;
}

const AppLocalizations *AppLocalizationsScope::nearest(const QObject *place) {
  const QObject *root = nullptr;
  for (const QObject *object = place; object; object = object->parent()) {
    if (auto *scope = object->findChild<AppLocalizationsScope *>(QString(), Qt::FindDirectChildrenOnly))
      return &scope->localizations();
    root = object;
  }
  // A layer laid over the whole window (an overlay, a sheet) is the window's child, beside the
  // view that holds the scope rather than below it; it speaks the language of that window.
  if (root)
    if (auto *scope = root->findChild<AppLocalizationsScope *>()) return &scope->localizations();
  return nullptr;
}

AppLocalizationsScope::AppLocalizationsScope(QObject *owner, const QLocale &locale)
    : QObject(owner), table_(load(locale)) {}

void AppLocalizationsScope::setLocale(const QLocale &locale) {
  auto table = load(locale);
  // An equal table is dropped and the old one stays, so references to it remain good. A real
  // change frees the old table before changed() is emitted: listeners must fetch the table anew.
  if (*table == *table_) return;
  table_ = std::move(table);
  Q_EMIT changed();
}

std::unique_ptr<const AppLocalizations> AppLocalizationsScope::load(const QLocale &locale) {
  const AppLocalizationsDelegate delegate;
  if (delegate.isSupported(locale)) return delegate.load(locale);
  qDebug().noquote() << QStringLiteral(
                            "Unable to load the texts of \"%1\": no table for this language, showing English")
                            .arg(locale.bcp47Name());
  return delegate.load(QLocale(QLocale::English));
}
