// test-label: records
// Exchange records read from JSON fixtures.
#include "core/records/exchange_records.h"
#include "core/records/json_read.h"
#include "support/record_fixtures.h"

#include <QTest>

// Checks how loads, vehicles, cities, equipment, saved filters and banners are read from JSON,
// with most attention on which members are strict and which are forgiving. Table methods ending in
// _data supply rows to the test of the same name, which builds a small JSON object from each row
// and reads it. The two optional types are declared to Qt's type system here because the date and
// weight tables use them as column types. Pickup and delivery each have a date and a time that
// fill in for one another, and a table of their own covers that.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Numbers appear both plain and in quotes, to cover both forms. The currency is left out so that
// its default shows, and deleted_at is null so that it reads as no value.
const char kLoadReadsEveryField[] = R"({
      "id": 11, "reference_number": "L-11", "origin_country": "DE", "origin_city": "Köln",
      "destination_country": "RS", "destination_city": "Beograd", "pickup_date": "2024-05-01",
      "pickup_at": "2024-05-01T08:00:00Z", "equipment_type": "Tautliner", "weight": "1500",
      "loading_meters": 13.6, "rate": 1200, "notes": "fragile", "expires_at": "2024-05-03",
      "origin_city_id": "4", "destination_city_id": 5, "equipment_type_id": 2, "deleted_at": null,
      "featured": true, "advertisement_label": "Top", "advertisement_highlight_color": "#ff0",
      "active_advertisement_id": "8", "urgent": true, "status": "reserved",
      "company": {"id": 3, "company_name": "Trans"}})";

}  // namespace

class ExchangeRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void loadReadsEveryField() {
    const FreightLoad load = FreightLoad::fromJson(json(kLoadReadsEveryField));
    QCOMPARE(load.id, 11);
    QCOMPARE(load.originCity, QStringLiteral("Köln"));
    QCOMPARE(load.pickupDate, QStringLiteral("2024-05-01"));
    QCOMPARE(load.pickupAt, QStringLiteral("2024-05-01T08:00:00Z"));
    QCOMPARE(load.weight, std::optional<double>(1500.0));
    QCOMPARE(load.loadingMeters, std::optional<double>(13.6));
    QCOMPARE(load.rate, std::optional<double>(1200.0));
    // The fixture has no currency, so this is the default, whereas the status below was given and
    // replaces its default of open.
    QCOMPARE(load.currency, QStringLiteral("EUR"));
    QCOMPARE(load.notes, std::optional<QString>("fragile"));
    // The city id was the text 4 and is converted. The load's own id is stricter and has to be a
    // JSON number.
    QCOMPARE(load.originCityId, std::optional<qint64>(4));
    QCOMPARE(load.activeAdvertisementId, std::optional<qint64>(8));
    QVERIFY(!load.deletedAt.has_value());
    QVERIFY(load.featured && load.urgent);
    QCOMPARE(load.status, QStringLiteral("reserved"));
    QCOMPARE(load.company.companyName, QStringLiteral("Trans"));
  }

  void loadDefaults() {
    const FreightLoad load = FreightLoad::fromJson({});
    // An empty object must give the same load as default construction, so the defaults of the two
    // have to be changed together.
    QCOMPARE(load, FreightLoad());
    QCOMPARE(load.currency, QStringLiteral("EUR"));
    QCOMPARE(load.status, QStringLiteral("open"));
    // A load without a company holds a default company with id 0, so its fields can be read
    // without a check for presence.
    QCOMPARE(load.company.id, 0);
    QCOMPARE(load.company.companyName, QStringLiteral("Unknown company"));
    QCOMPARE(VehiclePost::fromJson({}).status, QStringLiteral("available"));
    QCOMPARE(VehiclePost::fromJson({}).availableDate, QString());
  }

  // The date is the day part of whichever member is present, and the time falls back to the date
  // member as written. Pickup ends as empty text when nothing is given, while delivery ends as no
  // value.
  void pickupAndDeliveryPairs_data() {
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("pickupDate");
    QTest::addColumn<QString>("pickupAt");
    QTest::addColumn<std::optional<QString>>("deliveryDate");
    QTest::addColumn<std::optional<QString>>("deliveryAt");
    QTest::newRow("timestamps only") << R"("pickup_at": "2024-05-01T08:00:00Z", "delivery_at": "2024-05-02T10:00:00Z")"
                                     << "2024-05-01"
                                     << "2024-05-01T08:00:00Z" << std::optional<QString>("2024-05-02")
                                     << std::optional<QString>("2024-05-02T10:00:00Z");
    // The pickup date 2024-05-01 08:00 is cut to 2024-05-01 for pickupDate, while pickupAt
    // receives the full text.
    QTest::newRow("dates only") << R"("pickup_date": "2024-05-01 08:00", "delivery_date": "2024-05-02")"
                                << "2024-05-01"
                                << "2024-05-01 08:00" << std::optional<QString>("2024-05-02")
                                << std::optional<QString>("2024-05-02");
    QTest::newRow("none") << ""
                          << ""
                          << "" << std::optional<QString>() << std::optional<QString>();
    // An empty delivery date splits the pair: it yields no day, so the date has no value, but the
    // text is present, so deliveryAt holds an empty string. Code that tests deliveryAt for
    // presence has to expect that.
    QTest::newRow("empty delivery date") << R"("delivery_date": "")"
                                         << ""
                                         << "" << std::optional<QString>() << std::optional<QString>("");
    // A null date counts as absent and lets the timestamp supply the day. It does not block the
    // fallback.
    QTest::newRow("null date falls back")
        << R"("pickup_date": null, "pickup_at": "2024-06-01T00:00:00Z")"
        << "2024-06-01"
        << "2024-06-01T00:00:00Z" << std::optional<QString>() << std::optional<QString>();
  }
  void pickupAndDeliveryPairs() {
    QFETCH(QString, members);
    QFETCH(QString, pickupDate);
    QFETCH(QString, pickupAt);
    QFETCH(std::optional<QString>, deliveryDate);
    QFETCH(std::optional<QString>, deliveryAt);
    // The braces are added here, so a row holds bare members and the empty row becomes {}.
    const FreightLoad load = FreightLoad::fromJson(json(u'{' + members + u'}'));
    QCOMPARE(load.pickupDate, pickupDate);
    QCOMPARE(load.pickupAt, pickupAt);
    QCOMPARE(load.deliveryDate, deliveryDate);
    QCOMPARE(load.deliveryAt, deliveryAt);
  }

  // A quoted weight counts only if the whole text is a number with a decimal point. "1500,5" and
  // "1500 kg" give no value, not 1500, so a weight is not silently cut short.
  void weight_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<std::optional<double>>("weight");
    QTest::newRow("text") << R"("1500")" << std::optional<double>(1500.0);
    QTest::newRow("decimal comma") << R"("1500,5")" << std::optional<double>();
    QTest::newRow("with unit") << R"("1500 kg")" << std::optional<double>();
    QTest::newRow("number") << "1500.25" << std::optional<double>(1500.25);
    QTest::newRow("null") << "null" << std::optional<double>();
  }
  void weight() {
    QFETCH(QString, member);
    QFETCH(std::optional<double>, weight);
    // The row text is inserted as the raw JSON value, which is why text rows bring their own
    // quotes.
    QCOMPARE(FreightLoad::fromJson(json(QStringLiteral("{\"weight\": %1}").arg(member))).weight, weight);
  }

  // The record column picks the reader and member is the expected path of the failure. An empty
  // member means that the odd values must be tolerated.
  void strictMembersFail_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("member");
    QTest::newRow("load numeric notes") << "load"
                                        << R"({"notes": 5})"
                                        << "notes";
    QTest::newRow("load decimal id") << "load"
                                     << R"({"id": 3.0})"
                                     << "id";
    QTest::newRow("load company text") << "load"
                                       << R"({"company": "Trans"})"
                                       << "company";
    // The path is built through all the levels, so a bad document in a load's company is named
    // from the load downwards.
    QTest::newRow("load company bad document") << "load"
                                               << R"({"company": {"documents": ["x"]}})"
                                               << "company.documents[0]";
    QTest::newRow("load numeric status") << "load"
                                         << R"({"status": 1})"
                                         << "status";
    QTest::newRow("vehicle numeric destination") << "vehicle"
                                                 << R"({"destination_preference": 3})"
                                                 << "destination_preference";
    QTest::newRow("filter array") << "filter"
                                  << R"({"filters": []})"
                                  << "filters";
    // The country's id is checked although the tests read just the country's name from a city. A
    // bad one still fails the city.
    QTest::newRow("city text country id") << "city"
                                          << R"({"country": {"id": "3"}})"
                                          << "country.id";
    QTest::newRow("city country text") << "city"
                                       << R"({"country": "RS"})"
                                       << "country";
    QTest::newRow("equipment text id") << "equipment"
                                       << R"({"id": "2"})"
                                       << "id";
    // A banner accepts plain text as its company and words as its counters, where a load with a
    // text company fails.
    QTest::newRow("banner lenient") << "banner"
                                    << R"({"company": "X", "impressions": "many", "clicks": []})"
                                    << "";
    QTest::newRow("lenient flags") << "load"
                                   << R"({"urgent": 1, "featured": "true", "rate": "n/a"})"
                                   << "";
  }
  void strictMembersFail() {
    QFETCH(QString, record);
    QFETCH(QString, text);
    QFETCH(QString, member);
    // Parsed before the try block, so a mistake in a row's JSON text is not reported as a failing
    // member.
    const JsonObject object = json(text);
    QString failed;
    try {
      // The results are dropped because just the exception matters. A row with a new record name
      // needs a line of its own here, since failed stays empty when none matches.
      if (record == QLatin1String("load")) FreightLoad::fromJson(object);
      if (record == QLatin1String("vehicle")) VehiclePost::fromJson(object);
      if (record == QLatin1String("filter")) SavedLoadFilter::fromJson(object);
      if (record == QLatin1String("city")) LocationOption::fromJson(object);
      if (record == QLatin1String("equipment")) EquipmentOption::fromJson(object);
      if (record == QLatin1String("banner")) AdvertisementBanner::fromJson(object);
    } catch (const RecordFormatException &error) {
      failed = error.member();
    }
    QCOMPARE(failed, member);
  }

  // The lenient flags row proves that such values do not fail the load. This test adds what they
  // become: 1 and the text "true" both read as false.
  void flagsCountOnlyLiteralTrue() {
    const FreightLoad load = FreightLoad::fromJson(json(R"({"urgent": 1, "featured": "true"})"));
    QVERIFY(!load.urgent);
    QVERIFY(!load.featured);
  }

  void smallRecords() {
    const VehiclePost vehicle = VehiclePost::fromJson(
        json(R"({"id": 4, "truck_type": "Mega", "capacity": "24000", "available_date": "2024-07-01T06:00:00Z"})"));
    QCOMPARE(vehicle.capacity, std::optional<double>(24000.0));
    // A vehicle's available date goes through the same cut to the day as the pickup date, so the
    // time of day is lost.
    QCOMPARE(vehicle.availableDate, QStringLiteral("2024-07-01"));

    // The numeric code does not fail the record, although a text id does.
    const EquipmentOption equipment = EquipmentOption::fromJson(json(R"({"id": 2, "name": "Reefer", "code": 9})"));
    QCOMPARE(equipment.name, QStringLiteral("Reefer"));

    const LocationOption city = LocationOption::fromJson(json(
        R"({"id": 9, "name": "Niš", "country": {"id": 3, "name": "Serbia"}, "latitude": "43.3", "longitude": 21})"));
    QCOMPARE(city.countryName, QStringLiteral("Serbia"));
    QCOMPARE(city.latitude, std::optional<double>(43.3));
    QCOMPARE(city.longitude, std::optional<double>(21.0));
    // A city without a country gets an empty country name and does not fail. A country given as
    // text does fail.
    QCOMPARE(LocationOption::fromJson(json(R"({"name": "X"})")).countryName, QString());
    const LocationOption draft(9, QStringLiteral("Niš"), QStringLiteral("Serbia"), QStringLiteral("Niš, Serbia"));
    // This constructor takes no coordinates, and they must stay without a value. Zeros would read
    // as a real place.
    QVERIFY(!draft.latitude.has_value());

    const SavedLoadFilter filter = SavedLoadFilter::fromJson(json(R"({"id": 1, "filters": {"origin": "DE"}})"));
    // The fixture has no name, so the reader supplies this one.
    QCOMPARE(filter.name, QStringLiteral("Saved filter"));
    // The filter's criteria stay a JSON object and are looked up by key, so their members are not
    // checked one by one when the filter is read.
    QCOMPARE(filter.filters.value(QStringLiteral("origin")).toString(), QStringLiteral("DE"));
    QVERIFY(!filter.pushEnabled);

    const AdvertisementBanner banner = AdvertisementBanner::fromJson(json(R"({"id": 5, "company": "ACME"})"));
    QCOMPARE(banner.title, QStringLiteral("Sponsored"));
    // A company given as plain text is ignored and not taken as the name. The check below shows
    // that the name is read from a company object.
    QVERIFY(!banner.companyName.has_value());
    QCOMPARE(AdvertisementBanner::fromJson(json(R"({"company": {"company_name": "ACME"}})")).companyName,
             std::optional<QString>("ACME"));
  }
};

// The readers need no window system, so a core application is enough. The moc output has to be
// included in this source file because the test class is declared here and not in a header.
QTEST_GUILESS_MAIN(ExchangeRecordsTest)
#include "exchange_records_test.moc"
