// test-label: state
#include "core/net/json.h"
#include "core/state/app_preferences.h"

#include <QTest>

// Checks how the two preference records are read from JSON and written back to it. The `_data`
// functions supply JSON texts with the record each should give, and the test of the same name
// parses the text and compares. Expected records start from a default-constructed one and change
// it with `copyWith`, so a row names just the fields its JSON moves. The metatype declarations let
// the records travel through the test columns.
Q_DECLARE_METATYPE(AppPreferences)
Q_DECLARE_METATYPE(NotificationPreferences)

class PreferenceRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void readsAppPreferencesLeniently_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<AppPreferences>("expected");
    const AppPreferences d;
    QTest::newRow("empty object gives every default") << "{}" << d;
    QTest::newRow("font scale as text") << R"({"font_scale":"120"})" << d.copyWith({.fontScale = 120});
    QTest::newRow("font scale as decimal") << R"({"font_scale":1.5})" << d;
    // A JSON number written with a fraction leaves the default, even when its value is whole:
    // 120.0 is passed over, while the text "120" above is read as 120.
    QTest::newRow("font scale as whole decimal") << R"({"font_scale":120.0})" << d;
    QTest::newRow("font scale not a number") << R"({"font_scale":"big"})" << d;
    // The number 5 becomes the text "5", whereas null leaves the wallpaper key at its default.
    QTest::newRow("texts take their text form") << R"({"theme_mode":"dark","language":5,"chat_wallpaper_key":null})"
                                                << d.copyWith({.themeMode = "dark", .language = "5"});
    // An absent flag keeps its default, but a flag that is present without being a JSON boolean
    // reads as off, so neither text nor null can leave it on.
    QTest::newRow("flag given as text is off") << R"({"enter_is_send":"true"})" << d.copyWith({.enterIsSend = false});
    QTest::newRow("flag given as null is off")
        << R"({"read_receipts_enabled":null})" << d.copyWith({.readReceiptsEnabled = false});
    // Without a value of their own the doodles take the wallpaper switch just read, here false,
    // and not their own default.
    QTest::newRow("doodles follow wallpaper switch when absent")
        << R"({"chat_wallpaper_enabled":false})"
        << d.copyWith({.chatWallpaperEnabled = false, .chatWallpaperDoodles = false});
    // The expected record names only the wallpaper switch because the doodles default is already
    // true.
    QTest::newRow("doodles own value wins") << R"({"chat_wallpaper_enabled":false,"chat_wallpaper_doodles":true})"
                                            << d.copyWith({.chatWallpaperEnabled = false});
    // The number 1 is not a literal true, so the tray switch comes out off.
    QTest::newRow("start at login only when literally true")
        << R"({"start_at_login":true,"minimize_to_system_tray":1})"
        << d.copyWith({.startAtLogin = true, .minimizeToSystemTray = false});
  }

  void readsAppPreferencesLeniently() {
    QFETCH(QString, json);
    QFETCH(AppPreferences, expected);
    QCOMPARE(AppPreferences::fromJson(parseJsonObject(json)), expected);
  }

  void appPreferencesSurviveTheirOwnJson() {
    // `startup_view` is set through JSON and then left out of `copyWith`, so the test also shows
    // that an unnamed field survives the copy.
    AppPreferences p = AppPreferences::fromJson(parseJsonObject(QStringLiteral(R"({"startup_view":"chats"})")));
    p = p.copyWith({.themeMode = "light",
                    .fontScale = 90,
                    .enterIsSend = false,
                    .chatWallpaperDoodles = false,
                    .startAtLogin = true,
                    .minimizeToSystemTray = false});
    const JsonObject json = p.toJson();
    // Pins the number of keys written; a new field in the record has to change this count too.
    QCOMPARE(json.size(), 14);
    // A scale written as a decimal would be dropped on reading, as the 120.0 row shows, and the
    // round trip would lose the 90.
    QVERIFY(json.value(QStringLiteral("font_scale")).isInteger());
    QCOMPARE(json.value(QStringLiteral("startup_view")).toString(), QStringLiteral("chats"));
    QCOMPARE(AppPreferences::fromJson(json), p);
  }

  void readsNotificationPreferences_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<NotificationPreferences>("expected");
    const NotificationPreferences d;
    QTest::newRow("empty") << "{}" << d;
    QTest::newRow("email as text yes is off") << R"({"email_enabled":"yes"})" << d;
    QTest::newRow("email literally true") << R"({"email_enabled":true})" << d.copyWith({.emailEnabled = true});
    // These switches read the opposite way to email: they stay on unless the value is a literal
    // false, so null and the text "false" change nothing.
    QTest::newRow("null stays on") << R"({"new_messages":null,"sound_enabled":"false"})" << d;
    QTest::newRow("literal false turns off") << R"({"push_enabled":false,"inbox_enabled":false})"
                                             << d.copyWith({.pushEnabled = false, .inboxEnabled = false});
  }

  void readsNotificationPreferences() {
    QFETCH(QString, json);
    QFETCH(NotificationPreferences, expected);
    QCOMPARE(NotificationPreferences::fromJson(parseJsonObject(json)), expected);
  }

  void notificationPreferencesSurviveTheirOwnJson() {
    // Two switches that default to on go off and the one that defaults to off goes on, so both
    // reading rules are exercised on the way back.
    const NotificationPreferences n =
        NotificationPreferences{}.copyWith({.loadMatches = false, .billingUpdates = false, .emailEnabled = true});
    QCOMPARE(n.toJson().size(), 14);
    QCOMPARE(NotificationPreferences::fromJson(n.toJson()), n);
  }
};

QTEST_GUILESS_MAIN(PreferenceRecordsTest)
#include "preference_records_test.moc"
