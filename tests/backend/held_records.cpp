#include "backend/held_records.h"

#include "backend/standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <functional>

namespace held_records {
namespace {

// Enough for the lists that tell the client one record (a board, My posts, an answer to a change).
constexpr qsizetype kVersionsKept = 4;

bool isIdentifier(const QString &segment) {
  bool number = false;
  segment.toLongLong(&number);
  return number;
}

// The path's segments after "/api", and the index of its last identifier (-1 when none).
struct PathParts {
  QStringList segments;
  qsizetype id = -1;
};

PathParts partsOf(const QString &path) {
  PathParts parts;
  parts.segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (!parts.segments.isEmpty() && parts.segments.front() == QLatin1String("api")) parts.segments.removeFirst();
  for (qsizetype i = parts.segments.size() - 1; i > 0; --i)
    if (isIdentifier(parts.segments[i])) {
      parts.id = i;
      break;
    }
  return parts;
}

// The collection a path's answer lists or its change is about: the segment before its last
// identifier, else its last segment.
QString collectionOf(const PathParts &parts) {
  if (parts.id > 0) return parts.segments[parts.id - 1];
  return parts.segments.isEmpty() ? QString() : parts.segments.back();
}

// The collections a record nested under `key` belongs to: its own name and its plural ("company",
// "companies").
QStringList namesOf(const QString &key) {
  if (key.endsWith(QLatin1Char('y'))) return {key, key.chopped(1) + QStringLiteral("ies")};
  return {key, key + QLatin1Char('s')};
}

QString idText(const QJsonValue &id) {
  if (id.isDouble()) return QString::number(id.toInteger());
  return id.toString();
}

// A text sent without the ellipsis a shortened text may end with.
QString withoutEllipsis(QString text) {
  if (text.endsWith(QChar(0x2026)))
    text.chop(1);
  else if (text.endsWith(QLatin1String("...")))
    text.chop(3);
  return text;
}

bool isHeld(const QJsonValue &value) { return !value.isNull() && !value.isUndefined(); }

// A text with its line breaks and spaces in one form: every run of them one blank.
QString inOneForm(const QString &text) { return text.simplified(); }

void compareInto(QList<Member> &out, const QString &path, const QJsonValue &sent, const QJsonValue &held,
                 const QList<Edit> &edits) {
  if (!isHeld(held)) return;
  if (sent.isObject() && held.isObject()) {
    const QJsonObject sentObject = sent.toObject();
    const QJsonObject heldObject = held.toObject();
    for (auto it = sentObject.begin(); it != sentObject.end(); ++it)
      compareInto(out, path.isEmpty() ? it.key() : path + QLatin1Char('.') + it.key(), it.value(),
                  heldObject.value(it.key()), edits);
    return;
  }
  if (sent.isArray() && held.isArray() && sent.toArray().size() == held.toArray().size()) {
    const QJsonArray sentItems = sent.toArray();
    const QJsonArray heldItems = held.toArray();
    for (qsizetype i = 0; i < sentItems.size(); ++i)
      compareInto(out, path + QStringLiteral("[%1]").arg(i), sentItems[i], heldItems[i], edits);
    if (sentItems.isEmpty()) out.append({path, Verdict::Same});
    return;
  }
  Member member{path};
  if (sent.isString() && held.isString()) {
    const QString text = sent.toString();
    const QString stored = held.toString();
    // What it must be: as held, or with exactly the user's edit.
    QString wanted = stored;
    for (qsizetype i = 0; i < edits.size(); ++i)
      if (edits[i].held == stored) {
        wanted = edits[i].edited;
        member.edit = i;
        break;
      }
    member.sent = text.size();
    member.held = wanted.size();
    const QString beginning = withoutEllipsis(text);
    if (text == wanted) {
      member.verdict = Verdict::Same;
    } else if (member.edit >= 0 && text == stored) {
      member.verdict = Verdict::Changed;
      member.editLost = true;
    } else if (text.isEmpty()) {
      member.verdict = Verdict::Emptied;
    } else if (beginning.size() < wanted.size() && wanted.startsWith(beginning)) {
      member.verdict = Verdict::Cut;
    } else if (inOneForm(text) == inOneForm(wanted)) {
      member.verdict = Verdict::Rewritten;
    } else {
      member.verdict = Verdict::Changed;
    }
  } else if (sent.isDouble() && held.isDouble()) {
    member.verdict = sent.toDouble() == held.toDouble() ? Verdict::Same : Verdict::Changed;
  } else if (!isHeld(sent) || (sent.isArray() && sent.toArray().isEmpty()) ||
             (sent.isObject() && sent.toObject().isEmpty())) {
    member.verdict = Verdict::Emptied;
  } else {
    member.verdict = sent == held ? Verdict::Same : Verdict::Changed;
  }
  out.append(member);
}

// The records an answer lists: its "data" list, or its "data" object (or the answer itself)
// when that has an "id", or a page's list inside "data".
QList<QJsonObject> recordsIn(const QJsonDocument &answer) {
  QList<QJsonObject> records;
  const auto take = [&records](const QJsonArray &items) {
    for (const QJsonValue &item : items)
      if (item.isObject() && item.toObject().contains(QLatin1String("id"))) records.append(item.toObject());
  };
  if (answer.isArray()) {
    take(answer.array());
    return records;
  }
  const QJsonValue data = answer.object().value(QLatin1String("data"));
  if (data.isArray()) {
    take(data.toArray());
  } else if (data.isObject()) {
    const QJsonObject object = data.toObject();
    if (object.contains(QLatin1String("id")))
      records.append(object);
    else if (object.value(QLatin1String("data")).isArray())
      take(object.value(QLatin1String("data")).toArray());
  } else if (answer.object().contains(QLatin1String("id"))) {
    records.append(answer.object());
  }
  return records;
}

}  // namespace

QString verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Same:
      return QStringLiteral("as held");
    case Verdict::Cut:
      return QStringLiteral("cut");
    case Verdict::Emptied:
      return QStringLiteral("emptied");
    case Verdict::Rewritten:
      return QStringLiteral("rewritten");
    case Verdict::Changed:
      break;
  }
  return QStringLiteral("changed");
}

QList<Member> Comparison::differences() const {
  QList<Member> found;
  for (const Member &member : members)
    if (member.verdict != Verdict::Same) found.append(member);
  return found;
}

QList<Member> compare(const QJsonObject &sent, const QJsonObject &held, const QList<Edit> &edits) {
  QList<Member> members;
  compareInto(members, QString(), sent, held, edits);
  return members;
}

std::shared_ptr<Records> Records::install(StandinServer &server, std::function<void(const Comparison &)> told) {
  auto records = std::make_shared<Records>();
  records->told_ = std::move(told);
  // Before the answer: the record as the client held it when it sent the change.
  QObject::connect(&server, &StandinServer::requestReceived, &server,
                   [records](const StandinRequest &request) { records->changing(request); });
  server.addAnswerHook([records](const StandinRequest &request, StandinResponse &response) {
    if (response.status < 300 && response.contentType.startsWith("application/json"))
      records->took(request, response.body);
  });
  return records;
}

void Records::took(const StandinRequest &request, const QByteArray &answer) {
  const QJsonDocument document = QJsonDocument::fromJson(answer);
  if (document.isNull()) return;
  const PathParts parts = partsOf(request.path);
  const QString collection = collectionOf(parts);
  QHash<QString, QList<QJsonObject>> &known = records_[collection];
  const auto keep = [](QList<QJsonObject> &versions, const QJsonObject &record) {
    versions.removeAll(record);
    versions.append(record);
    if (versions.size() > kVersionsKept) versions.removeFirst();
  };
  for (const QJsonObject &record : recordsIn(document)) {
    keep(known[idText(record.value(QLatin1String("id")))], record);
    // A record nested under its own name, as its collection's.
    for (auto it = record.begin(); it != record.end(); ++it) {
      const QJsonObject nested = it.value().toObject();
      if (!it.value().isObject() || !nested.contains(QLatin1String("id"))) continue;
      const QString id = idText(nested.value(QLatin1String("id")));
      for (const QString &collection : namesOf(it.key())) keep(records_[collection][id], nested);
    }
  }
  const QJsonValue data = document.object().value(QLatin1String("data"));
  if (document.isObject()) singles_.insert(request.path, data.isObject() ? data.toObject() : document.object());
}

QList<QJsonObject> Records::versionsOf(const StandinRequest &request) const {
  const PathParts parts = partsOf(request.path);
  if (parts.id > 0) {
    const QList<QJsonObject> versions = records_.value(collectionOf(parts)).value(parts.segments[parts.id]);
    if (!versions.isEmpty()) return versions;
  } else if (const auto kind = records_.constFind(collectionOf(parts)); kind != records_.cend() && !kind->isEmpty()) {
    // A record of its kind the client was told ("PUT /api/company"): the one it matches best.
    QList<QJsonObject> versions;
    for (const QList<QJsonObject> &record : *kind) versions += record;
    return versions;
  }
  if (const auto single = singles_.constFind(request.path); single != singles_.cend()) return {*single};
  return {};
}

void Records::changing(const StandinRequest &request) {
  if (request.method == "GET" || request.method == "DELETE") return;
  const QJsonDocument body = QJsonDocument::fromJson(request.body);
  if (!body.isObject()) return;
  Comparison comparison{QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path, {}};
  // The version the form was filled from: the one that the fewest members differ from, of those
  // the one holding the most of the members sent (a record told in part elsewhere, a company
  // inside a load, is not the one a form of the whole was filled from), the latest of those.
  qsizetype fewest = -1;
  for (const QJsonObject &version : versionsOf(request)) {
    QList<Member> members = compare(body.object(), version, edits_);
    const qsizetype differing = std::count_if(members.cbegin(), members.cend(),
                                              [](const Member &member) { return member.verdict != Verdict::Same; });
    comparison.alternatives.append(members);
    if (fewest < 0 || differing < fewest || (differing == fewest && members.size() >= comparison.members.size())) {
      fewest = differing;
      comparison.members = std::move(members);
    }
  }
  if (comparison.members.isEmpty()) return;
  if (told_) told_(comparison);
  comparisons_.append(std::move(comparison));
}

std::optional<QString> Records::memberTelling(const QString &text) const {
  // The key a text stands under, an array's items under the array's key.
  const std::function<std::optional<QString>(const QString &, const QJsonValue &)> find =
      [&](const QString &key, const QJsonValue &value) -> std::optional<QString> {
    if (value.isString() && value.toString() == text) return key;
    if (value.isObject()) {
      const QJsonObject object = value.toObject();
      for (auto it = object.begin(); it != object.end(); ++it)
        if (std::optional<QString> found = find(it.key(), it.value())) return found;
    }
    if (value.isArray())
      for (const QJsonValue &item : value.toArray())
        if (std::optional<QString> found = find(key, item)) return found;
    return std::nullopt;
  };
  for (const auto &collection : records_)
    for (const QList<QJsonObject> &versions : collection)
      for (const QJsonObject &version : versions)
        if (std::optional<QString> found = find({}, version)) return found;
  for (const QJsonObject &single : singles_)
    if (std::optional<QString> found = find({}, single)) return found;
  return std::nullopt;
}

}  // namespace held_records
