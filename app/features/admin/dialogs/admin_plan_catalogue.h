// How the console reads and writes the parts of a subscription plan: the labels of its limits
// and entitlements on the cards, the limits as the editor's "key=value" lines and back, the
// price as an amount with two decimals, and the card of a plan.
#pragma once

#include "core/net/json.h"
#include "features/admin/page_kit/admin_card_list.h"

#include <QString>
#include <QStringList>

namespace admin_plans {

// The entitlement keys of a plan's "entitlements": a list's items as text; an object's keys
// whose value is literally true, in the object's order; nothing for any other value.
QStringList entitlementLabels(const JsonValue &value);
// "Team access" for "team_access", the key humanized when it is not one the service knows.
QString planEntitlementLabel(const QString &key);
// "Members: 5" for ("members", 5), the key humanized when it is not one the service knows.
QString planLimitLabel(const QString &key, const JsonValue &value);

// The limits of the editor's text: one "key=value" per line, split at the first "="; a line
// without a key is skipped, a whole number stays a number and anything else a text, and a
// later line replaces an earlier one of the same key.
JsonObject parsePlanLimits(const QString &text);
// The editor's text of a "limits" value: one "key=value" per line in the object's order; empty
// for anything but an object.
QString planLimitsText(const JsonValue &limits);

// The price of a "price_cents" value as an amount with two decimals: 4990 -> "49.90"; "0.00"
// when the value is no whole number.
QString planPriceText(const JsonValue &priceCents);

// The plan's card: a premium icon while "is_active" is literally true (else a paused one), the
// name with the price, and the description, limits, entitlements and payment price lines that
// are not empty. Its edit button and a click on it both report kEditPlan.
inline const QString kEditPlan = QStringLiteral("edit");
AdminCard planCard(const JsonObject &plan, const QString &key);

}  // namespace admin_plans
