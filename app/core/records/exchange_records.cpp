/*
 * Turns server JSON into the freight exchange records: posted loads and vehicles, equipment and
 * location choices, saved filters and advertisement banners. Each fromJson wraps its object in a
 * Reader and calls the readRecord specialisation for its type; the chat room reader uses those for
 * loads and vehicles directly. The two post types share postCompany, and loads settle between
 * alternative date keys before reading.
 */
#include "core/records/exchange_records.h"

#include "core/records/record_readers.h"

using json_read::Reader;
using L1 = QLatin1StringView;

namespace {

// The first of two keys whose member is present (the second when neither is).
L1 firstPresent(const Reader &r, L1 first, L1 second) { return r.has(first) ? first : second; }

// A post without a company gets a default Company, so callers need no null check but cannot tell
// an absent company from an empty one.
Company postCompany(const Reader &r) {
  return r.strictRecord(L1("company"), &json_read::readRecord<Company>).value_or(Company());
}

}  // namespace

template <>
FreightLoad json_read::readRecord<FreightLoad>(const Reader &r) {
  // Pickup and delivery may each come under either of two keys. The timestamp fields prefer the
  // _at key and the day fields the _date key, so with both present each gets its own value. With
  // just pickup_at sent, pickupAt and pickupDate are both read from it. With neither, the second
  // key is read and the reader's handling of a missing member applies.
  const L1 pickupAt = firstPresent(r, L1("pickup_at"), L1("pickup_date"));
  const L1 deliveryAt = firstPresent(r, L1("delivery_at"), L1("delivery_date"));
  // Pickup goes through the plain readers and delivery through the nullable ones, so a load may
  // lack a delivery time. Weight, loading meters and rate are optional too, which keeps an
  // unstated rate distinct from 0.
  return FreightLoad{
      .id = r.integer(L1("id")),
      .referenceNumber = r.strictText(L1("reference_number")),
      .originCountry = r.strictText(L1("origin_country")),
      .originCity = r.strictText(L1("origin_city")),
      .destinationCountry = r.strictText(L1("destination_country")),
      .destinationCity = r.strictText(L1("destination_city")),
      .pickupDate = r.dateOnly(firstPresent(r, L1("pickup_date"), L1("pickup_at"))),
      .pickupAt = r.text(pickupAt),
      .deliveryDate = r.nullableDateOnly(firstPresent(r, L1("delivery_date"), L1("delivery_at"))),
      .deliveryAt = r.textOrNone(deliveryAt),
      .equipmentType = r.strictText(L1("equipment_type")),
      .weight = r.optionalDecimal(L1("weight")),
      .loadingMeters = r.optionalDecimal(L1("loading_meters")),
      .rate = r.optionalDecimal(L1("rate")),
      .currency = r.strictText(L1("currency"), QStringLiteral("EUR")),
      .notes = r.strictTextOrNone(L1("notes")),
      .expiresAt = r.textOrNone(L1("expires_at")),
      .originCityId = r.optionalInteger(L1("origin_city_id")),
      .destinationCityId = r.optionalInteger(L1("destination_city_id")),
      .equipmentTypeId = r.optionalInteger(L1("equipment_type_id")),
      .deletedAt = r.textOrNone(L1("deleted_at")),
      .featured = r.flag(L1("featured")),
      .advertisementLabel = r.textOrNone(L1("advertisement_label")),
      .advertisementHighlightColor = r.textOrNone(L1("advertisement_highlight_color")),
      .activeAdvertisementId = r.optionalInteger(L1("active_advertisement_id")),
      .urgent = r.flag(L1("urgent")),
      .status = r.strictText(L1("status"), QStringLiteral("open")),
      .company = postCompany(r),
  };
}

template <>
VehiclePost json_read::readRecord<VehiclePost>(const Reader &r) {
  // Unlike a load's pickup, the availability date has a single key, and the status falls back to
  // "available" instead of "open".
  return VehiclePost{
      .id = r.integer(L1("id")),
      .truckType = r.strictText(L1("truck_type")),
      .currentCity = r.strictText(L1("current_city")),
      .destinationPreference = r.strictTextOrNone(L1("destination_preference")),
      .capacity = r.optionalDecimal(L1("capacity")),
      .availableDate = r.dateOnly(L1("available_date")),
      .status = r.strictText(L1("status"), QStringLiteral("available")),
      .company = postCompany(r),
      .expiresAt = r.textOrNone(L1("expires_at")),
      .currentCityId = r.optionalInteger(L1("current_city_id")),
      .destinationCityId = r.optionalInteger(L1("destination_city_id")),
      .equipmentTypeId = r.optionalInteger(L1("equipment_type_id")),
      .deletedAt = r.textOrNone(L1("deleted_at")),
      .featured = r.flag(L1("featured")),
      .advertisementLabel = r.textOrNone(L1("advertisement_label")),
      .advertisementHighlightColor = r.textOrNone(L1("advertisement_highlight_color")),
      .activeAdvertisementId = r.optionalInteger(L1("active_advertisement_id")),
  };
}

template <>
EquipmentOption json_read::readRecord<EquipmentOption>(const Reader &r) {
  return EquipmentOption{.id = r.integer(L1("id")), .name = r.text(L1("name"))};
}

template <>
LocationOption json_read::readRecord<LocationOption>(const Reader &r) {
  // An absent country becomes an empty object, so the reads through c below need no separate
  // branch.
  const JsonObject country = r.strictObject(L1("country")).value_or(JsonObject());
  const Reader c(country);
  json_read::nested(QStringLiteral("country"), [&] { return c.integer(L1("id")); });  // checked, not kept
  // The arguments are positional: the location's name, the country's name, the display name, then
  // latitude and longitude. Neighbours are read by the same call, so swapping two would still
  // compile.
  return LocationOption(r.integer(L1("id")), r.text(L1("name")), c.text(L1("name")), r.text(L1("display_name")),
                        r.optionalDecimal(L1("latitude")), r.optionalDecimal(L1("longitude")));
}

template <>
SavedLoadFilter json_read::readRecord<SavedLoadFilter>(const Reader &r) {
  // The filters object is kept as raw JSON, its members neither checked nor interpreted here; a
  // missing one becomes an empty object.
  return SavedLoadFilter{
      .id = r.integer(L1("id")),
      .name = r.text(L1("name"), QStringLiteral("Saved filter")),
      .filters = r.strictObject(L1("filters")).value_or(JsonObject()),
      .pushEnabled = r.flag(L1("push_enabled")),
  };
}

template <>
AdvertisementBanner json_read::readRecord<AdvertisementBanner>(const Reader &r) {
  // A banner takes just the company's name, so a company that is not an object leaves companyName
  // empty, whereas posts read theirs as a strict record.
  const std::optional<JsonObject> company = json_read::mapOrNull(r.value(L1("company")));
  return AdvertisementBanner{
      .id = r.integer(L1("id")),
      .title = r.text(L1("title"), QStringLiteral("Sponsored")),
      .destinationUrl = r.textOrNone(L1("destination_url")),
      .creativeUrl = r.textOrNone(L1("creative_url")),
      .companyName = company ? Reader(*company).textOrNone(L1("company_name")) : std::nullopt,
      .previewOnly = r.flag(L1("preview_only")),
      .highlightColor = r.textOrNone(L1("highlight_color")),
  };
}

AdvertisementBanner AdvertisementBanner::fromJson(const JsonObject &json) {
  return json_read::readRecord<AdvertisementBanner>(Reader(json));
}

EquipmentOption EquipmentOption::fromJson(const JsonObject &json) {
  return json_read::readRecord<EquipmentOption>(Reader(json));
}

FreightLoad FreightLoad::fromJson(const JsonObject &json) { return json_read::readRecord<FreightLoad>(Reader(json)); }

LocationOption LocationOption::fromJson(const JsonObject &json) {
  return json_read::readRecord<LocationOption>(Reader(json));
}

SavedLoadFilter SavedLoadFilter::fromJson(const JsonObject &json) {
  return json_read::readRecord<SavedLoadFilter>(Reader(json));
}

VehiclePost VehiclePost::fromJson(const JsonObject &json) { return json_read::readRecord<VehiclePost>(Reader(json)); }
