#include "shared/date_skeleton.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <QHash>
#include <QLocale>
#include <memory>

namespace {

icu::Locale icuLocale(const QString &languageCode) {
  // Serbian texts are written in Latin script; plain "sr" would give Cyrillic month names.
  const QString tag = languageCode == QLatin1String("sr") ? QStringLiteral("sr-Latn") : languageCode;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag.toStdString(), status);
  return U_SUCCESS(status) ? locale : icu::Locale::getEnglish();
}

// One formatter per language and skeleton: building the pattern generator takes milliseconds,
// and the chat list asks for a time per row. Used on the UI thread only.
icu::SimpleDateFormat *formatterFor(const QString &languageCode, const char *skeleton) {
  static QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> cache;
  const QString key = languageCode + QLatin1Char('/') + QLatin1String(skeleton);
  if (const auto found = cache.constFind(key); found != cache.cend()) return found->get();
  const icu::Locale locale = icuLocale(languageCode);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return nullptr;
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return nullptr;
  auto format = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return nullptr;
  // Callers hand over wall-clock values encoded as UTC, so the zone never shifts them.
  format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
  cache.insert(key, format);
  return format.get();
}

}  // namespace

QString formatSkeleton(const QString &languageCode, const char *skeleton, const QDateTime &local) {
  icu::SimpleDateFormat *format = formatterFor(languageCode, skeleton);
  if (!format) return QLocale(languageCode).toString(local, QLocale::ShortFormat);
  const UDate wallClock = UDate(QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch());
  icu::UnicodeString out;
  format->format(wallClock, out);
  return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}
