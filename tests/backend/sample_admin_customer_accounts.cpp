/*
 * Lists the customer accounts and lets the administrator grant a plan or add advertising balance,
 * both confirmed by a verification code. The handlers share one CustomerStore with the plans, the
 * accounts and the open SMS challenges. A client uses the authenticator's code or first asks for
 * an SMS challenge, then sends the code along with the change. The change finds the user, checks
 * the code and then the other fields, and only after that writes the account back, so a refusal
 * leaves the account as it was.
 */
#include "backend/sample_admin_customer_accounts.h"

#include "backend/sample_admin.h"
#include "backend/sample_advertisements.h"
#include "backend/standin_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QRandomGenerator>

namespace {

// Fields the plan lacks are left out, since inserting an undefined value adds no key; an empty
// plan gives an empty summary.
QJsonObject planSummary(const QJsonObject &plan) {
  return QJsonObject{{QStringLiteral("id"), plan.value(QStringLiteral("id"))},
                     {QStringLiteral("code"), plan.value(QStringLiteral("code"))},
                     {QStringLiteral("name"), plan.value(QStringLiteral("name"))}};
}

// An unknown code gives an empty object, not an error.
QJsonObject planByCode(const QJsonArray &plans, const QString &code) {
  for (const QJsonValue &plan : plans)
    if (plan.toObject().value(QStringLiteral("code")).toString() == code) return plan.toObject();
  return {};
}

// The sample account's company first; the administrators credited it the advertising it paid for.
// The file names a plan by its code alone and its period by the days until it ends
// ("period_days"); the accounts carry the plan's summary and the end date from today.
QJsonArray customers(const QJsonArray &plans) {
  // Read once, so that all the accounts count from the same day even if midnight passes during the
  // loop.
  const QDate today = QDate::currentDate();
  QJsonArray out = sample::adminSample(QStringLiteral("customer-accounts")).array();
  for (qsizetype i = 0; i < out.size(); ++i) {
    QJsonObject account = out[i].toObject();
    QJsonObject access = account.value(QStringLiteral("plan_access")).toObject();
    // An account whose plan is not an object, such as null, keeps its access as the file gives it.
    if (access.value(QStringLiteral("plan")).isObject()) {
      const QString code = access[QStringLiteral("plan")][QStringLiteral("code")].toString();
      access.insert(QStringLiteral("plan"), planSummary(planByCode(plans, code)));
      // take() also removes the field, so the answer carries the date and not the number of days.
      // On 10 January, 30 days give 9 February. Without a number, no end date is set here.
      if (const QJsonValue days = access.take(QStringLiteral("period_days")); days.isDouble())
        access.insert(QStringLiteral("current_period_ends_at"), today.addDays(days.toInteger()).toString(Qt::ISODate));
    }
    account.insert(QStringLiteral("plan_access"), access);
    if (account.value(QStringLiteral("id")).toInteger() == 1) {
      QJsonObject balance = account.value(QStringLiteral("advertising_balance")).toObject();
      // Takes the amount from the advertisements' constant instead of the file, so the two cannot
      // drift apart; the other fields of the balance stay as the file has them.
      balance.insert(QStringLiteral("admin_credit_cents"), sample::kAdvertisingPaidCents);
      account.insert(QStringLiteral("advertising_balance"), balance);
    }
    out[i] = account;
  }
  return out;
}

bool matches(const QJsonObject &account, const QString &search) {
  // An account without a company gives empty text for the company name, so it can still be found
  // by its name, phone or email.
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

// Owned jointly by the handlers that capture it, so it lives as long as one of them does.
struct CustomerStore {
  // A shared pointer and not a copy: a grant reads the plans as they are at the time of the
  // request.
  std::shared_ptr<QJsonArray> plans;
  QJsonArray accounts;
  QHash<QString, QString> challenges;  // SMS challenge id -> its code
  // Goes up with each challenge, so no two in the same store share an id.
  int nextChallenge = 1;

  qsizetype indexOf(const QString &id) const {
    for (qsizetype i = 0; i < accounts.size(); ++i)
      if (QString::number(accounts[i].toObject().value(QStringLiteral("id")).toInteger()) == id) return i;
    return -1;
  }

  // The verification that comes with a change: the authenticator's code, or the code of a held
  // SMS challenge, which is used up either way.
  bool verified(const QJsonObject &body) {
    // Not a plain test: a matching SMS code changes the store, so call this once for each request.
    const QString method = body.value(QStringLiteral("verification_method")).toString();
    const QString code = body.value(QStringLiteral("verification_code")).toString();
    // The authenticator's code is a constant and is not used up, so it can confirm one change
    // after another.
    if (method == QLatin1String("totp")) return code == QLatin1String(sample::kAdminAuthenticatorCode);
    if (method != QLatin1String("sms")) return false;
    const QString challenge = body.value(QStringLiteral("otp_challenge_id")).toString();
    // The contains() test is needed because value() gives empty text for an unknown challenge,
    // which would equal the code of a request that sends none.
    if (!challenges.contains(challenge) || challenges.value(challenge) != code) return false;
    // A code that matched cannot confirm a second change, even if the first one is then refused
    // for another reason.
    challenges.remove(challenge);
    return true;
  }
};

// The last day of a grant; none for a unit the stand-in does not know.
QDate grantEnd(const QString &unit, qint64 value) {
  // Weeks are counted as days, so 2 weeks add 14. Months and years follow the calendar, and Qt
  // moves a day that does not exist to the end of the month: one month after 31 January is the
  // last day of February.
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
  // Copies the plan summaries into the accounts, so `plans` must not be null and must be filled by
  // now.
  store->accounts = customers(*plans);

  server.route("GET", QStringLiteral("/api/admin/customer-accounts"),
               sample::adminOnly([store](const StandinRequest &request) {
                 // Full decoding matters for phone numbers: "%2B383" becomes "+383", whereas the
                 // default form would leave the plus sign encoded.
                 const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
                 QJsonArray found;
                 for (const QJsonValue &account : store->accounts)
                   if (search.isEmpty() || matches(account.toObject(), search)) found.append(account);
                 // The page sits inside the answer's own "data", so the accounts are at data.data.
                 // Everything found goes on this one page, and the total is the number found, not
                 // the number held.
                 const QJsonObject page{{QStringLiteral("data"), found},
                                        {QStringLiteral("current_page"), 1},
                                        {QStringLiteral("per_page"), 100},
                                        {QStringLiteral("total"), found.size()}};
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), page}});
               }));

  server.route(
      "POST", QStringLiteral("/api/admin/finance/verification/sms"), sample::adminOnly([store](const StandinRequest &) {
        const QString id = QStringLiteral("fin-sms-%1").arg(store->nextChallenge++);
        // The upper bound is exclusive, so the code runs from 100000 to 999999 and has six digits
        // without padding.
        const QString code =
            QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(100000, 1000000), 6, 10, QChar('0'));
        store->challenges.insert(id, code);
        // The code goes back in the answer as well, so a client can finish the step without
        // receiving an SMS.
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
                 // Comes before the checks of the plan, period and reason: a request with a good
                 // SMS code but a short reason uses up its challenge, and the next try needs a new
                 // one.
                 if (!store->verified(body)) return refused(QStringLiteral("The verification code is invalid."));
                 QJsonObject plan;
                 // Compares the ids as integers; if none is equal, `plan` stays empty and the
                 // request is refused below.
                 for (const QJsonValue &entry : *store->plans)
                   if (entry.toObject().value(QStringLiteral("id")).toInteger() ==
                       body.value(QStringLiteral("plan_id")).toInteger())
                     plan = entry.toObject();
                 if (plan.isEmpty()) return refused(QStringLiteral("The selected plan is invalid."));
                 const QDate ends = grantEnd(body.value(QStringLiteral("duration_unit")).toString(),
                                             body.value(QStringLiteral("duration_value")).toInteger());
                 // Both tests are needed: 0 or -1 days would still give a valid date, today or
                 // yesterday, while an unknown unit gives an invalid one whatever the value.
                 if (body.value(QStringLiteral("duration_value")).toInteger() < 1 || !ends.isValid())
                   return refused(QStringLiteral("The grant period is invalid."));
                 // Counted after trimming: "  too short " has nine characters left and is refused.
                 if (body.value(QStringLiteral("reason")).toString().trimmed().size() < 10)
                   return refused(QStringLiteral("The reason must be at least 10 characters."));
                 QJsonObject account = store->accounts[at].toObject();
                 // Replaces the whole plan access, so no field of the former plan or its billing
                 // stays behind.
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
                 // Whole cents only: toInteger() gives 0 for an absent value, for text and for a
                 // fraction such as 12.5, and the next check refuses it.
                 const qint64 amount = body.value(QStringLiteral("amount_cents")).toInteger();
                 if (amount < 1) return refused(QStringLiteral("The amount must be at least 0.01 EUR."));
                 if (body.value(QStringLiteral("reason")).toString().trimmed().size() < 10)
                   return refused(QStringLiteral("The reason must be at least 10 characters."));
                 QJsonObject account = store->accounts[at].toObject();
                 QJsonObject balance = account.value(QStringLiteral("advertising_balance")).toObject();
                 // The credit raises what can be spent and the total given by administrators
                 // alike: 250 added to 500 and 2000 makes 750 and 2250. An absent field counts as
                 // 0.
                 for (const QString key : {QStringLiteral("available_cents"), QStringLiteral("admin_credit_cents")})
                   balance.insert(key, balance.value(key).toInteger() + amount);
                 account.insert(QStringLiteral("advertising_balance"), balance);
                 // The account and its balance are copies, so the credit takes effect only with
                 // this assignment.
                 store->accounts[at] = account;
                 return StandinResponse::json(
                     QJsonObject{{QStringLiteral("message"), QStringLiteral("Advertising balance added.")}});
               }));
}
