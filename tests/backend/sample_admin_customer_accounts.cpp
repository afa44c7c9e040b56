#include "backend/sample_admin_customer_accounts.h"

#include "backend/sample_admin.h"
#include "backend/sample_advertisements.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

struct Customer {
  int id;
  const char *name;
  const char *phone;  // null: the account has no phone
  const char *email;
  int companyId;
  const char *company;
  const char *planCode;  // null: no plan access
  const char *provider;
  int periodDays;  // days until the period ends; 0: no end date
  long long availableCents;
  long long adminCreditCents;
};

// The sample account's company first, with what the administrators credited to its advertising.
const Customer kCustomers[] = {
    {1, "Arben Krasniqi", "+38344123456", "arben@krasniqi-transport.example", 7, "Krasniqi Transport Sh.p.k.",
     "business", "stripe", 24, 184250, sample::kAdvertisingPaidCents},
    {11, "Dardan Kelmendi", "+38344777888", "dardan@kelmendi.example", 21, "Kelmendi Transport", "starter", "app_store",
     9, 0, 0},
    {12, "Elira Hoxha", "+355692233445", "elira@balkancargo.example", 12, "Balkan Cargo Logistics", "enterprise_year",
     "stripe", 212, 520000, 150000},
    {13, "Goran Petrovski", "+38970555123", "goran@vardarfreight.example", 15, "Vardar Freight DOOEL", nullptr, nullptr,
     0, 12500, 0},
    {14, "Marta Novak", nullptr, "marta.novak@adriaspedicija.example", 23, "Adria Špedicija d.o.o.", "business",
     "google_play", 17, 43000, 25000},
    {15, "Besnik Gashi", "+38349111222", nullptr, 24, "Gashi Logistics", "starter", "stripe", 3, 0, 0},
    {16, "Jovana Ilić", "+381641234567", "jovana@dunavtrans.example", 25, "Dunav Trans d.o.o.", "business",
     "admin_grant", 40, 99000, 99000},
    {17, "Lukas Brenner", "+436641234567", "l.brenner@alpenspedition.example", 26, "Alpen Spedition GmbH",
     "enterprise_year", "stripe", 301, 1250000, 0},
    {18, "Ardita Berisha", "+38344900111", "ardita@dardaniacargo.example", 27, "Dardania Cargo", nullptr, nullptr, 0, 0,
     0},
    {19, "Nikola Stojanov", "+38971444555", "nikola@ohridexpress.example", 28, "Ohrid Express", "legacy_basic",
     "stripe", 12, 3000, 0},
    {20, "Sara Morina", "+38345333444", "sara@morinafreight.example", 29, "Morina Freight", "business", "app_store", 27,
     67500, 20000},
    {21, "Tomasz Kowalski", "+48601234567", "tomasz@vistula-log.example", 30, "Vistula Logistics Sp. z o.o.", "starter",
     "google_play", 6, 0, 0},
    {22, "Ilir Shala", "+38344222999", "ilir@shalatransport.example", 31, "Shala Transport", "enterprise_year",
     "admin_grant", 88, 300000, 300000},
    {23, "Ana Popescu", "+40722123456", "ana@carpatitrans.example", 32, "Carpați Trans SRL", nullptr, nullptr, 0, 15000,
     15000},
    {24, "Mehmet Yılmaz", "+905321234567", "mehmet@bosphorus-cargo.example", 33, "Bosphorus Cargo A.Ş.", "business",
     "stripe", 14, 210000, 0},
    {25, "Blerta Rexhepi", "+38344555666", "blerta@rexhepi.example", 34, "Rexhepi & Co", "starter", "stripe", 20, 4990,
     0},
    {26, "Stefan Marković", "+381601112233", "stefan@savalogistics.example", 35, "Sava Logistics", "business",
     "google_play", 2, 18000, 0},
    {27, "Hana Dvořák", nullptr, "hana@moravacargo.example", 36, "Morava Cargo s.r.o.", "enterprise_year", "stripe",
     190, 820000, 100000},
    {28, "Fatmir Bytyqi", "+38349777000", "fatmir@bytyqi-trans.example", 37, "Bytyqi Trans", nullptr, nullptr, 0, 0, 0},
    {29, "Kristina Georgieva", "+359888123456", "kristina@rilafreight.example", 38, "Rila Freight EOOD", "starter",
     "app_store", 11, 7500, 0},
};

QJsonObject planSummary(const QJsonObject &plan) {
  return QJsonObject{{QStringLiteral("id"), plan.value(QStringLiteral("id"))},
                     {QStringLiteral("code"), plan.value(QStringLiteral("code"))},
                     {QStringLiteral("name"), plan.value(QStringLiteral("name"))}};
}

QJsonObject planByCode(const QJsonArray &plans, const QString &code) {
  for (const QJsonValue &plan : plans)
    if (plan.toObject().value(QStringLiteral("code")).toString() == code) return plan.toObject();
  return {};
}

QJsonArray customers(const QJsonArray &plans) {
  const QDate today = QDate::currentDate();
  QJsonArray out;
  for (const Customer &c : kCustomers) {
    QJsonObject account{
        {QStringLiteral("id"), c.id},
        {QStringLiteral("name"), QString::fromUtf8(c.name)},
        {QStringLiteral("company"), QJsonObject{{QStringLiteral("id"), c.companyId},
                                                {QStringLiteral("company_name"), QString::fromUtf8(c.company)}}}};
    if (c.phone) account.insert(QStringLiteral("phone"), QString::fromLatin1(c.phone));
    if (c.email) account.insert(QStringLiteral("email"), QString::fromLatin1(c.email));
    QJsonObject access{{QStringLiteral("plan"), QJsonValue::Null}};
    if (c.planCode) {
      access.insert(QStringLiteral("plan"), planSummary(planByCode(plans, QString::fromLatin1(c.planCode))));
      access.insert(QStringLiteral("billing_provider"), QString::fromLatin1(c.provider));
      access.insert(QStringLiteral("status"), QStringLiteral("active"));
      if (c.periodDays > 0)
        access.insert(QStringLiteral("current_period_ends_at"), today.addDays(c.periodDays).toString(Qt::ISODate));
    }
    account.insert(QStringLiteral("plan_access"), access);
    account.insert(QStringLiteral("advertising_balance"),
                   QJsonObject{{QStringLiteral("available_cents"), c.availableCents},
                               {QStringLiteral("admin_credit_cents"), c.adminCreditCents}});
    out.append(account);
  }
  return out;
}

bool matches(const QJsonObject &account, const QString &search) {
  const QStringList fields{
      account.value(QStringLiteral("name")).toString(), account.value(QStringLiteral("phone")).toString(),
      account.value(QStringLiteral("email")).toString(),
      account.value(QStringLiteral("company")).toObject().value(QStringLiteral("company_name")).toString()};
  for (const QString &field : fields)
    if (field.contains(search, Qt::CaseInsensitive)) return true;
  return false;
}

StandinResponse refused(const QString &message, int status = 422) {
  return StandinResponse::json(QJsonObject{{QStringLiteral("message"), message}}, status);
}

struct CustomerStore {
  std::shared_ptr<QJsonArray> plans;
  QJsonArray accounts;
  QHash<QString, QString> challenges;  // SMS challenge id -> its code
  int nextChallenge = 1;

  qsizetype indexOf(const QString &id) const {
    for (qsizetype i = 0; i < accounts.size(); ++i)
      if (QString::number(accounts[i].toObject().value(QStringLiteral("id")).toInteger()) == id) return i;
    return -1;
  }

  // The verification that comes with a change: the authenticator's code, or the code of a held
  // SMS challenge, which is used up either way.
  bool verified(const QJsonObject &body) {
    const QString method = body.value(QStringLiteral("verification_method")).toString();
    const QString code = body.value(QStringLiteral("verification_code")).toString();
    if (method == QLatin1String("totp")) return code == QLatin1String(sample::kAdminAuthenticatorCode);
    if (method != QLatin1String("sms")) return false;
    const QString challenge = body.value(QStringLiteral("otp_challenge_id")).toString();
    if (!challenges.contains(challenge) || challenges.value(challenge) != code) return false;
    challenges.remove(challenge);
    return true;
  }
};

// The last day of a grant; none for a unit the stand-in does not know.
QDate grantEnd(const QString &unit, qint64 value) {
  const QDate today = QDate::currentDate();
  if (unit == QLatin1String("day")) return today.addDays(value);
  if (unit == QLatin1String("week")) return today.addDays(7 * value);
  if (unit == QLatin1String("month")) return today.addMonths(int(value));
  if (unit == QLatin1String("year")) return today.addYears(int(value));
  return {};
}

}  // namespace

void installSampleAdminCustomerAccounts(StandinServer &server, std::shared_ptr<QJsonArray> plans) {
  auto store = std::make_shared<CustomerStore>();
  store->plans = plans;
  store->accounts = customers(*plans);

  server.route("GET", QStringLiteral("/api/admin/customer-accounts"),
               sample::adminOnly([store](const StandinRequest &request) {
                 const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
                 QJsonArray found;
                 for (const QJsonValue &account : store->accounts)
                   if (search.isEmpty() || matches(account.toObject(), search)) found.append(account);
                 const QJsonObject page{{QStringLiteral("data"), found},
                                        {QStringLiteral("current_page"), 1},
                                        {QStringLiteral("per_page"), 100},
                                        {QStringLiteral("total"), found.size()}};
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), page}});
               }));

  server.route(
      "POST", QStringLiteral("/api/admin/finance/verification/sms"), sample::adminOnly([store](const StandinRequest &) {
        const QString id = QStringLiteral("fin-sms-%1").arg(store->nextChallenge++);
        const QString code =
            QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(100000, 1000000), 6, 10, QChar('0'));
        store->challenges.insert(id, code);
        return StandinResponse::json(QJsonObject{{QStringLiteral("challenge_id"), id},
                                                 {QStringLiteral("masked_phone"), QStringLiteral("+383 ** *** 700")},
                                                 {QStringLiteral("delivery_channel"), QStringLiteral("SMS")},
                                                 {QStringLiteral("expires_in"), 300},
                                                 {QStringLiteral("debug_code"), code}});
      }));

  server.route("POST", QStringLiteral("/api/admin/users/{id}/plan-grants"),
               sample::adminOnly([store](const StandinRequest &request) {
                 const qsizetype at = store->indexOf(request.params.value(QStringLiteral("id")));
                 if (at < 0) return refused(QStringLiteral("User not found."), 404);
                 const QJsonObject body = request.json();
                 if (!store->verified(body)) return refused(QStringLiteral("The verification code is invalid."));
                 QJsonObject plan;
                 for (const QJsonValue &entry : *store->plans)
                   if (entry.toObject().value(QStringLiteral("id")).toInteger() ==
                       body.value(QStringLiteral("plan_id")).toInteger())
                     plan = entry.toObject();
                 if (plan.isEmpty()) return refused(QStringLiteral("The selected plan is invalid."));
                 const QDate ends = grantEnd(body.value(QStringLiteral("duration_unit")).toString(),
                                             body.value(QStringLiteral("duration_value")).toInteger());
                 if (body.value(QStringLiteral("duration_value")).toInteger() < 1 || !ends.isValid())
                   return refused(QStringLiteral("The grant period is invalid."));
                 if (body.value(QStringLiteral("reason")).toString().trimmed().size() < 10)
                   return refused(QStringLiteral("The reason must be at least 10 characters."));
                 QJsonObject account = store->accounts[at].toObject();
                 account.insert(QStringLiteral("plan_access"),
                                QJsonObject{{QStringLiteral("plan"), planSummary(plan)},
                                            {QStringLiteral("billing_provider"), QStringLiteral("admin_grant")},
                                            {QStringLiteral("status"), QStringLiteral("active")},
                                            {QStringLiteral("current_period_ends_at"), ends.toString(Qt::ISODate)}});
                 store->accounts[at] = account;
                 return StandinResponse::json(
                     QJsonObject{{QStringLiteral("message"), QStringLiteral("Plan access activated.")}});
               }));

  server.route("POST", QStringLiteral("/api/admin/users/{id}/advertising-balance"),
               sample::adminOnly([store](const StandinRequest &request) {
                 const qsizetype at = store->indexOf(request.params.value(QStringLiteral("id")));
                 if (at < 0) return refused(QStringLiteral("User not found."), 404);
                 const QJsonObject body = request.json();
                 if (!store->verified(body)) return refused(QStringLiteral("The verification code is invalid."));
                 const qint64 amount = body.value(QStringLiteral("amount_cents")).toInteger();
                 if (amount < 1) return refused(QStringLiteral("The amount must be at least 0.01 EUR."));
                 if (body.value(QStringLiteral("reason")).toString().trimmed().size() < 10)
                   return refused(QStringLiteral("The reason must be at least 10 characters."));
                 QJsonObject account = store->accounts[at].toObject();
                 QJsonObject balance = account.value(QStringLiteral("advertising_balance")).toObject();
                 for (const QString key : {QStringLiteral("available_cents"), QStringLiteral("admin_credit_cents")})
                   balance.insert(key, balance.value(key).toInteger() + amount);
                 account.insert(QStringLiteral("advertising_balance"), balance);
                 store->accounts[at] = account;
                 return StandinResponse::json(
                     QJsonObject{{QStringLiteral("message"), QStringLiteral("Advertising balance added.")}});
               }));
}
