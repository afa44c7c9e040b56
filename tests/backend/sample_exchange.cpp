#include "backend/sample_exchange.h"

#include "backend/sample_board.h"
#include "backend/sample_board_ads.h"
#include "backend/sample_myposts.h"
#include "backend/sample_posting.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <functional>
#include <memory>

namespace {

using sample::authorized;

// Text that fails to parse gives an empty object, not an error, so a slip in one of the literals
// below shows up as a post without its fields. fromJson reads UTF-8, so names such as "Pejë" need
// this source to stay in that encoding.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// UTC makes Qt::ISODate end the text in "Z", which gives stamps made here the form of the seeded
// ones, such as "2026-11-20T07:00:00Z".
QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); }

StandinResponse message(const QString &text, int status) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), text}}, status);
}

StandinResponse unauthenticated() { return message(QStringLiteral("Unauthenticated."), 401); }
// Also the answer to a change of another company's post, which therefore looks the same to the
// client as an unknown id.
StandinResponse notFound() { return message(QStringLiteral("Not found."), 404); }

// What the exchange operations change, kept for the run of the stand-in.
struct Exchange {
  // Seeded posts are appended, new posts and copies prepended. The own-posts routes show this
  // order as it is; the boards sort for themselves.
  QJsonArray loads;     // every load, own ones included
  QJsonArray vehicles;  // every vehicle posting, own ones included
  QJsonArray savedFilters;
  QHash<QString, QJsonObject> drafts;  // by kind
  // Creating and duplicating take the next id from these counters, which only go up. The start has
  // to lie above the seeded ids (611 and 612 for loads in seed), because indexOf stops at the
  // first match and a clash would hide one of the two posts.
  qint64 nextLoadId = 640;
  qint64 nextVehicleId = 360;
  qint64 nextFilterId = 4;
};

// Has to equal the id in the sample profile's company: new posts are stamped with ownCompany(),
// and isOwn then looks for this number. If the two differed, the account could not edit what it
// had just created.
const qint64 kOwnCompany = 7;

QJsonObject ownCompany() { return sample::profile().value(QStringLiteral("company")).toObject(); }

// A post without a company reads as id 0 and so counts as somebody else's.
bool isOwn(const QJsonObject &post) {
  return post.value(QStringLiteral("company")).toObject().value(QStringLiteral("id")).toInteger() == kOwnCompany;
}

// One matching field is enough. Going through QVariant lets a numeric field be searched as text
// too, while a missing field reads as empty text and matches nothing but the empty needle, which
// stands for a filter that is not set.
bool contains(const QJsonObject &post, const QStringList &fields, const QString &needle) {
  if (needle.isEmpty()) return true;
  for (const QString &field : fields)
    if (post.value(field).toVariant().toString().contains(needle, Qt::CaseInsensitive)) return true;
  return false;
}

// A country code also answers to the country's English name: "Germany" finds the loads to "DE".
bool countryNamed(const QJsonObject &post, const char *field, const QString &needle) {
  // An unknown or empty code gives AnyTerritory, which is ruled out so that its own name cannot
  // match. The empty needle is refused here, unlike in contains; boardLoad joins the two with
  // "or", so an unset filter still passes through contains.
  const QLocale::Territory territory = QLocale::codeToTerritory(post.value(QLatin1String(field)).toString());
  return !needle.isEmpty() && territory != QLocale::AnyTerritory &&
         QLocale::territoryToString(territory).contains(needle, Qt::CaseInsensitive);
}

// A day or date-time field on or after `date` (compared as text, by its day); no date, no test.
bool atLeast(const QJsonObject &post, const char *field, const QString &date) {
  // Text order equals day order because both sides are year, month, day with leading zeros:
  // "2026-12-01T06:00:00Z" is cut to "2026-12-01" and passes for "2026-11-30". A post without the
  // field gives empty text, which sorts before a set date and fails.
  return date.isEmpty() || post.value(QLatin1String(field)).toString().left(10) >= date;
}

// A number field at least (or at most) the limit; a post without the number fails a set limit.
bool withinLimit(const QJsonObject &post, const char *field, const QString &limit, bool least) {
  bool ok = false;
  // An empty limit or one that is not a number leaves `ok` false and counts as not set. The test
  // has to come before the post's own value is looked at, or posts without the number would vanish
  // from an unfiltered board.
  const double bound = limit.toDouble(&ok);
  if (!ok) return true;
  const QJsonValue v = post.value(QLatin1String(field));
  if (!v.isDouble()) return false;
  return least ? v.toDouble() >= bound : v.toDouble() <= bound;
}

// One page of `items` in the list envelope; "page" and "per_page" come from the query.
StandinResponse page(const QJsonArray &items, const QUrlQuery &query) {
  // A missing or unreadable "per_page" reads as 0 and is raised to 1, so such a query gets one
  // item a page; more than 100 is cut to 100. The lower bound also keeps the division below from
  // dividing by zero.
  const int perPage = std::clamp(query.queryItemValue(QStringLiteral("per_page")).toInt(), 1, 100);
  // Rounds up: 45 items at 20 a page give (45 + 19) / 20 = 3 pages, the third holding items 40 to
  // 44. An empty list still has one page, which keeps the range of the next clamp valid.
  const int lastPage = std::max(1, int((items.size() + perPage - 1) / perPage));
  // A page past the end is answered with the last page, and "current_page" reports the page really
  // sent, not the one asked for.
  const int current = std::clamp(query.queryItemValue(QStringLiteral("page")).toInt(), 1, lastPage);
  QJsonArray data;
  for (qsizetype i = qsizetype(current - 1) * perPage; i < items.size() && i < qsizetype(current) * perPage; ++i)
    data.append(items[i]);
  return StandinResponse::json(
      QJsonObject{{QStringLiteral("data"), data},
                  {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), items.size()},
                                                       {QStringLiteral("current_page"), current},
                                                       {QStringLiteral("last_page"), lastPage}}}});
}

QJsonArray filtered(const QJsonArray &items, const std::function<bool(const QJsonObject &)> &keep) {
  QJsonArray out;
  for (const QJsonValue &item : items)
    if (keep(item.toObject())) out.append(item);
  return out;
}

// The account's seeded post history (the posts naming a "user_id") stays off the boards, whose
// sample is the other companies' posts.
bool seededHistory(const QJsonObject &post) { return post.contains(QStringLiteral("user_id")); }

// The load board: open loads, filtered by the board's keys.
bool boardLoad(const QJsonObject &load, const QUrlQuery &q) {
  // FullyDecoded turns percent escapes back into characters, so a city typed with letters beyond
  // ASCII compares equal to the one in the post.
  const auto value = [&](const char *key) { return q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
  // The conditions all have to hold, and a key absent from the query reads as empty text, which
  // contains, atLeast and withinLimit take as no filter. "weight" is an upper limit and "rate" a
  // lower one: with a weight of 10000 a load of 9000 stays and one of 15000 goes, and with a rate
  // of 2000 a load at 2100 stays and one at 1450 goes.
  return load.value(QStringLiteral("status")).toString() == QStringLiteral("open") && !seededHistory(load) &&
         contains(load, {"reference_number", "origin_city", "destination_city", "notes"}, value("search")) &&
         (contains(load, {"origin_city", "origin_country"}, value("origin")) ||
          countryNamed(load, "origin_country", value("origin"))) &&
         (contains(load, {"destination_city", "destination_country"}, value("destination")) ||
          countryNamed(load, "destination_country", value("destination"))) &&
         contains(load, {"equipment_type"}, value("equipment")) &&
         (value("urgent_only") != QStringLiteral("1") || load.value(QStringLiteral("urgent")).toBool()) &&
         atLeast(load, "pickup_at", value("date")) && withinLimit(load, "weight", value("weight"), false) &&
         withinLimit(load, "rate", value("rate"), true);
}

// Works as boardLoad does, with "available" as the status that shows a post. "capacity" is a lower
// limit, so a truck of 24 is found by 20 but not by 25. Places are matched as typed text only,
// without the country names that loads answer to.
bool boardVehicle(const QJsonObject &vehicle, const QUrlQuery &q) {
  const auto value = [&](const char *key) { return q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
  return vehicle.value(QStringLiteral("status")).toString() == QStringLiteral("available") && !seededHistory(vehicle) &&
         contains(vehicle, {"truck_type", "current_city", "destination_preference"}, value("search")) &&
         contains(vehicle, {"current_city"}, value("city")) &&
         contains(vehicle, {"destination_preference"}, value("destination")) &&
         contains(vehicle, {"truck_type"}, value("truck_type")) && atLeast(vehicle, "available_date", value("date")) &&
         withinLimit(vehicle, "capacity", value("capacity"), true);
}

// The board's order: newest first, or by the load board's "sort" key.
QJsonArray sortedBoard(QJsonArray items, const QString &sort) {
  QList<QJsonObject> posts;
  for (const QJsonValue &item : items) posts.append(item.toObject());
  // A post without the number takes `missing`, chosen by the caller so that it lands last in both
  // rate orders: 0 when the highest comes first, 1e300 when the lowest does.
  const auto number = [](const QJsonObject &post, const char *key, double missing) {
    const QJsonValue v = post.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : missing;
  };
  // Each page request sorts afresh, and a stable sort leaves equal posts in list order, so a post
  // does not hop between pages while the list is unchanged.
  std::stable_sort(posts.begin(), posts.end(), [&](const QJsonObject &a, const QJsonObject &b) {
    if (sort == QStringLiteral("highest_rate")) return number(a, "rate", 0) > number(b, "rate", 0);
    if (sort == QStringLiteral("lowest_rate")) return number(a, "rate", 1e300) < number(b, "rate", 1e300);
    // No distance is computed: the two country codes are joined and compared as text, so "DEXK"
    // comes before "XKAT", and that before "XKCH".
    if (sort == QStringLiteral("distance"))
      return a.value("origin_country").toString() + a.value("destination_country").toString() <
             b.value("origin_country").toString() + b.value("destination_country").toString();
    // Any other key, the empty one included, ends here. Ids are handed out upwards, so the highest
    // id is the newest post.
    return a.value("id").toInteger() > b.value("id").toInteger();
  });
  QJsonArray out;
  for (const QJsonObject &post : posts) out.append(post);
  return out;
}

// Own posts: the account's company's (with the scope "company") or its own (posts without a
// "user_id" are its own), not deleted unless asked for, with the status filter.
bool ownPost(const QJsonObject &post, const QUrlQuery &q, const QStringList &searchFields) {
  const QString status = q.queryItemValue(QStringLiteral("status"));
  // A post without "user_id" takes the default 1, the account's own number, so posts created
  // through the routes pass here without being stamped with a user.
  const qint64 poster = post.value(QStringLiteral("user_id")).toInteger(1);
  if (q.queryItemValue(QStringLiteral("scope")) != QStringLiteral("company") && poster != 1) return false;
  // A member that is absent is undefined, not null, so both have to be tested; with the null test
  // alone, a post that was never deleted would count as deleted.
  const bool deleted =
      !post.value(QStringLiteral("deleted_at")).isNull() && !post.value(QStringLiteral("deleted_at")).isUndefined();
  // "deleted" is not a stored status but a view on "deleted_at". The DELETE route stores
  // "cancelled", yet such a post is listed under "deleted" only, since any other status, and none
  // at all, demands a post that is not deleted.
  return isOwn(post) && (status == QStringLiteral("deleted") ? deleted : !deleted) &&
         (status.isEmpty() || status == QStringLiteral("deleted") ||
          post.value(QStringLiteral("status")).toString() == status) &&
         contains(post, searchFields, q.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded));
}

qsizetype indexOf(const QJsonArray &items, qint64 id) {
  for (qsizetype i = 0; i < items.size(); ++i)
    if (items[i].toObject().value(QStringLiteral("id")).toInteger() == id) return i;
  return -1;
}

void seed(Exchange &e) {
  e.loads = sample::boardLoads();
  e.vehicles = sample::boardVehicles();
  for (const QJsonValue &load : sample::moreBoardLoads()) e.loads.append(load);
  for (const QJsonValue &vehicle : sample::moreBoardVehicles()) e.vehicles.append(vehicle);
  QJsonObject completed = object(R"({"id": 611, "reference_number": "KT-2026-0611", "origin_country": "XK",
    "origin_city": "Prizren", "destination_country": "AT", "destination_city": "Wien",
    "pickup_at": "2026-11-20T07:00:00Z", "delivery_at": "2026-11-22T12:00:00Z", "equipment_type": "Box truck",
    "weight": 9000, "rate": 1450, "currency": "EUR", "status": "completed"})");
  QJsonObject expired = object(R"({"id": 612, "reference_number": "KT-2026-0612", "origin_country": "XK",
    "origin_city": "Pejë", "destination_country": "CH", "destination_city": "Zürich",
    "pickup_at": "2026-12-01T06:00:00Z", "equipment_type": "Curtainsider", "weight": 15000, "rate": 2100,
    "currency": "EUR", "status": "expired", "expires_at": "2026-12-01T06:00:00Z"})");
  QJsonObject truck = object(R"({"id": 351, "truck_type": "Curtainsider", "current_city": "Prishtinë",
    "destination_preference": "Switzerland", "capacity": 24, "available_date": "2026-12-10",
    "status": "expired", "expires_at": "2026-12-10T18:00:00Z"})");
  // The company makes the three posts pass isOwn, and lacking a "user_id" they count as the
  // account's own. Their statuses, completed and expired, keep them off the boards, so they show
  // only among the own posts.
  for (QJsonObject *post : {&completed, &expired, &truck}) post->insert(QStringLiteral("company"), ownCompany());
  e.loads.append(completed);
  e.loads.append(expired);
  e.vehicles.append(truck);
  for (const QJsonValue &post : sample::ownLoadHistory()) e.loads.append(post);
  for (const QJsonValue &post : sample::ownVehicleHistory()) e.vehicles.append(post);
  // Called once both lists are complete, as it is handed the lists themselves; posts appended
  // after it would not be passed through it.
  sample::sponsorBoardPosts(e.loads, e.vehicles);
  e.savedFilters = sample::savedLoadFilters();
}

// The conversation that contacting a poster opens: the sample chat with the board's partner.
QJsonObject contactedRoom(const QString &contextType) {
  // The room id and the partner are fixed, so contacting any post leads to the same conversation;
  // only "context_type" tells a load from a vehicle. Nothing is stored.
  QJsonObject partner = object(R"({"id": 21, "name": "Elira Hoxha", "user_type": "freight_forwarder"})");
  QJsonObject room{{QStringLiteral("id"), 41},
                   {QStringLiteral("context_type"), contextType},
                   {QStringLiteral("unread_count"), 0},
                   {QStringLiteral("participants"), QJsonArray{sample::profile(), partner}},
                   {QStringLiteral("started_by"), sample::profile()}};
  return QJsonObject{{QStringLiteral("data"), room}};
}

using Handler = std::function<StandinResponse(Exchange &, const StandinRequest &)>;

}  // namespace

void installSampleExchange(StandinServer &server) {
  // The handlers outlive this function, so each holds a share of the state; a plain local would be
  // gone by the first request.
  auto state = std::make_shared<Exchange>();
  seed(*state);
  // Every route answers the sample account only.
  const auto route = [&server, state](const QByteArray &method, const QString &path, Handler handler) {
    server.route(method, path, [state, handler](const StandinRequest &request) {
      // Tested before the handler runs, so a refused request cannot change the state and the
      // handlers below need no test of their own.
      if (!authorized(request)) return unauthenticated();
      return handler(*state, request);
    });
  };

  route("GET", QStringLiteral("/api/loads"), [](Exchange &e, const StandinRequest &r) {
    const QJsonArray found = filtered(e.loads, [&](const QJsonObject &l) { return boardLoad(l, r.query); });
    return page(sortedBoard(found, r.query.queryItemValue(QStringLiteral("sort"))), r.query);
  });
  route("GET", QStringLiteral("/api/vehicles"), [](Exchange &e, const StandinRequest &r) {
    const QJsonArray found = filtered(e.vehicles, [&](const QJsonObject &v) { return boardVehicle(v, r.query); });
    return page(sortedBoard(found, QString()), r.query);
  });
  route("GET", QStringLiteral("/api/loads/{id}"), [](Exchange &e, const StandinRequest &r) {
    // Looked up by id alone, so expired, deleted and other companies' posts are found too, though
    // the board leaves them out. An id that is not a number reads as 0.
    const qsizetype i = indexOf(e.loads, r.params.value(QStringLiteral("id")).toLongLong());
    return i < 0 ? notFound() : StandinResponse::json(QJsonObject{{QStringLiteral("data"), e.loads[i]}});
  });
  route("GET", QStringLiteral("/api/vehicles/{id}"), [](Exchange &e, const StandinRequest &r) {
    const qsizetype i = indexOf(e.vehicles, r.params.value(QStringLiteral("id")).toLongLong());
    return i < 0 ? notFound() : StandinResponse::json(QJsonObject{{QStringLiteral("data"), e.vehicles[i]}});
  });

  route("GET", QStringLiteral("/api/my/loads"), [](Exchange &e, const StandinRequest &r) {
    const QStringList fields{"reference_number", "origin_city", "destination_city"};
    // Paged without sortedBoard: the list order stands, which puts freshly created posts and
    // copies first.
    return page(filtered(e.loads, [&](const QJsonObject &l) { return ownPost(l, r.query, fields); }), r.query);
  });
  route("GET", QStringLiteral("/api/my/vehicles"), [](Exchange &e, const StandinRequest &r) {
    const QStringList fields{"truck_type", "current_city", "destination_preference"};
    return page(filtered(e.vehicles, [&](const QJsonObject &v) { return ownPost(v, r.query, fields); }), r.query);
  });

  // Creating, editing and deleting: loads and vehicles alike.
  struct Kind {
    QString plural;
    // Pointers to members let one handler body serve both kinds: `e.*kind.list` is e.loads for
    // loads and e.vehicles for vehicles, and nextId picks the matching counter.
    QJsonArray Exchange::*list;
    qint64 Exchange::*nextId;
    QString openStatus;
  };
  for (const Kind &kind :
       {Kind{QStringLiteral("loads"), &Exchange::loads, &Exchange::nextLoadId, "open"},
        Kind{QStringLiteral("vehicles"), &Exchange::vehicles, &Exchange::nextVehicleId, "available"}}) {
    // `kind` is captured by value because the loop variable refers to an element of a temporary
    // list that is gone when requests arrive.
    route("POST", QStringLiteral("/api/") + kind.plural, [kind, board = &server](Exchange &e, const StandinRequest &r) {
      QJsonObject post = r.json();
      // Only loads are put to refuseLoad. The check stands ahead of the id counter and the list,
      // so a refused load uses up no id and leaves no trace.
      if (kind.plural == QStringLiteral("loads"))
        if (std::optional<StandinResponse> refusal = sample::refuseLoad(post)) return *refusal;
      // Inserted after the client's members are read, so an id, status, company or creation time
      // sent in the body is overwritten.
      post.insert(QStringLiteral("id"), (e.*kind.nextId)++);
      post.insert(QStringLiteral("status"), kind.openStatus);
      post.insert(QStringLiteral("company"), ownCompany());
      post.insert(QStringLiteral("created_at"), now());
      (e.*kind.list).prepend(post);
      // Sent once the post is in the list, so a client that reloads its board on this event finds
      // the new post there.
      Q_EMIT board->realtimeEvent(
          QStringLiteral("public-exchange-board"), QStringLiteral("exchange.board.updated"),
          QJsonObject{{QStringLiteral("kind"), kind.plural}, {QStringLiteral("id"), post.value(QStringLiteral("id"))}});
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), post}}, 201);
    });
    route("PUT", QStringLiteral("/api/%1/{id}").arg(kind.plural), [kind](Exchange &e, const StandinRequest &r) {
      QJsonArray &list = e.*kind.list;
      const qsizetype i = indexOf(list, r.params.value(QStringLiteral("id")).toLongLong());
      if (i < 0 || !isOwn(list[i].toObject())) return notFound();
      QJsonObject post = list[i].toObject();
      const QJsonObject changes = r.json();
      // Merges: members missing from the body keep their old values, so a client may send only
      // what changed.
      for (auto it = changes.begin(); it != changes.end(); ++it) post.insert(it.key(), it.value());
      list[i] = post;
      return StandinResponse::json(QJsonObject{{QStringLiteral("data"), post}});
    });
    route("DELETE", QStringLiteral("/api/%1/{id}").arg(kind.plural), [kind](Exchange &e, const StandinRequest &r) {
      QJsonArray &list = e.*kind.list;
      const qsizetype i = indexOf(list, r.params.value(QStringLiteral("id")).toLongLong());
      if (i < 0 || !isOwn(list[i].toObject())) return notFound();
      QJsonObject post = list[i].toObject();
      // The post stays in the list, marked, so that the restore route can bring it back and the
      // "deleted" view can show it. Its new status takes it off the board, as boardLoad and
      // boardVehicle ask only about the status and not about "deleted_at".
      post.insert(QStringLiteral("deleted_at"), now());
      post.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
      list[i] = post;
      return StandinResponse::empty(204);
    });
    route("POST", QStringLiteral("/api/my/%1/{id}/status").arg(kind.plural),
          [kind](Exchange &e, const StandinRequest &r) {
            QJsonArray &list = e.*kind.list;
            const qsizetype i = indexOf(list, r.params.value(QStringLiteral("id")).toLongLong());
            if (i < 0 || !isOwn(list[i].toObject())) return notFound();
            QJsonObject post = list[i].toObject();
            const QJsonObject body = r.json();
            post.insert(QStringLiteral("status"), body.value(QStringLiteral("status")));
            // Only a body that names "expires_at" touches it; a plain status change leaves the old
            // expiry in place.
            if (body.contains(QStringLiteral("expires_at")))
              post.insert(QStringLiteral("expires_at"), body.value(QStringLiteral("expires_at")));
            list[i] = post;
            return StandinResponse::json(QJsonObject{{QStringLiteral("data"), post}});
          });
    route("POST", QStringLiteral("/api/my/%1/{id}/restore").arg(kind.plural),
          [kind](Exchange &e, const StandinRequest &r) {
            QJsonArray &list = e.*kind.list;
            const qsizetype i = indexOf(list, r.params.value(QStringLiteral("id")).toLongLong());
            if (i < 0 || !isOwn(list[i].toObject())) return notFound();
            QJsonObject post = list[i].toObject();
            // The mark is removed, not set to null, and the post returns to the board with its
            // opening status, whatever status it had before it was deleted.
            post.remove(QStringLiteral("deleted_at"));
            post.insert(QStringLiteral("status"), kind.openStatus);
            list[i] = post;
            return StandinResponse::json(QJsonObject{{QStringLiteral("data"), post}});
          });
    route("POST", QStringLiteral("/api/my/%1/{id}/duplicate").arg(kind.plural),
          [kind](Exchange &e, const StandinRequest &r) {
            QJsonArray &list = e.*kind.list;
            const qsizetype i = indexOf(list, r.params.value(QStringLiteral("id")).toLongLong());
            if (i < 0 || !isOwn(list[i].toObject())) return notFound();
            QJsonObject copy = list[i].toObject();
            // A fresh id keeps the copy apart from its source for indexOf. Without the removal of
            // "deleted_at" below, the copy of a deleted post would itself count as deleted.
            copy.insert(QStringLiteral("id"), (e.*kind.nextId)++);
            copy.insert(QStringLiteral("status"), kind.openStatus);
            copy.remove(QStringLiteral("deleted_at"));
            // Tested first so that a post without a reference number, such as the seeded truck,
            // does not gain one; "KT-2026-0611" becomes "KT-2026-0611-copy".
            if (copy.contains(QStringLiteral("reference_number")))
              copy.insert(QStringLiteral("reference_number"),
                          QString(copy.value(QStringLiteral("reference_number")).toString() + QStringLiteral("-copy")));
            list.prepend(copy);
            return StandinResponse::json(QJsonObject{{QStringLiteral("data"), copy}}, 201);
          });
  }

  route("GET", QStringLiteral("/api/saved-load-filters"), [](Exchange &e, const StandinRequest &) {
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), e.savedFilters}});
  });
  route("POST", QStringLiteral("/api/saved-load-filters"), [](Exchange &e, const StandinRequest &r) {
    QJsonObject filter = r.json();
    filter.insert(QStringLiteral("id"), e.nextFilterId++);
    e.savedFilters.prepend(filter);
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), filter}}, 201);
  });
  route("PUT", QStringLiteral("/api/saved-load-filters/{id}"), [](Exchange &e, const StandinRequest &r) {
    const qint64 id = r.params.value(QStringLiteral("id")).toLongLong();
    const qsizetype i = indexOf(e.savedFilters, id);
    if (i < 0) return notFound();
    // Unlike the change of a post, this replaces the whole filter: members missing from the body
    // are lost. The id is put back from the path, so the filter can still be found.
    QJsonObject filter = r.json();
    filter.insert(QStringLiteral("id"), id);
    e.savedFilters[i] = filter;
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), filter}});
  });
  route("DELETE", QStringLiteral("/api/saved-load-filters/{id}"), [](Exchange &e, const StandinRequest &r) {
    const qsizetype i = indexOf(e.savedFilters, r.params.value(QStringLiteral("id")).toLongLong());
    // An unknown id is answered like a removed one, so deleting twice does no harm.
    if (i >= 0) e.savedFilters.removeAt(i);
    return StandinResponse::empty(204);
  });

  // Drafts: one per kind; the server answers an unknown draft with a null payload.
  route("GET", QStringLiteral("/api/drafts/{kind}/default"), [](Exchange &e, const StandinRequest &r) {
    const QString kind = r.params.value(QStringLiteral("kind"));
    // A default QJsonValue is null, which tells "no draft" from a stored draft that is empty and
    // comes back as {}.
    const QJsonValue payload = e.drafts.contains(kind) ? QJsonValue(e.drafts.value(kind)) : QJsonValue();
    return StandinResponse::json(QJsonObject{
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("kind"), kind}, {QStringLiteral("payload"), payload}}}});
  });
  route("PUT", QStringLiteral("/api/drafts/{kind}/default"), [](Exchange &e, const StandinRequest &r) {
    const QString kind = r.params.value(QStringLiteral("kind"));
    // A payload that is missing or not an object is stored as an empty object, and the earlier
    // draft of that kind is replaced, not merged.
    e.drafts.insert(kind, r.json().value(QStringLiteral("payload")).toObject());
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"),
                     QJsonObject{{QStringLiteral("kind"), kind}, {QStringLiteral("payload"), e.drafts.value(kind)}}}});
  });
  route("DELETE", QStringLiteral("/api/drafts/{kind}/default"), [](Exchange &e, const StandinRequest &r) {
    e.drafts.remove(r.params.value(QStringLiteral("kind")));
    return StandinResponse::empty(204);
  });

  route("GET", QStringLiteral("/api/locations/cities"), [](Exchange &, const StandinRequest &r) {
    const QString query = r.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded).trimmed();
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), sample::citiesMatching(query)}});
  });

  route("POST", QStringLiteral("/api/chats/contact-load/{id}"), [](Exchange &e, const StandinRequest &r) {
    const qsizetype i = indexOf(e.loads, r.params.value(QStringLiteral("id")).toLongLong());
    if (i < 0) return notFound();
    // Tested after the lookup, so an unknown id gives 404 and only an existing own post gives 422.
    if (isOwn(e.loads[i].toObject())) return message(QStringLiteral("You cannot contact yourself."), 422);
    return StandinResponse::json(contactedRoom(QStringLiteral("load")));
  });
  route("POST", QStringLiteral("/api/chats/contact-vehicle/{id}"), [](Exchange &e, const StandinRequest &r) {
    const qsizetype i = indexOf(e.vehicles, r.params.value(QStringLiteral("id")).toLongLong());
    if (i < 0) return notFound();
    if (isOwn(e.vehicles[i].toObject())) return message(QStringLiteral("You cannot contact yourself."), 422);
    return StandinResponse::json(contactedRoom(QStringLiteral("vehicle")));
  });
}
