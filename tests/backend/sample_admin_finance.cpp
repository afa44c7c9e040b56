#include "backend/sample_admin_finance.h"

#include "backend/sample_admin.h"
#include "backend/sample_advertisements.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <memory>

namespace {

StandinResponse financeRefused(const QString &message, int status = 422) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), message}}, status);
}

QJsonObject financeCompany(int id, const char *name) {
  return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("company_name"), QString::fromUtf8(name)}};
}

QString financeHoursAgo(int hours) {
  return QDateTime::currentDateTimeUtc().addSecs(qint64(-hours) * 3600).toString(Qt::ISODateWithMs);
}

QString financeDaysFromNow(int days) {
  QDateTime at = QDateTime::currentDateTimeUtc().addDays(days);
  at.setTime(QTime(6, 0));
  return at.toString(Qt::ISODateWithMs);
}

// ---- Payments ---------------------------------------------------------------------------------

struct FinancePayment {
  int id;
  int financeCompany;
  const char *companyName;
  qint64 amount;
  qint64 refunded;
  const char *currency;
  const char *status;
  const char *intent;  // empty: none recorded
  int paidHoursAgo;    // below 0: never paid
  const char *description;
};

// Subscriptions and advertising credit of several companies in every status the provider
// reports; one was recorded without its payment intent.
QJsonArray financePayments() {
  static const QList<FinancePayment> kPayments{
      {3125, 7, "Krasniqi Transport Sh.p.k.", 4990, 0, "EUR", "succeeded", "pi_3PkQ7cL2vXkR0aZ91kD4mF7e", 3,
       "Business plan, monthly"},
      {3124, 12, "Balkan Cargo Logistics", 99000, 0, "EUR", "succeeded", "pi_3PkP2aL2vXkR0aZ90wB1tQ5s", 9,
       "Enterprise plan, yearly"},
      {3123, 15, "Vardar Freight DOOEL", 25000, 0, "EUR", "processing", "pi_3PkOzqL2vXkR0aZ91hN6cV2u", -1,
       "Advertising credit"},
      {3122, 112, "Wagner Spedition GmbH", 4990, 2000, "EUR", "partially_refunded", "pi_3PkNvbL2vXkR0aZ90pR8yJ3d", 27,
       "Business plan, monthly"},
      {3121, 19, "Ibar Logistika DOO", 1990, 0, "EUR", "failed", "pi_3PkMs1L2vXkR0aZ91cE2gH8w", -1,
       "Starter plan, monthly"},
      {3120, 113, "Keller Transporte", 50000, 50000, "EUR", "refunded", "pi_3PkLpoL2vXkR0aZ90xT4kM1n", 52,
       "Advertising credit"},
      {3119, 107, "Petrović Logistika d.o.o.", 4990, 0, "EUR", "succeeded", "pi_3PkKm9L2vXkR0aZ91sW7pD6b", 70,
       "Business plan, monthly"},
      {3118, 23, "Dardania Trans Sh.p.k.", 10000, 0, "EUR", "succeeded", "", 75, "Advertising credit (bank transfer)"},
      {3117, 7, "Krasniqi Transport Sh.p.k.", 100000, 0, "EUR", "succeeded", "pi_3PkJ4xL2vXkR0aZ90eY3rA9c", 96,
       "Advertising credit"},
      {3116, 12, "Balkan Cargo Logistics", 30000, 12550, "EUR", "partially_refunded", "pi_3PkI1cL2vXkR0aZ91nU5wF2q",
       120, "Advertising credit"},
      {3115, 15, "Vardar Freight DOOEL", 4990, 0, "EUR", "succeeded", "pi_3PkGy7L2vXkR0aZ90jK1sZ4x", 144,
       "Business plan, monthly"},
      {3114, 19, "Ibar Logistika DOO", 1990, 0, "EUR", "failed", "pi_3PkFveL2vXkR0aZ91aG8hB3m", -1,
       "Starter plan, monthly"},
      {3113, 112, "Wagner Spedition GmbH", 75000, 0, "EUR", "succeeded", "pi_3PkEs2L2vXkR0aZ90rL6dN7t", 170,
       "Advertising credit"},
      {3112, 113, "Keller Transporte", 4990, 4990, "EUR", "refunded", "pi_3PkDpkL2vXkR0aZ91yC9qP1v", 196,
       "Business plan, monthly"},
      {3111, 107, "Petrović Logistika d.o.o.", 15000, 0, "EUR", "processing", "pi_3PkCm4L2vXkR0aZ90fH2uS8k", -1,
       "Advertising credit"},
      {3110, 23, "Dardania Trans Sh.p.k.", 1990, 0, "EUR", "succeeded", "pi_3PkBjaL2vXkR0aZ91mV4iE6y", 240,
       "Starter plan, monthly"},
      {3109, 7, "Krasniqi Transport Sh.p.k.", 4990, 0, "EUR", "succeeded", "pi_3PkAgvL2vXkR0aZ90dQ7oW2r", 744,
       "Business plan, monthly"},
      {3108, 12, "Balkan Cargo Logistics", 20000, 5000, "EUR", "partially_refunded", "pi_3Pk9dgL2vXkR0aZ91tX3bR5j", 760,
       "Advertising credit"},
      {3107, 15, "Vardar Freight DOOEL", 99000, 0, "EUR", "succeeded", "pi_3Pk8a1L2vXkR0aZ90kB6nT9h", 800,
       "Enterprise plan, yearly"},
      {3106, 19, "Ibar Logistika DOO", 1990, 0, "EUR", "succeeded", "pi_3Pk7XmL2vXkR0aZ91wF1cY4g", 820,
       "Starter plan, monthly"},
      {3105, 112, "Wagner Spedition GmbH", 4990, 0, "EUR", "succeeded", "pi_3Pk6UsL2vXkR0aZ90pZ8vK2f", 840,
       "Business plan, monthly"},
      {3104, 113, "Keller Transporte", 12000, 0, "EUR", "failed", "pi_3Pk5RfL2vXkR0aZ91hJ5mL7e", -1,
       "Advertising credit"},
      {3103, 107, "Petrović Logistika d.o.o.", 4990, 0, "EUR", "succeeded", "pi_3Pk4OqL2vXkR0aZ90cN2xU1d", 860,
       "Business plan, monthly"},
      {3102, 23, "Dardania Trans Sh.p.k.", 1990, 1990, "EUR", "refunded", "pi_3Pk3LbL2vXkR0aZ91sD9aO6c", 900,
       "Starter plan, monthly"},
      {3101, 7, "Krasniqi Transport Sh.p.k.", 50000, 0, "EUR", "succeeded", "pi_3Pk2IwL2vXkR0aZ90gR4eI3b", 1500,
       "Advertising credit"},
  };
  QJsonArray out;
  for (const FinancePayment &p : kPayments) {
    QJsonObject payment{{QStringLiteral("id"), p.id},
                        {QStringLiteral("company_id"), p.financeCompany},
                        {QStringLiteral("company"), financeCompany(p.financeCompany, p.companyName)},
                        {QStringLiteral("amount_cents"), p.amount},
                        {QStringLiteral("refunded_cents"), p.refunded},
                        {QStringLiteral("currency"), QString::fromLatin1(p.currency)},
                        {QStringLiteral("status"), QString::fromLatin1(p.status)},
                        {QStringLiteral("description"), QString::fromUtf8(p.description)},
                        {QStringLiteral("created_at"), financeHoursAgo(qMax(p.paidHoursAgo, 1))}};
    if (*p.intent) payment.insert(QStringLiteral("stripe_payment_intent_id"), QString::fromLatin1(p.intent));
    if (p.paidHoursAgo >= 0) payment.insert(QStringLiteral("paid_at"), financeHoursAgo(p.paidHoursAgo));
    out.append(payment);
  }
  return out;
}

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
          const qint64 amount = amountValue.isDouble() ? amountValue.toInteger(-1) : -1;
          const qint64 paid = payment.value(QStringLiteral("amount_cents")).toInteger();
          const qint64 refunded = payment.value(QStringLiteral("refunded_cents")).toInteger();
          if (payment.value(QStringLiteral("stripe_payment_intent_id")).toString().isEmpty())
            return financeRefused(QStringLiteral("This payment has no Stripe payment intent to refund."));
          if (amount < 1) return financeRefused(QStringLiteral("The refund amount must be at least 1 cent."));
          if (amount > paid - refunded)
            return financeRefused(QStringLiteral("The refund exceeds the refundable amount."));
          if (body.value(QStringLiteral("reason")).toString().trimmed().size() < 5)
            return financeRefused(QStringLiteral("Give a reason of at least 5 characters."));
          payment.insert(QStringLiteral("refunded_cents"), refunded + amount);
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

struct FinanceAd {
  int id;
  int financeCompany;
  const char *companyName;
  const char *creator;
  const char *type;
  const char *title;  // empty: none
  const char *status;
  qint64 budget;
  qint64 spent;
  int startDay;
  int endDay;
  int metricDays;         // rows of daily figures
  const char *countries;  // comma-separated; empty: none
  const char *reason;     // rejection reason; empty: none
};

QJsonArray financeDailyMetrics(int id, int days) {
  QJsonArray rows;
  const QDate today = QDate::currentDate();
  for (int day = days - 1; day >= 0; --day) {
    const qint64 impressions = 140 + (id * 41 + day * 67) % 310;
    const qint64 clicks = impressions / (8 + (id + day) % 7);
    rows.append(QJsonObject{{QStringLiteral("metric_date"), today.addDays(-day).toString(Qt::ISODate)},
                            {QStringLiteral("impressions"), impressions},
                            {QStringLiteral("clicks"), clicks},
                            {QStringLiteral("chats_started"), clicks / 9}});
  }
  return rows;
}

// Campaigns of the other companies, in every status.
QJsonArray otherCompaniesCampaigns() {
  static const QList<FinanceAd> kAds{
      {631, 12, "Balkan Cargo Logistics", "Elira Hoxha", "sponsored_load", "Durrës port pick-ups every Monday",
       "pending_review", 40000, 0, 2, 30, 0, "AL,XK,MK", ""},
      {630, 112, "Wagner Spedition GmbH", "Monika Wagner", "banner", "Wagner: Balkan–DACH groupage in 48 hours",
       "active", 120000, 46350, -12, 18, 12, "DE,AT,CH", ""},
      {629, 15, "Vardar Freight DOOEL", "Goran Trajkovski", "sponsored_vehicle", "Mega trailer free in Skopje",
       "approved", 9000, 0, 1, 10, 0, "", ""},
      {628, 113, "Keller Transporte", "Sabine Keller", "banner", "Call us now: +49 171 000 000", "rejected", 15000, 0,
       -3, 20, 0, "DE", "Banners may not show phone numbers; customers reach you in the chat."},
      {627, 107, "Petrović Logistika d.o.o.", "Jelena Petrović", "sponsored_load", "", "draft", 5000, 0, 4, 14, 0, "",
       ""},
      {626, 19, "Ibar Logistika DOO", "Marko Petrović", "sponsored_load", "Kraljevo to Ljubljana, tilt trailer",
       "pending_payment", 7500, 0, 3, 17, 0, "RS,SI", ""},
      {625, 23, "Dardania Trans Sh.p.k.", "Besnik Gashi", "sponsored_vehicle", "Frigo truck free in Prizren", "paused",
       11000, 4120, -15, 6, 9, "XK", ""},
      {624, 112, "Wagner Spedition GmbH", "Monika Wagner", "sponsored_load", "Winter tyres, Stuttgart to Prishtinë",
       "expired", 18000, 17960, -60, -30, 14, "DE,XK", ""},
      {623, 0, "", "", "banner", "Weekend express Tirana to Podgorica", "pending_review", 2500, 0, 5, 12, 0, "", ""},
  };
  QJsonArray out;
  for (const FinanceAd &ad : kAds) {
    QJsonObject record{{QStringLiteral("id"), ad.id},
                       {QStringLiteral("company_id"), ad.financeCompany},
                       {QStringLiteral("type"), QString::fromLatin1(ad.type)},
                       {QStringLiteral("status"), QString::fromLatin1(ad.status)},
                       {QStringLiteral("budget_cents"), ad.budget},
                       {QStringLiteral("spent_cents"), ad.spent},
                       {QStringLiteral("starts_at"), financeDaysFromNow(ad.startDay)},
                       {QStringLiteral("ends_at"), financeDaysFromNow(ad.endDay)}};
    if (*ad.title) record.insert(QStringLiteral("title"), QString::fromUtf8(ad.title));
    if (ad.financeCompany) record.insert(QStringLiteral("company"), financeCompany(ad.financeCompany, ad.companyName));
    if (*ad.creator)
      record.insert(QStringLiteral("created_by"), QJsonObject{{QStringLiteral("name"), QString::fromUtf8(ad.creator)}});
    if (ad.metricDays) record.insert(QStringLiteral("metrics"), financeDailyMetrics(ad.id, ad.metricDays));
    if (*ad.countries)
      record.insert(QStringLiteral("target_countries"),
                    QJsonArray::fromStringList(QString::fromLatin1(ad.countries).split(QLatin1Char(','))));
    if (*ad.reason) record.insert(QStringLiteral("rejection_reason"), QString::fromUtf8(ad.reason));
    out.append(record);
  }
  return out;
}

// The sample company's campaigns as an administrator sees them: with their owner and creator.
QJsonArray sampleCompanyCampaigns(const sample::CompanyCampaigns &own) {
  QJsonArray out;
  if (!own.records) return out;
  for (const QJsonValue &value : own.records()) {
    QJsonObject record = value.toObject();
    record.insert(QStringLiteral("company"), financeCompany(7, "Krasniqi Transport Sh.p.k."));
    record.insert(QStringLiteral("created_by"),
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Arben Krasniqi")}});
    out.append(record);
  }
  return out;
}

struct FinanceRates {
  QJsonObject values{{QStringLiteral("impression_cents"), 2},
                     {QStringLiteral("click_cents"), 25},
                     {QStringLiteral("chat_started_cents"), 150},
                     {QStringLiteral("highlight_color"), QStringLiteral("#F59E0B")}};
};

void installAdvertisements(StandinServer &server) {
  auto others = std::make_shared<QJsonArray>(otherCompaniesCampaigns());
  const StandinServer *host = &server;
  server.route("GET", QStringLiteral("/api/admin/advertisements"),
               sample::adminOnly([others, host](const StandinRequest &request) {
                 const QString status = request.query.queryItemValue(QStringLiteral("status"));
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
        if (status == QLatin1StringView("rejected") && reason.isEmpty())
          return financeRefused(QStringLiteral("A rejection needs a reason for the advertiser."));
        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
        const sample::CompanyCampaigns own = sample::companyCampaigns(*host);
        if (own.review && own.review(id, status, reason))
          return StandinResponse::json(
              QJsonObject{{QStringLiteral("message"), QStringLiteral("Advertisement reviewed.")}});
        for (qsizetype i = 0; i < others->size(); ++i) {
          QJsonObject record = (*others)[i].toObject();
          if (record.value(QStringLiteral("id")).toInteger() != id) continue;
          record.insert(QStringLiteral("status"), status);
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
                 QJsonObject next;
                 for (const char *key : {"impression_cents", "click_cents", "chat_started_cents"}) {
                   const QJsonValue value = body.value(QLatin1StringView(key));
                   const qint64 cents = value.isDouble() ? value.toInteger(-1) : -1;
                   if (cents < 0) return financeRefused(QStringLiteral("The rates must be whole cents, zero or more."));
                   next.insert(QLatin1StringView(key), cents);
                 }
                 const QString colour = body.value(QStringLiteral("highlight_color")).toString();
                 static const QRegularExpression kHex(QStringLiteral("^#[0-9A-F]{6}$"));
                 if (!kHex.match(colour).hasMatch())
                   return financeRefused(QStringLiteral("The highlight color must be a hex color such as #31C48D."));
                 next.insert(QStringLiteral("highlight_color"), colour);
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
