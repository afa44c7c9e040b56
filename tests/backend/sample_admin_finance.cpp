/*
 * Answers the payment, refund, campaign, review and billing rate routes from sample data loaded
 * when the routes are installed. Ages and day offsets in the samples are turned into times at that
 * point, and the resulting lists live in shared pointers that the handlers capture, so changes
 * show in later requests. Campaigns come from two sources: a list kept here for the other
 * companies, and the sample company's own, asked for anew at each request. The handlers that
 * change something finish all their checks before they store anything, so a refused request leaves
 * the data as it was.
 */
#include "backend/sample_admin_finance.h"

#include "backend/sample_admin.h"
#include "backend/sample_advertisements.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <memory>

namespace {

// The default of 422 suits input that breaks a rule; the handlers pass 404 when no record has the
// requested id.
StandinResponse financeRefused(const QString &message, int status = 422) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), message}}, status);
}

QJsonObject financeCompany(int id, const char *name) {
  return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("company_name"), QString::fromUtf8(name)}};
}

// The hours are widened to 64 bits before the multiplication, so a large age cannot overflow an
// int. An age of 3 gives the time 10800 seconds ago, in UTC with milliseconds.
QString financeHoursAgo(int hours) {
  return QDateTime::currentDateTimeUtc().addSecs(qint64(-hours) * 3600).toString(Qt::ISODateWithMs);
}

// The time of day is set to 06:00 UTC whatever the current time, so 0 means this morning at six,
// which may still lie ahead. Negative days give past dates.
QString financeDaysFromNow(int days) {
  QDateTime at = QDateTime::currentDateTimeUtc().addDays(days);
  at.setTime(QTime(6, 0));
  return at.toString(Qt::ISODateWithMs);
}

// ---- Payments ---------------------------------------------------------------------------------

// Subscriptions and advertising credit of several companies in every status the provider
// reports; one was recorded without its payment intent. The file gives the hours since a payment
// was made ("paid_hours_ago", none: never paid); the answers give the times.
QJsonArray financePayments() {
  QJsonArray out = sample::adminSample(QStringLiteral("payments")).array();
  for (qsizetype i = 0; i < out.size(); ++i) {
    QJsonObject payment = out[i].toObject();
    const QJsonValue paid = payment.take(QStringLiteral("paid_hours_ago"));
    // -1 stands for never paid, which keeps it apart from 0, paid just now.
    const int hours = paid.isDouble() ? paid.toInt() : -1;
    // The floor of one hour gives unpaid entries a creation time too. An age of 5 puts both
    // creation and payment about five hours back; an age of 0 gives a payment made now on an entry
    // created an hour ago.
    payment.insert(QStringLiteral("created_at"), financeHoursAgo(qMax(hours, 1)));
    if (hours >= 0) payment.insert(QStringLiteral("paid_at"), financeHoursAgo(hours));
    out[i] = payment;
  }
  return out;
}

// Both filters must hold, and an empty one lets everything through. The status is compared
// exactly, while the search ignores case and looks in the company name and the payment intent. A
// payment without an intent can therefore be found by company alone.
bool financePaymentMatches(const QJsonObject &payment, const QString &search, const QString &status) {
  if (!status.isEmpty() && payment.value(QStringLiteral("status")).toString() != status) return false;
  if (search.isEmpty()) return true;
  const QString name =
      payment.value(QStringLiteral("company")).toObject().value(QStringLiteral("company_name")).toString();
  const QString intent = payment.value(QStringLiteral("stripe_payment_intent_id")).toString();
  return name.contains(search, Qt::CaseInsensitive) || intent.contains(search, Qt::CaseInsensitive);
}

// A page of the server's paginator around `items`.
QJsonObject financePage(const QJsonArray &items) {
  // The outer "data" wraps the page and the inner one holds its rows. The items are not cut to
  // "per_page": all of them go on the single page and "total" is their number.
  return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("data"), items},
                                                          {QStringLiteral("current_page"), 1},
                                                          {QStringLiteral("last_page"), 1},
                                                          {QStringLiteral("per_page"), 100},
                                                          {QStringLiteral("total"), items.size()}}}};
}

void installPayments(StandinServer &server) {
  auto list = std::make_shared<QJsonArray>(financePayments());
  server.route("GET", QStringLiteral("/api/admin/payments"), sample::adminOnly([list](const StandinRequest &request) {
                 const QString search = request.query.queryItemValue(QStringLiteral("search")).trimmed();
                 const QString status = request.query.queryItemValue(QStringLiteral("status"));
                 QJsonArray found;
                 // as_const makes the loop use the read-only iterators; the mutable ones could
                 // detach the array and copy it for a mere read.
                 for (const QJsonValue &payment : std::as_const(*list))
                   if (financePaymentMatches(payment.toObject(), search, status)) found.append(payment);
                 return StandinResponse::json(financePage(found));
               }));
  server.route(
      "POST", QStringLiteral("/api/admin/payments/{id}/refund"),
      sample::adminOnly([list](const StandinRequest &request) {
        const int id = request.params.value(QStringLiteral("id")).toInt();
        for (qsizetype i = 0; i < list->size(); ++i) {
          QJsonObject payment = (*list)[i].toObject();
          if (payment.value(QStringLiteral("id")).toInt() != id) continue;
          const QJsonObject body = request.json();
          const QJsonValue amountValue = body.value(QStringLiteral("amount_cents"));
          // toInteger(-1) gives -1 for a number with a fraction, and other types get -1 as well.
          // So 12.5, "500" and a missing amount all end at the "at least 1 cent" refusal below.
          const qint64 amount = amountValue.isDouble() ? amountValue.toInteger(-1) : -1;
          const qint64 paid = payment.value(QStringLiteral("amount_cents")).toInteger();
          const qint64 refunded = payment.value(QStringLiteral("refunded_cents")).toInteger();
          // Tested ahead of the amount, so a payment without an intent gets this message whatever
          // else the body holds.
          if (payment.value(QStringLiteral("stripe_payment_intent_id")).toString().isEmpty())
            return financeRefused(QStringLiteral("This payment has no Stripe payment intent to refund."));
          if (amount < 1) return financeRefused(QStringLiteral("The refund amount must be at least 1 cent."));
          // The limit is what earlier refunds have left. With 10000 paid and 4000 refunded, 6000
          // is accepted and 6001 is refused.
          if (amount > paid - refunded)
            return financeRefused(QStringLiteral("The refund exceeds the refundable amount."));
          // The length is measured after trimming, so spaces cannot make up the five characters.
          if (body.value(QStringLiteral("reason")).toString().trimmed().size() < 5)
            return financeRefused(QStringLiteral("Give a reason of at least 5 characters."));
          payment.insert(QStringLiteral("refunded_cents"), refunded + amount);
          // The limit above rules out a sum beyond `paid`, so equality is enough to detect a full
          // refund. With 10000 paid and 4000 refunded before, 6000 more gives "refunded" and 5999
          // gives "partially_refunded".
          payment.insert(QStringLiteral("status"),
                         refunded + amount == paid ? QStringLiteral("refunded") : QStringLiteral("partially_refunded"));
          (*list)[i] = payment;
          return StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Refund created.")},
                                                   {QStringLiteral("data"), payment}});
        }
        return financeRefused(QStringLiteral("Payment not found."), 404);
      }));
}

// ---- Advertisements ---------------------------------------------------------------------------

QJsonArray financeDailyMetrics(int id, int days) {
  // The figures are computed from the id and the age of the day, not drawn at random, so the same
  // campaign shows the same numbers at each start on the same day.
  QJsonArray rows;
  const QDate today = QDate::currentDate();
  // `day` counts how far back a row lies, so the rows run from the oldest to today. Zero days give
  // an empty array.
  for (int day = days - 1; day >= 0; --day) {
    // For id 3 two days ago: 3 * 41 + 2 * 67 is 257, so 397 impressions. The divisor on the next
    // line is 8 + 5 = 13, which gives 30 clicks, and a ninth of those gives 3 chats. The divisor
    // stays between 8 and 14, so clicks remain well below impressions.
    const qint64 impressions = 140 + (id * 41 + day * 67) % 310;
    const qint64 clicks = impressions / (8 + (id + day) % 7);
    rows.append(QJsonObject{{QStringLiteral("metric_date"), today.addDays(-day).toString(Qt::ISODate)},
                            {QStringLiteral("impressions"), impressions},
                            {QStringLiteral("clicks"), clicks},
                            {QStringLiteral("chats_started"), clicks / 9}});
  }
  return rows;
}

// Campaigns of the other companies, in every status. The file gives their dates in days from
// today ("starts_in_days", "ends_in_days") and the days of figures ("metric_days"); the answers
// give the dates and the daily figures.
QJsonArray otherCompaniesCampaigns() {
  QJsonArray out = sample::adminSample(QStringLiteral("advertisements")).array();
  for (qsizetype i = 0; i < out.size(); ++i) {
    QJsonObject record = out[i].toObject();
    // take() drops the day offsets from the record while reading them, so the answers contain
    // dates only.
    record.insert(QStringLiteral("starts_at"),
                  financeDaysFromNow(record.take(QStringLiteral("starts_in_days")).toInt()));
    record.insert(QStringLiteral("ends_at"), financeDaysFromNow(record.take(QStringLiteral("ends_in_days")).toInt()));
    // A campaign without this number gets no "metrics" from here, which differs from an empty list
    // of figures.
    if (const QJsonValue days = record.take(QStringLiteral("metric_days")); days.isDouble())
      record.insert(QStringLiteral("metrics"),
                    financeDailyMetrics(record.value(QStringLiteral("id")).toInt(), days.toInt()));
    out[i] = record;
  }
  return out;
}

// The sample company's campaigns as an administrator sees them: with their owner and creator.
QJsonArray sampleCompanyCampaigns(const sample::CompanyCampaigns &own) {
  QJsonArray out;
  // The callback can be unset, so it is tested before the call; the sample company then simply
  // adds no campaigns.
  if (!own.records) return out;
  for (const QJsonValue &value : own.records()) {
    // Works on a copy, so the owner and creator added below do not find their way into the
    // company's own records.
    QJsonObject record = value.toObject();
    record.insert(QStringLiteral("company"), financeCompany(7, "Krasniqi Transport Sh.p.k."));
    record.insert(QStringLiteral("created_by"),
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Arben Krasniqi")}});
    out.append(record);
  }
  return out;
}

// The member initializer reads the sample when the object is constructed. Held in a shared
// pointer, it lets an update replace the values that the next read returns.
struct FinanceRates {
  QJsonObject values = sample::adminSample(QStringLiteral("advertisement-rates")).object();
};

void installAdvertisements(StandinServer &server) {
  auto others = std::make_shared<QJsonArray>(otherCompaniesCampaigns());
  // The handlers keep this plain pointer and use it at each request, so the server must outlive
  // them.
  const StandinServer *host = &server;
  server.route("GET", QStringLiteral("/api/admin/advertisements"),
               sample::adminOnly([others, host](const StandinRequest &request) {
                 const QString status = request.query.queryItemValue(QStringLiteral("status"));
                 // Fetching the company's campaigns within the request brings in changes made
                 // since the last one. They come first in the list, and the status filter then
                 // applies to both sources alike.
                 QJsonArray all = sampleCompanyCampaigns(sample::companyCampaigns(*host));
                 for (const QJsonValue &c : std::as_const(*others)) all.append(c);
                 QJsonArray found;
                 for (const QJsonValue &c : std::as_const(all))
                   if (status.isEmpty() || c.toObject().value(QStringLiteral("status")).toString() == status)
                     found.append(c);
                 return StandinResponse::json(financePage(found));
               }));
  server.route(
      "POST", QStringLiteral("/api/admin/advertisements/{id}/review"),
      sample::adminOnly([others, host](const StandinRequest &request) {
        const QJsonObject body = request.json();
        const QString status = body.value(QStringLiteral("status")).toString();
        const QString reason = body.value(QStringLiteral("reason")).toString().trimmed();
        if (!QStringList{QStringLiteral("approved"), QStringLiteral("paused"), QStringLiteral("rejected")}.contains(
                status))
          return financeRefused(QStringLiteral("The selected status is invalid."));
        // The reason was trimmed above, so one made of spaces counts as missing.
        if (status == QLatin1StringView("rejected") && reason.isEmpty())
          return financeRefused(QStringLiteral("A rejection needs a reason for the advertiser."));
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        const sample::CompanyCampaigns own = sample::companyCampaigns(*host);
        // The sample company is asked first, and a true result ends the request, without a "data"
        // record in the answer. On false the search goes on among the other companies. Ids must
        // therefore not overlap between the two sources, or the other company's campaign could not
        // be reached.
        if (own.review && own.review(id, status, reason))
          return StandinResponse::json(
              QJsonObject{{QStringLiteral("message"), QStringLiteral("Advertisement reviewed.")}});
        for (qsizetype i = 0; i < others->size(); ++i) {
          QJsonObject record = (*others)[i].toObject();
          if (record.value(QStringLiteral("id")).toInteger() != id) continue;
          record.insert(QStringLiteral("status"), status);
          // Approving or pausing removes an earlier reason, so a campaign rejected before and
          // approved now no longer shows why it was turned down.
          if (status == QLatin1StringView("rejected"))
            record.insert(QStringLiteral("rejection_reason"), reason);
          else
            record.remove(QStringLiteral("rejection_reason"));
          (*others)[i] = record;
          return StandinResponse::json(
              QJsonObject{{QStringLiteral("message"), QStringLiteral("Advertisement reviewed.")},
                          {QStringLiteral("data"), record}});
        }
        return financeRefused(QStringLiteral("Advertisement not found."), 404);
      }));

  auto rates = std::make_shared<FinanceRates>();
  server.route("GET", QStringLiteral("/api/admin/advertisements/rates"),
               sample::adminOnly([rates](const StandinRequest &) {
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), rates->values}});
               }));
  server.route("PUT", QStringLiteral("/api/admin/advertisements/rates"),
               sample::adminOnly([rates](const StandinRequest &request) {
                 const QJsonObject body = request.json();
                 // The new rates are gathered apart from the stored ones, so a bad value in the
                 // third key does not leave the first two already changed.
                 QJsonObject next;
                 for (const char *key : {"impression_cents", "click_cents", "chat_started_cents"}) {
                   const QJsonValue value = body.value(QLatin1StringView(key));
                   // Zero is a valid rate. A missing key, text or a fraction such as 1.5 becomes
                   // -1 and is refused on the next line.
                   const qint64 cents = value.isDouble() ? value.toInteger(-1) : -1;
                   if (cents < 0) return financeRefused(QStringLiteral("The rates must be whole cents, zero or more."));
                   next.insert(QLatin1StringView(key), cents);
                 }
                 const QString colour = body.value(QStringLiteral("highlight_color")).toString();
                 // Only capital letters are accepted: #31C48D passes and #31c48d is refused. Being
                 // static, the expression is built once and reused by later requests.
                 static const QRegularExpression kHex(QStringLiteral("^#[0-9A-F]{6}$"));
                 if (!kHex.match(colour).hasMatch())
                   return financeRefused(QStringLiteral("The highlight color must be a hex color such as #31C48D."));
                 next.insert(QStringLiteral("highlight_color"), colour);
                 // Replaces the whole object, so the stored rates hold just the four keys checked
                 // here and other keys in the body are dropped.
                 rates->values = next;
                 return StandinResponse::json(
                     QJsonObject{{QStringLiteral("message"), QStringLiteral("Advertisement rates updated.")},
                                 {QStringLiteral("data"), next}});
               }));
}

}  // namespace

void installSampleAdminFinance(StandinServer &server) {
  installPayments(server);
  installAdvertisements(server);
}
