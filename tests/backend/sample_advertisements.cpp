/*
 * Serves the sample company's advertising campaigns: listing them with the balance, showing one
 * with daily figures, creating, pausing, resuming and ending. The handlers share one
 * AdvertisingStore, and a CampaignsHandle attached to the server lets companyCampaigns() reach the
 * same store for listing and review decisions, so the installation has to come first. The balance
 * is not stored but computed from the campaigns on each request. A change of status therefore has
 * to keep the remaining and unspent amounts in step, which changed() and reviewed() do.
 */
#include "backend/sample_advertisements.h"

#include "backend/sample_data.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>
#include <memory>
#include <optional>

namespace {

bool authorized(const StandinRequest &request) { return sample::authorized(request); }

StandinResponse unauthenticated() {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}, 401);
}

// The default of 422 serves actions a campaign's status does not allow; the routes pass 404 for an
// unknown campaign.
StandinResponse refused(const QString &message, int status = 422) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), message}}, status);
}

// A validation failure in the back end's usual shape: the message, and the same under the field.
StandinResponse invalid(const QString &field, const QString &message) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), message},
                                           {QStringLiteral("errors"), QJsonObject{{field, QJsonArray{message}}}}},
                               422);
}

bool isWebAddress(const QString &text) {
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && (url.scheme() == QLatin1StringView("http") || url.scheme() == QLatin1StringView("https")) &&
         !url.host().isEmpty();
}

// A negative count lies in the past. The hour is fixed at 06:00 UTC, so the result depends on the
// date alone and not on the time of the call.
QString daysFromNow(int days) {
  QDateTime at = QDateTime::currentDateTimeUtc().addDays(days);
  at.setTime(QTime(6, 0));
  return at.toString(Qt::ISODateWithMs);
}

// The record is the JSON sent to clients. The flag stays outside it, so it decides whether daily
// figures are added without showing up in an answer.
struct Campaign {
  QJsonObject record;
  bool withMetrics = false;
};

struct AdvertisingStore {
  QList<Campaign> campaigns;  // newest first
  // Starts above the seeded ids, 505 to 512, so a created campaign does not collide with them.
  qint64 nextId = 520;
};

// The statuses in which a campaign's remainder is withheld from the available balance. Others,
// such as completed, rejected or pending_payment, hold nothing. The seed data, the balance and the
// review decisions all rely on this one list.
bool reserving(const QString &status) {
  return status == QLatin1StringView("pending_review") || status == QLatin1StringView("approved") ||
         status == QLatin1StringView("active") || status == QLatin1StringView("paused");
}

// The balance follows the campaigns: what runs holds its remainder, what was spent stays spent.
QJsonObject balanceOf(const AdvertisingStore &store) {
  qint64 locked = 0;
  qint64 spent = 0;
  for (const Campaign &c : store.campaigns) {
    // Spending counts whatever the status, so a completed campaign still lowers the available
    // amount; the remainder counts only while the status reserves it.
    spent += c.record.value(QStringLiteral("spent_cents")).toInteger();
    if (reserving(c.record.value(QStringLiteral("status")).toString()))
      locked += c.record.value(QStringLiteral("remaining_cents")).toInteger();
  }
  // With the seeded campaigns, 16580 + 8850 + 30000 + 8000 = 63430 cents are locked and 8420 +
  // 3150 + 12980 = 24550 are spent, so the available amount is the paid sum less 87980.
  return QJsonObject{{QStringLiteral("available_cents"), sample::kAdvertisingPaidCents - locked - spent},
                     {QStringLiteral("locked_cents"), locked},
                     {QStringLiteral("spent_cents"), spent},
                     {QStringLiteral("paid_cents"), sample::kAdvertisingPaidCents}};
}

// Builds a seed record whose amounts agree with its status. The day arguments count from today, so
// the sample campaigns keep their place relative to the current date.
QJsonObject campaign(qint64 id, const QString &type, const QString &title, const QString &status, qint64 budget,
                     qint64 spent, int startDay, int endDay) {
  QJsonObject c{{QStringLiteral("id"), id},
                {QStringLiteral("type"), type},
                {QStringLiteral("status"), status},
                {QStringLiteral("budget_cents"), budget},
                {QStringLiteral("spent_cents"), spent},
                {QStringLiteral("starts_at"), daysFromNow(startDay)},
                {QStringLiteral("ends_at"), daysFromNow(endDay)}};
  // Without a title the key is left out entirely, as for campaign 508, so clients also meet a
  // record that lacks it.
  if (!title.isEmpty()) c.insert(QStringLiteral("title"), title);
  // What is left of the budget goes to exactly one of two fields. Campaign 512 is active and has
  // 25000 - 8420 = 16580 remaining; campaign 508 is completed and has 15000 - 12980 = 2020
  // unspent.
  if (reserving(status)) {
    c.insert(QStringLiteral("remaining_cents"), budget - spent);
    c.insert(QStringLiteral("unspent_cents"), 0);
  } else {
    c.insert(QStringLiteral("remaining_cents"), 0);
    c.insert(QStringLiteral("unspent_cents"), budget - spent);
  }
  // Roughly what such a budget brings in.
  const qint64 impressions = spent / 2;
  c.insert(QStringLiteral("impressions"), impressions);
  // Integer division throughout: 8420 cents spent give 4210 impressions, 323 clicks and 12 chats,
  // and a campaign that spent nothing shows zeros.
  c.insert(QStringLiteral("clicks"), impressions / 13);
  c.insert(QStringLiteral("chats_started"), impressions / 350);
  return c;
}

// Takes the record by value and returns it with one more key, so calls can be nested inside the
// seed list below.
QJsonObject with(QJsonObject record, const QString &key, const QJsonValue &value) {
  record.insert(key, value);
  return record;
}

void seed(AdvertisingStore &store) {
  const QString load = QStringLiteral("sponsored_load");
  const QString vehicle = QStringLiteral("sponsored_vehicle");
  const QString banner = QStringLiteral("banner");
  // Listed from the highest id down, in the order the store keeps. The set covers different
  // statuses, a rejection with a reason and one with an empty reason. Only campaigns that have
  // spent something carry daily figures.
  store.campaigns = {
      {with(with(campaign(512, load, QStringLiteral("Prishtinë to München groupage, weekly"), QStringLiteral("active"),
                          25000, 8420, -9, 12),
                 QStringLiteral("target_countries"), QJsonArray{QStringLiteral("DE"), QStringLiteral("AT")}),
            QStringLiteral("load_id"), 580),
       true},
      {with(campaign(511, vehicle, QStringLiteral("Curtainsider free in Prishtinë"), QStringLiteral("paused"), 12000,
                     3150, -13, 5),
            QStringLiteral("vehicle_id"), 351),
       true},
      {with(with(campaign(510, banner, QStringLiteral("Dardania Logistics: Balkan lines every week"),
                          QStringLiteral("pending_review"), 30000, 0, 1, 31),
                 QStringLiteral("target_countries"),
                 QJsonArray{QStringLiteral("XK"), QStringLiteral("AL"), QStringLiteral("MK")}),
            QStringLiteral("destination_url"), QStringLiteral("https://dardania-logistics.example/lines")),
       false},
      {campaign(509, load, QStringLiteral("Reefer capacity Skopje to Milano"), QStringLiteral("approved"), 8000, 0, 2,
                16),
       false},
      {campaign(508, vehicle, QString(), QStringLiteral("completed"), 15000, 12980, -40, -14), true},
      {with(campaign(507, banner, QStringLiteral("Spring discount on Adriatic routes"), QStringLiteral("rejected"),
                     10000, 0, -20, -6),
            QStringLiteral("rejection_reason"), QStringLiteral("The banner shows a phone number; use the chat.")),
       false},
      {with(campaign(506, load, QStringLiteral("Tirana to Wien, two trucks"), QStringLiteral("rejected"), 6000, 0, -25,
                     -18),
            QStringLiteral("rejection_reason"), QString()),
       false},
      {campaign(505, banner, QStringLiteral("Fleet insurance for Kosovo carriers"), QStringLiteral("pending_payment"),
                20000, 0, 3, 33),
       false},
  };
}

// Fourteen days of figures up to today, shaped by the campaign's identifier.
QJsonArray metricsOf(const QJsonObject &record) {
  const qint64 id = record.value(QStringLiteral("id")).toInteger();
  QJsonArray metrics;
  const QDate today = QDate::currentDate();
  // Counts down from 13 to 0, so the entries run from the oldest day to today.
  for (int day = 13; day >= 0; --day) {
    // The figures come from arithmetic and not from chance, so repeated requests on one day agree.
    // For campaign 512 and day 13, (18944 + 689) % 260 = 133 gives 313 impressions; the divisor is
    // 9 + 525 % 6 = 12, which gives 26 clicks and, below, 2 chats. Impressions stay between 180
    // and 439, and the divisor between 9 and 14, so it cannot be zero.
    const qint64 impressions = 180 + (id * 37 + day * 53) % 260;
    const qint64 clicks = impressions / (9 + (day + id) % 6);
    metrics.append(QJsonObject{{QStringLiteral("metric_date"), today.addDays(-day).toString(Qt::ISODate)},
                               {QStringLiteral("impressions"), impressions},
                               {QStringLiteral("clicks"), clicks},
                               {QStringLiteral("chats_started"), clicks / 11}});
  }
  return metrics;
}

// Returns a pointer into the store's list, valid until a campaign is added; null stands for an
// unknown id as well as for one that is not a number.
Campaign *find(AdvertisingStore &store, const StandinRequest &request) {
  // Without this flag a path such as "abc" would be looked up as id 0.
  bool ok = false;
  const qint64 id = request.params.value(QStringLiteral("id")).toLongLong(&ok);
  if (!ok) return nullptr;
  for (Campaign &c : store.campaigns)
    if (c.record.value(QStringLiteral("id")).toInteger() == id) return &c;
  return nullptr;
}

// Pausing, resuming and ending: which statuses each accepts and what it leads to.
struct Change {
  // The last segment of the route's path.
  const char *action;
  // A campaign in any other status is answered with `refusal` and stays as it is.
  QStringList from;
  const char *to;
  const char *refusal;
};

// Works on a copy that the caller stores back. Pausing and resuming need only the new status,
// because active and paused both reserve the remainder; ending also has to move the money.
QJsonObject changed(QJsonObject record, const QString &status) {
  if (status == QLatin1StringView("completed")) {
    // Ending gives the reserved remainder back: it is no longer held, only reported as unspent.
    record.insert(QStringLiteral("unspent_cents"), record.value(QStringLiteral("remaining_cents")).toInteger());
    // Cleared only after its value went to `unspent_cents` above; the other order would report 0.
    // Ending campaign 512 leaves 16580 unspent, and the available balance grows by that amount.
    record.insert(QStringLiteral("remaining_cents"), 0);
    // The planned end gives way to the moment the campaign was ended.
    record.insert(QStringLiteral("ends_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  }
  record.insert(QStringLiteral("status"), status);
  return record;
}

// The object name under which companyCampaigns() looks for the handle among the server's children;
// both sides have to use the same one.
const QLatin1StringView kCampaignsHandle("sampleCompanyCampaigns");

// Keeps the store reachable from the server for the administrators' review routes.
struct CampaignsHandle : QObject {
  CampaignsHandle(std::shared_ptr<AdvertisingStore> campaigns, QObject *parent)
      : QObject(parent), store(std::move(campaigns)) {
    setObjectName(kCampaignsHandle);
  }
  // Shared ownership: functions handed out by companyCampaigns() keep the store alive even if the
  // handle is destroyed before them.
  std::shared_ptr<AdvertisingStore> store;
};

// A review decision: a rejection gives the reserved remainder back, an approval of a campaign
// that held nothing reserves what is left of its budget.
QJsonObject reviewed(QJsonObject record, const QString &status, const QString &reason) {
  // Read before the status is overwritten below, since the old and the new status together decide
  // whether money moves.
  const bool held = reserving(record.value(QStringLiteral("status")).toString());
  const qint64 left = record.value(QStringLiteral("budget_cents")).toInteger() -
                      record.value(QStringLiteral("spent_cents")).toInteger();
  // Money moves only when the reserving state changes. Rejecting campaign 510 turns its 30000
  // remaining into unspent; approving campaign 505, which waited for payment, reserves its 20000.
  // Approving campaign 510 changes no amount, because pending_review already held the budget.
  if (held && !reserving(status)) {
    record.insert(QStringLiteral("unspent_cents"), record.value(QStringLiteral("remaining_cents")).toInteger());
    record.insert(QStringLiteral("remaining_cents"), 0);
  } else if (!held && reserving(status)) {
    record.insert(QStringLiteral("remaining_cents"), left);
    record.insert(QStringLiteral("unspent_cents"), 0);
  }
  record.insert(QStringLiteral("status"), status);
  // A decision other than a rejection removes the reason, so a campaign approved after a rejection
  // does not keep the old text.
  if (status == QLatin1StringView("rejected"))
    record.insert(QStringLiteral("rejection_reason"), reason);
  else
    record.remove(QStringLiteral("rejection_reason"));
  return record;
}

// Text without an offset is read as local time, and the caller converts the result to UTC before
// storing it. A missing field arrives as empty text, which is not a valid time and gives no value.
std::optional<QDateTime> localTime(const QString &text) {
  const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  return at;
}

}  // namespace

sample::CompanyCampaigns sample::companyCampaigns(const StandinServer &server) {
  // The search goes by QObject and name, and the cast then confirms the type, because
  // CampaignsHandle has no Q_OBJECT macro for findChild() to tell it apart by.
  auto *handle = dynamic_cast<CampaignsHandle *>(server.findChild<QObject *>(kCampaignsHandle));
  // Before the advertisements are installed there is no handle, and the caller gets an empty
  // result that it has to check before use.
  if (!handle) return {};
  const std::shared_ptr<AdvertisingStore> store = handle->store;
  // Both functions capture the shared store, so they work on the campaigns the company's own
  // routes serve and see each change at once.
  return {[store] {
            QJsonArray out;
            for (const Campaign &c : std::as_const(store->campaigns)) {
              QJsonObject record = c.record;
              // The daily figures are added to a copy inside the record, whereas the company's own
              // route puts them beside `data`. The stored record stays without them.
              if (c.withMetrics) record.insert(QStringLiteral("metrics"), metricsOf(c.record));
              out.append(record);
            }
            return out;
          },
          [store](qint64 id, const QString &status, const QString &reason) {
            for (Campaign &c : store->campaigns)
              if (c.record.value(QStringLiteral("id")).toInteger() == id) {
                // The status is stored as given, so the caller has to pass one that the campaigns
                // use. The result is true when the id was found and false otherwise.
                c.record = reviewed(c.record, status, reason);
                return true;
              }
            return false;
          }};
}

void installSampleAdvertisements(StandinServer &server) {
  auto store = std::make_shared<AdvertisingStore>();
  seed(*store);
  // The server is the parent and deletes the handle, so no pointer is kept here.
  new CampaignsHandle(store, &server);

  server.route("GET", QStringLiteral("/api/advertisements"), [store](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    QJsonArray data;
    // The records go out without daily figures, which only the single-campaign route below adds.
    for (const Campaign &c : std::as_const(store->campaigns)) data.append(c.record);
    return StandinResponse::json(
        QJsonObject{{QStringLiteral("data"), data},
                    {QStringLiteral("balance"), balanceOf(*store)},
                    {QStringLiteral("meta"), QJsonObject{{QStringLiteral("current_page"), 1},
                                                         {QStringLiteral("last_page"), 1},
                                                         {QStringLiteral("total"), data.size()}}}});
  });

  server.route("GET", QStringLiteral("/api/advertisements/{id}"), [store](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    const Campaign *c = find(*store, request);
    if (!c) return refused(QStringLiteral("Campaign not found."), 404);
    QJsonObject answer{{QStringLiteral("data"), c->record}};
    // A campaign without figures gets no `metrics` key at all, so a client can tell this from an
    // empty list.
    if (c->withMetrics) answer.insert(QStringLiteral("metrics"), metricsOf(c->record));
    return StandinResponse::json(answer);
  });

  // One entry for each action, from which the loop below makes a route. The statuses accepted here
  // are all reserving ones, so a campaign that has ended, was rejected or awaits payment cannot be
  // changed this way.
  const QList<Change> changes{
      {"pause", {"active", "approved", "pending_review"}, "paused", "Only a running campaign can be paused."},
      {"resume", {"paused"}, "active", "Only a paused campaign can be resumed."},
      {"complete", {"active", "approved", "paused", "pending_review"}, "completed", "This campaign has already ended."},
  };
  for (const Change &change : changes) {
    // `change` is captured by value because the table and the loop variable are gone by the time a
    // request arrives.
    server.route("POST", QStringLiteral("/api/advertisements/{id}/") + QLatin1StringView(change.action),
                 [store, change](const StandinRequest &request) {
                   if (!authorized(request)) return unauthenticated();
                   Campaign *c = find(*store, request);
                   if (!c) return refused(QStringLiteral("Campaign not found."), 404);
                   if (!change.from.contains(c->record.value(QStringLiteral("status")).toString()))
                     return refused(QString::fromLatin1(change.refusal));
                   // The changed copy replaces the record, and the next balance is computed from
                   // it.
                   c->record = changed(c->record, QString::fromLatin1(change.to));
                   return StandinResponse::json(QJsonObject{{QStringLiteral("data"), c->record}});
                 });
  }

  server.route("POST", QStringLiteral("/api/advertisements"), [store](const StandinRequest &request) {
    if (!authorized(request)) return unauthenticated();
    // The request is a form of named parts and not JSON. The parts are gathered first and checked
    // afterwards, so their order in the request does not matter, except that the countries keep
    // the order in which they were sent.
    QHash<QString, QString> fields;
    std::optional<StandinPart> creative;
    QJsonArray countries;
    for (const StandinPart &part : request.parts) {
      // A part with a file name is an upload. Only the one named `creative` is kept, and uploads
      // under other names are ignored.
      if (!part.filename.isEmpty()) {
        if (part.name == QLatin1StringView("creative")) creative = part;
        continue;
      }
      // A name sent twice keeps its last value. Countries arrive under indexed names such as
      // "target_countries[0]" and are therefore collected by prefix as well.
      fields.insert(part.name, QString::fromUtf8(part.bytes));
      if (part.name.startsWith(QLatin1StringView("target_countries["))) countries.append(QString::fromUtf8(part.bytes));
    }
    const QString type = fields.value(QStringLiteral("type"));
    const QString title = fields.value(QStringLiteral("title")).trimmed();
    bool whole = false;
    // `whole` becomes false for a missing field or for text such as "12.5", so neither passes as a
    // budget of 0.
    const qint64 budget = fields.value(QStringLiteral("budget_cents")).toLongLong(&whole);
    const std::optional<QDateTime> starts = localTime(fields.value(QStringLiteral("starts_at")));
    const std::optional<QDateTime> ends = localTime(fields.value(QStringLiteral("ends_at")));
    // The checks run in this order and the first failure answers, so a form with several mistakes
    // reports one at a time. Nothing is stored until all have passed.
    if (!QStringList{QStringLiteral("sponsored_load"), QStringLiteral("sponsored_vehicle"), QStringLiteral("banner")}
             .contains(type))
      return invalid(QStringLiteral("type"), QStringLiteral("The selected type is invalid."));
    if (title.isEmpty()) return invalid(QStringLiteral("title"), QStringLiteral("The title field is required."));
    // Amounts are in cents, so 100 is the smallest budget accepted and 99 is refused.
    if (!whole || budget < 100)
      return invalid(QStringLiteral("budget_cents"), QStringLiteral("The budget must be at least 1 EUR."));
    // Both values are tested for presence before they are dereferenced. An end equal to the start
    // is refused too.
    if (!starts || !ends || *ends <= *starts)
      return invalid(QStringLiteral("ends_at"), QStringLiteral("The end must come after the start."));
    // A sponsored load or vehicle has to name its posting; only the presence of the field is
    // checked.
    if (type == QLatin1StringView("sponsored_load") && !fields.contains(QStringLiteral("load_id")))
      return invalid(QStringLiteral("load_id"), QStringLiteral("Choose the load to sponsor."));
    if (type == QLatin1StringView("sponsored_vehicle") && !fields.contains(QStringLiteral("vehicle_id")))
      return invalid(QStringLiteral("vehicle_id"), QStringLiteral("Choose the vehicle posting to sponsor."));
    if (type == QLatin1StringView("banner") && !creative)
      return invalid(QStringLiteral("creative"), QStringLiteral("The creative is required."));
    // The address is optional, but once the field is sent it has to be valid, so an empty one is
    // refused.
    if (fields.contains(QStringLiteral("destination_url")) &&
        !isWebAddress(fields.value(QStringLiteral("destination_url"))))
      return invalid(QStringLiteral("destination_url"),
                     QStringLiteral("The destination URL must be a valid web address."));
    // The balance is taken before the new campaign counts, so a budget equal to the available
    // amount is accepted and leaves exactly 0.
    if (budget > balanceOf(*store).value(QStringLiteral("available_cents")).toInteger())
      return invalid(QStringLiteral("budget_cents"),
                     QStringLiteral("Your advertising balance does not cover this budget."));

    // The status pending_review already reserves money, so the whole budget starts out as
    // remaining and lowers the available balance from the next request on. The id is drawn only
    // here, so refused requests use none up.
    QJsonObject record{{QStringLiteral("id"), store->nextId++},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("status"), QStringLiteral("pending_review")},
                       {QStringLiteral("budget_cents"), budget},
                       {QStringLiteral("spent_cents"), 0},
                       {QStringLiteral("remaining_cents"), budget},
                       {QStringLiteral("unspent_cents"), 0},
                       {QStringLiteral("starts_at"), starts->toUTC().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("ends_at"), ends->toUTC().toString(Qt::ISODateWithMs)},
                       {QStringLiteral("impressions"), 0},
                       {QStringLiteral("clicks"), 0},
                       {QStringLiteral("chats_started"), 0},
                       {QStringLiteral("target_countries"), countries}};
    // Form values are text, while the seeded records hold these ids as numbers, so they are
    // converted before they are stored.
    for (const char *key : {"load_id", "vehicle_id"})
      if (fields.contains(QLatin1StringView(key)))
        record.insert(QLatin1StringView(key), fields.value(QLatin1StringView(key)).toLongLong());
    if (fields.contains(QStringLiteral("destination_url")))
      record.insert(QStringLiteral("destination_url"), fields.value(QStringLiteral("destination_url")));
    // Only the file's name is kept; its bytes are dropped with the request.
    if (creative) record.insert(QStringLiteral("creative_name"), creative->filename);
    // Added at the front to keep the newest first. The campaign has no daily figures, so the flag
    // is false.
    store->campaigns.prepend({record, false});
    return StandinResponse::json(QJsonObject{{QStringLiteral("data"), record}}, 201);
  });
}
