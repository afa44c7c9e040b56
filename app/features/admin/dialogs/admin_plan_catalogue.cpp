/*
 * Translates the loosely typed members of a plan's JSON into display text, and the editor's limits
 * text back into JSON. planCard() reads the keys and values, passes them through the label
 * functions and keeps the lines that have text. The plan dialog fills its price, limits and
 * entitlements fields from the text forms and uses parsePlanLimits() for the way back. Nothing
 * here keeps state between calls.
 */
#include "features/admin/dialogs/admin_plan_catalogue.h"

#include "core/records/json_read.h"
#include "features/admin/format/admin_colors.h"
#include "features/admin/format/admin_format.h"
#include "shared/money_text.h"

namespace admin_plans {

namespace {

const QString kJoin = QStringLiteral("  - ");

QString member(const JsonObject &plan, const char *key) {
  return json_read::textForm(plan.value(QLatin1StringView(key)));
}

}  // namespace

// Gives the keys as stored; planEntitlementLabel() turns them into wording. From {"analytics":
// true, "team_access": false} only analytics comes out, while a list keeps every item, repeats
// included.
QStringList entitlementLabels(const JsonValue &value) {
  QStringList keys;
  if (value.isArray()) {
    for (const JsonValue &item : value.toArray()) keys.append(json_read::textForm(item));
  } else if (value.isMap()) {
    const JsonObject entitlements = value.toMap();
    for (auto it = entitlements.begin(); it != entitlements.end(); ++it)
      if (it.value().isTrue()) keys.append(json_read::textForm(it.key()));
  }
  return keys;
}

QString planEntitlementLabel(const QString &key) {
  if (key == QLatin1StringView("sponsored_posts")) return QStringLiteral("Sponsored campaigns, paid from ad balance");
  if (key == QLatin1StringView("analytics")) return QStringLiteral("Campaign analytics");
  if (key == QLatin1StringView("team_access")) return QStringLiteral("Team access");
  if (key == QLatin1StringView("post_exchange")) return QStringLiteral("Post loads and vehicles");
  if (key == QLatin1StringView("browse_exchange")) return QStringLiteral("Browse exchange");
  return admin_format::humanize(key);
}

// Loads and vehicles are each known under two keys with the same wording.
QString planLimitLabel(const QString &key, const JsonValue &value) {
  const QString shown = json_read::textForm(value);
  if (key == QLatin1StringView("active_campaigns")) return QStringLiteral("Active campaigns: ") + shown;
  if (key == QLatin1StringView("loads") || key == QLatin1StringView("active_loads"))
    return QStringLiteral("Active loads: ") + shown;
  if (key == QLatin1StringView("vehicles") || key == QLatin1StringView("active_vehicles"))
    return QStringLiteral("Active vehicles: ") + shown;
  if (key == QLatin1StringView("members")) return QStringLiteral("Members: ") + shown;
  return admin_format::humanize(key) + QStringLiteral(": ") + shown;
}

JsonObject parsePlanLimits(const QString &text) {
  JsonObject limits;
  for (const QString &line : text.split(QLatin1Char('\n'))) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Covers a line without "=" (-1) and one that starts with it (0); a key made only of spaces is
    // caught after trimming.
    if (equals <= 0) continue;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    if (key.isEmpty()) continue;
    bool whole = false;
    // loads=007 is stored as the number 7, while 1.5, an empty value and a number beyond qint64
    // stay text.
    const qint64 number = value.toLongLong(&whole);
    // A repeated key keeps its first place and takes the later value.
    limits.insert(key, whole ? JsonValue(number) : JsonValue(value));
  }
  return limits;
}

// Not an exact inverse of parsePlanLimits(): a stored text "5" is written like the number 5 and
// would be read back as a number. PlanDialog sends the stored object while the field is untouched,
// so this matters only after an edit.
QString planLimitsText(const JsonValue &limits) {
  if (!limits.isMap()) return {};
  QStringList lines;
  const JsonObject entries = limits.toMap();
  for (auto it = entries.begin(); it != entries.end(); ++it)
    lines.append(json_read::textForm(it.key()) + QLatin1Char('=') + json_read::textForm(it.value()));
  return lines.join(QLatin1Char('\n'));
}

QString planPriceText(const JsonValue &priceCents) { return centsText(jsonWholeNumber(priceCents).value_or(0)); }

AdminCard planCard(const JsonObject &plan, const QString &key) {
  AdminCard card;
  card.key = key;
  card.leading = AdminCard::Leading::Icon;
  const bool active = plan.value(QLatin1StringView("is_active")).isTrue();
  card.leadingText = active ? QStringLiteral("workspace_premium") : QStringLiteral("pause_circle");
  // The plan's own colour, as customers see it on its card; a paused plan stays muted.
  if (active) card.leadingColour = admin_colors::hexColor(member(plan, "highlight_color"));
  // A plan named Pro at 4990 cents, in EUR and per month, gives "Pro  - 49.90 EUR/month".
  card.title = member(plan, "name") + kJoin + planPriceText(plan.value(QLatin1StringView("price_cents"))) +
               QLatin1Char(' ') + member(plan, "currency") + QLatin1Char('/') + member(plan, "billing_interval");

  QStringList limits;
  const JsonValue limitsValue = plan.value(QLatin1StringView("limits"));
  if (limitsValue.isMap()) {
    const JsonObject entries = limitsValue.toMap();
    for (auto it = entries.begin(); it != entries.end(); ++it)
      limits.append(planLimitLabel(json_read::textForm(it.key()), it.value()));
  }
  QStringList entitlements;
  for (const QString &entitlement : entitlementLabels(plan.value(QLatin1StringView("entitlements"))))
    entitlements.append(planEntitlementLabel(entitlement));
  const QString stripe = member(plan, "stripe_price_id");
  // The order here is the order on the card. Joining an empty list gives an empty string, so a
  // plan without limits or entitlements gets no blank line.
  for (const QString &line : {member(plan, "description"), limits.join(kJoin), entitlements.join(kJoin),
                              stripe.isEmpty() ? QString() : QStringLiteral("Stripe: ") + stripe})
    if (!line.isEmpty()) card.subtitles.append(line);

  card.buttons = {{kEditPlan, QStringLiteral("edit_outlined"), QStringLiteral("Edit plan")}};
  card.clickKey = kEditPlan;
  return card;
}

}  // namespace admin_plans
