// What the client was told about each record, and what its changes send back. A form that edits
// a stored record must send each member the user did not change exactly as the server holds it:
// a long note cut to a field's bound, a name emptied or a date written anew is data lost. So the
// stand-in keeps every record as its answers last gave it to the client (after every switch that
// rewrites answers, so as the client received it), and compares each change request with the
// record it changes, member by member.
//
// The record a change is about: the one of the path's last identifier, in the collection named
// before it ("PUT /api/loads/611", "POST /api/admin/companies/12/verify"), as the answers to
// requests naming that collection listed it (their "data" member, a list or one object with an
// "id"); without an identifier, any record of the collection the path names ("PUT /api/company"),
// else the last answer of the same path ("PUT /api/admin/platform-settings"). A record nested in
// another under its own name ("company" in GET /api/me) counts as its collection's ("company",
// "companies") too. Two lists may tell the client one record differently (the board and My posts,
// each with its own rows lengthened by a switch): the last few versions are kept, and a change is
// compared with the one it matches best, the version its form was filled from.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class StandinServer;
struct StandinRequest;

namespace held_records {

// How a member went back against what the server holds (with exactly the edit the user made to
// it, when one is expected).
enum class Verdict {
  Same,
  // A beginning of the held text, with or without an ellipsis.
  Cut,
  // Nothing where the server holds something.
  Emptied,
  // The same text but for its line breaks and spaces, written in other forms ("\r\n" as "\n",
  // a no-break space as a blank, a line separator as "\n").
  Rewritten,
  Changed,
};
QString verdictName(Verdict verdict);

struct Member {
  // "notes", "public_content.brand.product_name", "limits.members".
  QString path;
  Verdict verdict = Verdict::Same;
  // The lengths of a text sent and held, or -1 for another value.
  qsizetype sent = -1;
  qsizetype held = -1;
  // The edit (an index into the edits expected) it was to go back with, or -1; and whether it
  // went back without it, as held.
  qsizetype edit = -1;
  bool editLost = false;
};

// An edit the user made to a text: where the client was told `held`, it must send `edited`.
struct Edit {
  QString held;
  QString edited;
};

// One change request compared with its record.
struct Comparison {
  // "PUT /api/loads/611"
  QString request;
  // Every member the request sent that the record holds, in the order of the request, as
  // compared with the version it matches best.
  QList<Member> members;
  // The same against each version of the record kept, the latest last: a change the user made may
  // make another version match best.
  QList<QList<Member>> alternatives;
  // The members whose verdict is not Same.
  QList<Member> differences() const;
};

// Compares `sent` with `held`: each member of `sent` that `held` holds (not absent, not null),
// objects member by member and lists item by item; a text held as one of `edits` holds is
// compared with its edit.
QList<Member> compare(const QJsonObject &sent, const QJsonObject &held, const QList<Edit> &edits = {});

class Records {
 public:
  // Listens to `server`'s answers and requests from now on; a rewrite of the answers installed
  // later (a long-strings switch) must be installed before, as what counts is what the client
  // received. `told`, when given, hears of each comparison as it is made (the request log).
  static std::shared_ptr<Records> install(StandinServer &server,
                                          std::function<void(const Comparison &)> told = nullptr);

  // The comparisons made so far, in the order of the requests.
  QList<Comparison> comparisons() const { return comparisons_; }
  void clearComparisons() { comparisons_.clear(); }

  // The edits the user made before the next change request: each member the client was told as
  // an edit's held text must go back as its edited text. Cleared with clearEdits.
  void expectEdits(const QList<Edit> &edits) { edits_ = edits; }
  void clearEdits() { edits_.clear(); }
  // The member under which the client was told `text` as a text of a record, if it was.
  std::optional<QString> memberTelling(const QString &text) const;

  // The versions of the record `request` changes, as the client was told them, the latest last;
  // none when the record is not known.
  QList<QJsonObject> versionsOf(const StandinRequest &request) const;

 private:
  void took(const StandinRequest &request, const QByteArray &answer);
  void changing(const StandinRequest &request);

  // Per collection ("loads", "plans"), per id, the record's last versions as told.
  QHash<QString, QHash<QString, QList<QJsonObject>>> records_;
  // Per path, the last answer's record (its "data" object, else the whole answer).
  QHash<QString, QJsonObject> singles_;
  QList<Comparison> comparisons_;
  QList<Edit> edits_;
  std::function<void(const Comparison &)> told_;
};

}  // namespace held_records
