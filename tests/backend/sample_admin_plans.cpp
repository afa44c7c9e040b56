#include "backend/sample_admin_plans.h"

#include "backend/sample_admin.h"
#include "backend/standin_server.h"

#include <QJsonDocument>

namespace {

QJsonArray catalogue() {
  return QJsonDocument::fromJson(R"json([
    {"id": 1, "code": "starter", "name": "Starter", "description": "For owner-operators with one or two trucks.",
     "price_cents": 1990, "currency": "EUR", "billing_interval": "month", "stripe_price_id": "price_1PstarterM",
     "limits": {"members": 2, "loads": 10, "vehicles": 2}, "entitlements": ["post_exchange", "browse_exchange"],
     "highlight_color": "#14B8A6", "is_active": true, "sort_order": 1},
    {"id": 2, "code": "business", "name": "Business", "description": "For growing fleets and forwarders.",
     "price_cents": 4990, "currency": "EUR", "billing_interval": "month", "stripe_price_id": "price_1PbusinessM",
     "limits": {"members": 10, "loads": 100, "vehicles": 25, "active_campaigns": 2},
     "entitlements": ["post_exchange", "browse_exchange", "team_access", "analytics"],
     "highlight_color": "#F59E0B", "is_active": true, "sort_order": 2},
    {"id": 3, "code": "enterprise_year", "name": "Enterprise (yearly)",
     "description": "Unlimited postings, sponsored campaigns and priority support.",
     "price_cents": 99000, "currency": "EUR", "billing_interval": "year", "stripe_price_id": "price_1PenterpriseY",
     "limits": {"members": 50, "loads": "unlimited", "vehicles": "unlimited", "active_campaigns": 10},
     "entitlements": ["post_exchange", "browse_exchange", "team_access", "analytics", "sponsored_posts"],
     "highlight_color": "#6366F1", "is_active": true, "sort_order": 3},
    {"id": 4, "code": "legacy_basic", "name": "Basic (retired)", "description": "No longer offered to new customers.",
     "price_cents": 990, "currency": "EUR", "billing_interval": "month", "stripe_price_id": null,
     "limits": {"members": 1, "loads": 5}, "entitlements": ["browse_exchange"],
     "highlight_color": "#64748B", "is_active": false, "sort_order": 9},
    {"id": 5, "code": "review", "name": "App review", "description": "Full access for the store reviewers' account.",
     "price_cents": 0, "currency": "EUR", "billing_interval": "month", "stripe_price_id": null,
     "limits": {}, "entitlements": {"post_exchange": true, "browse_exchange": true, "team_access": true},
     "highlight_color": "#0F5F4C", "is_active": true, "sort_order": 99}
  ])json")
      .array();
}

}  // namespace

std::shared_ptr<QJsonArray> installSampleAdminPlans(StandinServer &server) {
  auto plans = std::make_shared<QJsonArray>(catalogue());
  server.route("GET", QStringLiteral("/api/admin/plans"), sample::adminOnly([plans](const StandinRequest &) {
                 return StandinResponse::json(QJsonObject{{QStringLiteral("data"), *plans}});
               }));
  return plans;
}
