/*
 * Walks the JSON of an answer or event, finds strings by the key they stand under and swaps chosen
 * ones for longer texts. install hangs the work on the server through rewriteEveryAnswer; each
 * answer then runs through withLongTexts, which gives changeStrings a callback that picks texts by
 * key and has shaped build the replacement. The generic half, withStringsChanged and
 * rewriteEveryAnswer, knows nothing of keys or sizes. The texts are built from counters and
 * constants alone, so the same input gives the same output on each run.
 */
#include "backend/sample_long_texts.h"

#include "backend/realtime_server.h"
#include "backend/standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace sample_long_texts {
namespace {

// Texts that people write at length; names, titles and file names keep their size.
const QSet<QString> &longKeys() {
  // Keys match whole and case-sensitively, at whatever depth they stand in the JSON. The set is
  // built on the first call and shared afterwards.
  static const QSet<QString> keys{QStringLiteral("body"),          QStringLiteral("message"),
                                  QStringLiteral("description"),   QStringLiteral("notes"),
                                  QStringLiteral("note"),          QStringLiteral("review_note"),
                                  QStringLiteral("reason"),        QStringLiteral("rejection_reason"),
                                  QStringLiteral("details"),       QStringLiteral("about"),
                                  QStringLiteral("comment"),       QStringLiteral("caption"),
                                  QStringLiteral("free_note_body")};
  return keys;
}

// Recurses depth first and builds a changed copy. QJsonObject iterates its members sorted by key,
// so the order in which `change` meets the strings is alphabetical within an object, not the order
// of the JSON text; a callback that counts, such as the budget in withLongTexts, depends on this.
QJsonValue changeStrings(const QString &key, const QJsonValue &value, const StringChange &change) {
  if (value.isArray()) {
    QJsonArray out;
    // Items inherit the array's key, so both strings of "notes": ["a", "b"] reach `change` as
    // "notes". Objects in the array replace it with their own keys one level down.
    for (const QJsonValue &item : value.toArray()) out.append(changeStrings(key, item, change));
    return out;
  }
  if (value.isObject()) {
    QJsonObject out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it) it.value() = changeStrings(it.key(), it.value(), change);
    return out;
  }
  if (!value.isString()) return value;
  const std::optional<QString> changed = change(key, value.toString());
  // An empty optional keeps the text, while an optional holding an empty string replaces it.
  return changed ? QJsonValue(*changed) : value;
}

// Adds whole lines until `out` holds at least `until` characters, so it can overshoot by part of a
// line and adds nothing when the length is already reached. `line` belongs to the caller, so a
// second call carries on the clock and the cycle of events.
void appendLogLines(QString &out, qsizetype until, int &line) {
  static const char *const kEvents[] = {
      "INFO  route Prishtinë → München checked, 24 t curtainsider, loading tomorrow 07:30",
      "WARN  border Batrovci queue 140 min, ETA moved; driver notified by phone",
      "DEBUG upload /api/support/tickets attachment=cmr-2026-0042.pdf size=184220 status=retry",
      "ERROR invoice 2026-0042 total 1 850,00 EUR does not match order 1 805,00 EUR (VAT?)",
  };
  while (out.size() < until) {
    out += QStringLiteral("2026-03-05 14:%1:%2.%3 [worker-%4] ")
               .arg((line / 60) % 60, 2, 10, QLatin1Char('0'))
               .arg(line % 60, 2, 10, QLatin1Char('0'))
               .arg(line * 37 % 1000, 3, 10, QLatin1Char('0'))
               .arg(line % 7);
    out += QString::fromUtf8(kEvents[line % 4]);
    out += QLatin1Char('\n');
    ++line;
  }
}

}  // namespace

// The result may exceed `size`, because lines and blobs are added whole and the closing line comes
// after the last check. When `size` is barely above the text's length, the heading alone passes
// it; the signed differences below then turn negative and the loops add nothing, but heading,
// prefix and ending still appear.
QString lengthened(const QString &text, qsizetype size) {
  QString out = text;
  if (out.size() >= size) return out;
  out.reserve(size + 200);
  out += QStringLiteral("\n\nLog attached:\n");
  int line = 0;
  // A third of log lines, a third of one line without a blank, the rest log lines again.
  appendLogLines(out, out.size() + (size - out.size()) / 3, line);
  out += QStringLiteral("data:application/pdf;base64,");
  static const QString kBlob = QStringLiteral("JVBERi0xLjcKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFI+PgpzdHJlYW0K");
  // Half of what remains after the first third is the second third. With 9000 characters to fill,
  // about 3000 are log lines, and half of the remaining 6000 goes to the blob.
  const qsizetype blobEnd = out.size() + (size - out.size()) / 2;
  while (out.size() < blobEnd) out += kBlob;
  out += QLatin1Char('\n');
  appendLogLines(out, size, line);
  out += QStringLiteral("End of log.");
  return out;
}

QJsonValue withStringsChanged(const QJsonValue &value, const StringChange &change) {
  return changeStrings({}, value, change);
}

// Reads the filter in place before setting the new one and calls it first, so switches installed
// in turn stack up in that order. The lambdas hold copies of both functions because they run long
// after this call returns.
void rewriteEveryAnswer(StandinServer &server, RealtimeStandin *realtime,
                        std::function<QJsonValue(const QJsonValue &)> rewrite) {
  StandinServer::AnswerFilter before = server.answerFilter();
  server.setAnswerFilter([before, rewrite](const QJsonDocument &answer) {
    const QJsonDocument earlier = before ? before(answer) : answer;
    // A document holds an array or an object at its top, and the result is turned back by its own
    // kind. `rewrite` therefore has to return one of the two: anything else becomes an empty
    // object.
    const QJsonValue changed = rewrite(earlier.isArray() ? QJsonValue(earlier.array()) : QJsonValue(earlier.object()));
    return changed.isArray() ? QJsonDocument(changed.toArray()) : QJsonDocument(changed.toObject());
  });
  if (!realtime) return;
  RealtimeStandin::DataFilter earlier = realtime->dataFilter();
  realtime->setDataFilter(
      [earlier, rewrite](const QJsonObject &data) { return rewrite(earlier ? earlier(data) : data).toObject(); });
}

QString shaped(const QString &text, const QString &key, qsizetype size, Shape shape) {
  // Log goes its own way because its length is approximate; the shapes below are cut to the exact
  // size.
  if (shape == Shape::Log) return lengthened(text, size);
  // A text already that long (one the client sent back) stays as it is.
  if (text.size() >= size) return text;
  QString out;
  out.reserve(size + 200);
  switch (shape) {
    case Shape::Log:
    case Shape::Lines: {
      out = text + QStringLiteral("\n[") + key + QStringLiteral("]\n");
      int line = 0;
      appendLogLines(out, size, line);
      break;
    }
    case Shape::Unbroken: {
      // The text itself joined up, then the member's name and an encoded file.
      for (const QChar c : text) out += c.isSpace() ? QChar(u'_') : c;
      // "Call me" under "note" begins as "Call_me_note_", followed by the blob until the size is
      // reached.
      out += QLatin1Char('_') + key + QLatin1Char('_');
      static const QString kBlob = QStringLiteral("JVBERi0xLjcKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFI+PgpzdHJlYW0K");
      while (out.size() < size) out += kBlob;
      break;
    }
    case Shape::BreaksAndSpaces: {
      out = text + QStringLiteral(" [") + key + QStringLiteral("]\r\n");
      static const QString kPart = QStringLiteral(
          "Ramp\u00a04, gate\u202fB\r\nCall the dispatcher first\rDock 7\n\tNo pallets\u2029Ask for\u00a0Besa\u2028"
          "Weekdays only ");
      while (out.size() < size) out += kPart;
      break;
    }
  }
  // Each branch has filled `out` to at least `size`, so this cut gives the exact length. As `text`
  // is shorter than `size`, `size` is at least 1 and the last position lies behind the text, so
  // the letter set there overwrites only filler.
  out.truncate(size);
  // Whatever the cut left at the end, the text ends in a letter: a blank there is one a form may
  // trim, a "\r" half of a break.
  out[size - 1] = QLatin1Char('x');
  return out;
}

// Names are compared case-sensitively; an unknown one gives no shape and leaves the choice to the
// caller.
std::optional<Shape> shapeNamed(const QString &name) {
  if (name == QLatin1String("log")) return Shape::Log;
  if (name == QLatin1String("lines")) return Shape::Lines;
  if (name == QLatin1String("unbroken")) return Shape::Unbroken;
  if (name == QLatin1String("spaces")) return Shape::BreaksAndSpaces;
  return std::nullopt;
}

// `budget` is a copy, so each call starts with the full amount. The callback may hold it by
// reference because the walk ends before this function returns.
QJsonValue withLongTexts(const QJsonValue &value, qsizetype size, int budget, Shape shape) {
  return withStringsChanged(value,
                            [size, &budget, shape](const QString &key, const QString &text) -> std::optional<QString> {
                              if (budget <= 0 || text.isEmpty() || !longKeys().contains(key)) return std::nullopt;
                              // Spent for each text that qualifies, even one that shaped returns
                              // unchanged for being long enough. Empty texts and other keys cost
                              // nothing: of twelve filled "body" members with a budget of 8, the
                              // last four stay as they were.
                              --budget;
                              return shaped(text, key, size, shape);
                            });
}

// The budget of 8 applies to each answer and each event separately.
void install(StandinServer &server, RealtimeStandin *realtime, qsizetype size, Shape shape) {
  rewriteEveryAnswer(server, realtime,
                     [size, shape](const QJsonValue &value) { return withLongTexts(value, size, 8, shape); });
}

}  // namespace sample_long_texts
