// Dates and times in a language's own order through ICU's pattern skeletons, which Qt lacks.
#pragma once

#include <QDateTime>
#include <QString>

// A date-time pattern skeleton ("Hm", "EEEE", "yMd", "yMMMd", "MMMEd", "yMMMEd", "jm") formatted
// for the language ("de", "en", "fr", "sq", "sr"; Serbian in Latin script) on the wall-clock
// value of `local`.
QString formatSkeleton(const QString &languageCode, const char *skeleton, const QDateTime &local);
