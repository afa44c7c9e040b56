/*
 * Decides string by string, from the member's name and the look of its value, which texts of a
 * JSON value are made long. install hooks withLongStrings into the server's answers and the
 * realtime events; it walks the value and asks isPeoplesText, and with the wider reach
 * isValueOfASet as well. The budgets and the set of keys already used belong to one call, so each
 * value starts counting anew.
 */
#include "backend/sample_long_strings.h"

#include "backend/realtime_server.h"
#include "backend/sample_long_texts.h"
#include "backend/standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace sample_long_strings {
namespace {

// Members that hold data the client reads or compares, whatever their value looks like.
bool isDataKey(const QString &key) {
  // Matched whole and case-sensitively. A name such as "name" or "notes" is missing here and left
  // to hasShapeOfWords to judge by its value.
  static const QSet<QString> exact{
      QStringLiteral("id"),       QStringLiteral("uuid"),     QStringLiteral("token"),     QStringLiteral("secret"),
      QStringLiteral("password"), QStringLiteral("key"),      QStringLiteral("hash"),      QStringLiteral("signature"),
      QStringLiteral("status"),   QStringLiteral("state"),    QStringLiteral("type"),      QStringLiteral("kind"),
      QStringLiteral("role"),     QStringLiteral("currency"), QStringLiteral("code"),      QStringLiteral("date"),
      QStringLiteral("time"),     QStringLiteral("url"),      QStringLiteral("uri"),       QStringLiteral("link"),
      QStringLiteral("path"),     QStringLiteral("email"),    QStringLiteral("phone"),     QStringLiteral("mime"),
      QStringLiteral("locale"),   QStringLiteral("language"), QStringLiteral("timezone"),  QStringLiteral("channel"),
      QStringLiteral("event"),    QStringLiteral("auth"),     QStringLiteral("payload"),   QStringLiteral("category"),
      QStringLiteral("priority"), QStringLiteral("format"),   QStringLiteral("platform"),  QStringLiteral("icon"),
      QStringLiteral("color"),    QStringLiteral("colour"),   QStringLiteral("reference"), QStringLiteral("sort")};
  if (exact.contains(key)) return true;
  // The underscore belongs to the ending: "created_at" and "reference_number" are data, while a
  // name that merely ends in the letters "at" is not.
  static const char *const kEndings[] = {"_id",    "_ids",   "_token",  "_secret", "_key",  "_hash",   "_status",
                                         "_state", "_type",  "_kind",   "_role",   "_code", "_at",     "_date",
                                         "_time",  "_url",   "_uri",    "_link",   "_path", "_email",  "_phone",
                                         "_mime",  "_color", "_colour", "_locale", "_icon", "_number", "_currency"};
  for (const char *ending : kEndings)
    if (key.endsWith(QLatin1String(ending))) return true;
  return false;
}

// The members naming a value of a set: what the client compares against the values it knows and
// shows by a label of its own, or else as it came.
bool isValueOfASet(const QString &key) {
  // The account's type and administrator role say what the session may reach (the console, the
  // super administrator's actions): they stay, as a token does.
  if (key == QLatin1String("user_type") || key == QLatin1String("admin_role")) return false;
  // Overlaps with isDataKey on purpose of use: "status" or "currency" is data when only people's
  // texts are wanted, yet lengthened with AlsoValuesOfSets. "unit" and "level" stand only here.
  static const QSet<QString> exact{QStringLiteral("status"),   QStringLiteral("state"),    QStringLiteral("type"),
                                   QStringLiteral("kind"),     QStringLiteral("role"),     QStringLiteral("currency"),
                                   QStringLiteral("category"), QStringLiteral("priority"), QStringLiteral("format"),
                                   QStringLiteral("platform"), QStringLiteral("sort"),     QStringLiteral("unit"),
                                   QStringLiteral("level"),    QStringLiteral("severity"), QStringLiteral("action")};
  if (exact.contains(key)) return true;
  static const char *const kEndings[] = {"_status",   "_state",    "_type",     "_kind", "_role",
                                         "_currency", "_category", "_priority", "_unit", "_level"};
  for (const char *ending : kEndings)
    if (key.endsWith(QLatin1String(ending))) return true;
  return false;
}

bool isFileNameKey(const QString &key) {
  return key == QLatin1String("file_name") || key == QLatin1String("filename") ||
         key == QLatin1String("original_name") || key == QLatin1String("attachment_name") ||
         key == QLatin1String("document_name");
}

// The shape of words: a blank between letters, a letter beyond ASCII, or one capitalised word
// ("Tirana", "Hohenzollern-Sigmaringen"); never an address, a path, an e-mail or a date.
bool hasShapeOfWords(const QString &value) {
  // Needed because a date-time such as "2026-11-20T07:00:00Z" contains letters; the letter test
  // alone stops only plain dates.
  static const QRegularExpression kDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
  static const QRegularExpression kAddress(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
  static const QRegularExpression kWord(QStringLiteral("^[A-Z][a-z]+(-[A-Z]?[a-z]+)*$"));
  bool letter = false, blank = false, beyondAscii = false;
  for (const QChar c : value) {
    if (c.isLetter()) {
      letter = true;
      if (c.unicode() > 0x7f) beyondAscii = true;
    } else if (c.isSpace()) {
      blank = true;
    }
  }
  // A text without a letter is a number, a plain date or punctuation. These refusals hold even
  // when the text contains blanks, unlike the address test that follows.
  if (!letter || value.startsWith(QLatin1Char('/')) || kDate.match(value).hasMatch()) return false;
  // "https://...", "data:...", "pusher:ping" without a blank are addresses and names of things.
  if (!blank &&
      (kAddress.match(value).hasMatch() || value.contains(QLatin1Char('@')) || value.contains(QLatin1Char('/'))))
    return false;
  // "Box truck" passes by its blank, "Pejë" by its last letter and "Wien" as a capitalised word;
  // "pending" and "KT-2026-0611" pass none of the three and stay as they are.
  return blank || beyondAscii || kWord.match(value).hasMatch();
}

}  // namespace

bool namesValueOfASet(const QString &key) { return isValueOfASet(key); }

bool isPeoplesText(const QString &key, const QString &value) {
  // The name is asked before the value, so "Tirana" under "code" stays although it looks like a
  // word.
  return !value.isEmpty() && !isDataKey(key) && hasShapeOfWords(value);
}

QJsonValue withLongStrings(const QJsonValue &value, qsizetype size, int budget, Reach reach,
                           sample_long_texts::Shape shape) {
  // One text per key: a list of hundreds keeps one lengthened name, not hundreds.
  QSet<QString> lengthenedKeys;
  // A budget of its own keeps values of sets from using up the share of people's texts; at 0 the
  // branch for them below is never taken.
  int valuesBudget = reach == Reach::AlsoValuesOfSets ? budget : 0;
  const auto lengthen = [size, shape](const QString &key, const QString &text) {
    if (shape == sample_long_texts::Shape::Log) return sample_long_texts::lengthened(text, size);
    return sample_long_texts::shaped(text, key, size, shape);
  };
  return sample_long_texts::withStringsChanged(value,
                                               [&](const QString &key, const QString &text) -> std::optional<QString> {
                                                 // nullopt leaves the string as it is. An empty text
                                                 // does not mark its key as used, so a later row with
                                                 // the same key can still be lengthened.
                                                 if (text.isEmpty() || lengthenedKeys.contains(key))
                                                   return std::nullopt;
                                                 // Has to come before the isPeoplesText test, which
                                                 // refuses names such as "status" as data.
                                                 if (valuesBudget > 0 && isValueOfASet(key)) {
                                                   --valuesBudget;
                                                   lengthenedKeys.insert(key);
                                                   return lengthen(key, text);
                                                 }
                                                 if (budget <= 0 || !isPeoplesText(key, text)) return std::nullopt;
                                                 // Spent only on a text that is really changed, so
                                                 // strings passed over cost nothing.
                                                 --budget;
                                                 lengthenedKeys.insert(key);
                                                 if (!isFileNameKey(key)) return lengthen(key, text);
                                                 // A file name keeps its extension last.
                                                 const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
                                                 // Covers a name without a dot and one with its only
                                                 // dot in front. Otherwise "Cargo list.pdf" has
                                                 // "Cargo list" lengthened and ".pdf" set behind it,
                                                 // so the extension comes on top of the lengthened
                                                 // part.
                                                 if (dot <= 0) return lengthen(key, text);
                                                 return lengthen(key, text.left(dot)) + text.mid(dot);
                                               });
}

void install(StandinServer &server, RealtimeStandin *realtime, qsizetype size, Reach reach,
             sample_long_texts::Shape shape) {
  // Size, reach and shape are captured by value, as the function runs for later answers, long
  // after install has returned.
  sample_long_texts::rewriteEveryAnswer(server, realtime, [size, reach, shape](const QJsonValue &value) {
    return withLongStrings(value, size, 16, reach, shape);
  });
}

}  // namespace sample_long_strings
