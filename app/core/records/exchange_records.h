// The freight exchange records: load and vehicle postings, the equipment catalogue, cities of
// the city search, saved load filters and board banners. Immutable values read by the shared
// reading rules (core/json_read.h); a default-built record equals one read from an empty object.
#pragma once

#include "core/net/json.h"
#include "core/records/account_records.h"

#include <QString>
#include <optional>

// A load posting: freight looking for a truck.
struct FreightLoad {
  qint64 id = 0;
  QString referenceNumber;
  QString originCountry;
  QString originCity;
  QString destinationCountry;
  QString destinationCity;
  // "yyyy-MM-dd" for display, sorting and filtering by day; the *At fields keep the full text.
  QString pickupDate;
  QString pickupAt;
  std::optional<QString> deliveryDate;
  std::optional<QString> deliveryAt;
  QString equipmentType;
  std::optional<double> weight;
  std::optional<double> loadingMeters;
  std::optional<double> rate;
  QString currency = QStringLiteral("EUR");
  std::optional<QString> notes;
  std::optional<QString> expiresAt;
  std::optional<qint64> originCityId;
  std::optional<qint64> destinationCityId;
  std::optional<qint64> equipmentTypeId;
  std::optional<QString> deletedAt;
  bool featured = false;
  std::optional<QString> advertisementLabel;
  std::optional<QString> advertisementHighlightColor;
  std::optional<qint64> activeAdvertisementId;
  bool urgent = false;
  QString status = QStringLiteral("open");
  Company company;

  static FreightLoad fromJson(const JsonObject &json);
  bool operator==(const FreightLoad &) const = default;
};

// A vehicle posting: a truck looking for freight.
struct VehiclePost {
  qint64 id = 0;
  QString truckType;
  QString currentCity;
  std::optional<QString> destinationPreference;
  std::optional<double> capacity;
  QString availableDate;
  QString status = QStringLiteral("available");
  Company company;
  std::optional<QString> expiresAt;
  std::optional<qint64> currentCityId;
  std::optional<qint64> destinationCityId;
  std::optional<qint64> equipmentTypeId;
  std::optional<QString> deletedAt;
  bool featured = false;
  std::optional<QString> advertisementLabel;
  std::optional<QString> advertisementHighlightColor;
  std::optional<qint64> activeAdvertisementId;

  static VehiclePost fromJson(const JsonObject &json);
  bool operator==(const VehiclePost &) const = default;
};

// One equipment type of the server's catalogue.
struct EquipmentOption {
  qint64 id = 0;
  QString name;

  static EquipmentOption fromJson(const JsonObject &json);
  bool operator==(const EquipmentOption &) const = default;
};

// One city found by the city search, or rebuilt from a posting draft.
struct LocationOption {
  qint64 id = 0;
  QString name;
  QString countryName;
  QString displayName;
  std::optional<double> latitude;
  std::optional<double> longitude;

  LocationOption() = default;
  LocationOption(qint64 id, QString name, QString countryName, QString displayName,
                 std::optional<double> latitude = std::nullopt, std::optional<double> longitude = std::nullopt)
      : id(id),
        name(std::move(name)),
        countryName(std::move(countryName)),
        displayName(std::move(displayName)),
        latitude(latitude),
        longitude(longitude) {}

  static LocationOption fromJson(const JsonObject &json);
  bool operator==(const LocationOption &) const = default;
};

// A load-board filter the user saved; its keys are the board's query keys.
struct SavedLoadFilter {
  qint64 id = 0;
  QString name = QStringLiteral("Saved filter");
  JsonObject filters;
  bool pushEnabled = false;

  static SavedLoadFilter fromJson(const JsonObject &json);
  bool operator==(const SavedLoadFilter &) const = default;
};

// A sponsored banner of the board.
struct AdvertisementBanner {
  qint64 id = 0;
  QString title = QStringLiteral("Sponsored");
  std::optional<QString> destinationUrl;
  std::optional<QString> creativeUrl;
  std::optional<QString> companyName;
  bool previewOnly = false;
  std::optional<QString> highlightColor;

  static AdvertisementBanner fromJson(const JsonObject &json);
  bool operator==(const AdvertisementBanner &) const = default;
};
