/*
 * Translates the two preference records to and from their JSON objects and builds changed copies
 * of them. Reading begins with a default-constructed record and hands each text's present value on
 * as the fallback, so those defaults are declared in the structs alone; flags pass through helpers
 * that differ in what a missing or non-boolean value means. Writing uses the same keys that
 * reading looks up, so a key renamed on one side must be renamed on the other. The copying methods
 * are const and leave the record they are called on as it was.
 */
#include "core/state/app_preferences.h"

#include "core/records/json_read.h"

#include <limits>

namespace {

// Callers pass the field's own value as `fallback`, which at that moment is still the struct's
// default.
QString textOr(const JsonObject &json, QLatin1StringView key, const QString &fallback) {
  return json_read::Reader(json).text(key, fallback);
}

// No conversion is tried: the number 1 or the text "true" sent for a flag counts as false.
bool isTrue(const JsonValue &value) { return value.isTrue(); }

// A flag that is on when the server leaves it out, and otherwise only when literally true.
bool flagDefaultOn(const JsonObject &json, QLatin1StringView key) {
  // Presence is tested first because absence and null differ here: {} gives true, while
  // {"enter_is_send": null} gives false. onUnlessFalse gives true for both.
  return json.contains(key) ? isTrue(json.value(key)) : true;
}

// A switch that only a literal false turns off.
bool onUnlessFalse(const JsonObject &json, QLatin1StringView key) { return !json.value(key).isFalse(); }

}  // namespace

AppPreferences AppPreferences::fromJson(const JsonObject &json) {
  AppPreferences p;
  p.themeMode = textOr(json, QLatin1StringView("theme_mode"), p.themeMode);
  p.language = textOr(json, QLatin1StringView("language"), p.language);
  const qint64 scale = json_read::Reader(json).integerFromText(QLatin1StringView("font_scale"), 100);
  // Read as 64 bits and narrowed only if the value fits an int, since a plain cast would turn a
  // huge number into an unrelated one: 3000000000 becomes 100, while 125 stays 125. No narrower
  // range of percentages is enforced here.
  p.fontScale = scale >= std::numeric_limits<int>::min() && scale <= std::numeric_limits<int>::max() ? int(scale) : 100;
  p.lastSeenVisibility = textOr(json, QLatin1StringView("last_seen_visibility"), p.lastSeenVisibility);
  p.profilePictureVisibility =
      textOr(json, QLatin1StringView("profile_picture_visibility"), p.profilePictureVisibility);
  p.aboutVisibility = textOr(json, QLatin1StringView("about_visibility"), p.aboutVisibility);
  p.enterIsSend = flagDefaultOn(json, QLatin1StringView("enter_is_send"));
  // The same key is read again below when the doodles have none of their own:
  // {"chat_wallpaper_enabled": false} alone turns both off, and an object with neither key leaves
  // both on.
  p.chatWallpaperEnabled = flagDefaultOn(json, QLatin1StringView("chat_wallpaper_enabled"));
  p.chatWallpaperKey = textOr(json, QLatin1StringView("chat_wallpaper_key"), p.chatWallpaperKey);
  // Older records only know the wallpaper switch; the doodles then follow it.
  if (json.contains(QLatin1StringView("chat_wallpaper_doodles")))
    p.chatWallpaperDoodles = isTrue(json.value(QLatin1StringView("chat_wallpaper_doodles")));
  else
    p.chatWallpaperDoodles = flagDefaultOn(json, QLatin1StringView("chat_wallpaper_enabled"));
  p.readReceiptsEnabled = flagDefaultOn(json, QLatin1StringView("read_receipts_enabled"));
  p.startupView = textOr(json, QLatin1StringView("startup_view"), p.startupView);
  // Off unless asked for, so it does not use the default-on helper: a missing key must leave it
  // false.
  p.startAtLogin = isTrue(json.value(QLatin1StringView("start_at_login")));
  p.minimizeToSystemTray = flagDefaultOn(json, QLatin1StringView("minimize_to_system_tray"));
  return p;
}

// Fields are written even at their default, so an object made here has an explicit doodles flag
// and fromJson does not let the doodles follow the wallpaper switch when it reads it back.
JsonObject AppPreferences::toJson() const {
  JsonObject json;
  json.insert(QStringLiteral("theme_mode"), themeMode);
  json.insert(QStringLiteral("language"), language);
  json.insert(QStringLiteral("font_scale"), fontScale);
  json.insert(QStringLiteral("last_seen_visibility"), lastSeenVisibility);
  json.insert(QStringLiteral("profile_picture_visibility"), profilePictureVisibility);
  json.insert(QStringLiteral("about_visibility"), aboutVisibility);
  json.insert(QStringLiteral("enter_is_send"), enterIsSend);
  json.insert(QStringLiteral("chat_wallpaper_enabled"), chatWallpaperEnabled);
  json.insert(QStringLiteral("chat_wallpaper_key"), chatWallpaperKey);
  json.insert(QStringLiteral("chat_wallpaper_doodles"), chatWallpaperDoodles);
  json.insert(QStringLiteral("read_receipts_enabled"), readReceiptsEnabled);
  json.insert(QStringLiteral("startup_view"), startupView);
  json.insert(QStringLiteral("start_at_login"), startAtLogin);
  json.insert(QStringLiteral("minimize_to_system_tray"), minimizeToSystemTray);
  return json;
}

AppPreferences AppPreferences::copyWith(const Changes &c) const {
  // The full copy matters for startupView: Changes has no member for it and no line below sets it,
  // so a default-constructed start would turn it back into "exchange". An empty optional means
  // keep, not reset; turning a flag off takes an explicit false.
  AppPreferences p = *this;
  p.themeMode = c.themeMode.value_or(themeMode);
  p.language = c.language.value_or(language);
  p.fontScale = c.fontScale.value_or(fontScale);
  p.lastSeenVisibility = c.lastSeenVisibility.value_or(lastSeenVisibility);
  p.profilePictureVisibility = c.profilePictureVisibility.value_or(profilePictureVisibility);
  p.aboutVisibility = c.aboutVisibility.value_or(aboutVisibility);
  p.enterIsSend = c.enterIsSend.value_or(enterIsSend);
  p.chatWallpaperEnabled = c.chatWallpaperEnabled.value_or(chatWallpaperEnabled);
  p.chatWallpaperKey = c.chatWallpaperKey.value_or(chatWallpaperKey);
  p.chatWallpaperDoodles = c.chatWallpaperDoodles.value_or(chatWallpaperDoodles);
  p.readReceiptsEnabled = c.readReceiptsEnabled.value_or(readReceiptsEnabled);
  p.startAtLogin = c.startAtLogin.value_or(startAtLogin);
  p.minimizeToSystemTray = c.minimizeToSystemTray.value_or(minimizeToSystemTray);
  return p;
}

// More lenient than AppPreferences::fromJson: a null or a value of the wrong type leaves these
// switches on, where flagDefaultOn would read it as off.
NotificationPreferences NotificationPreferences::fromJson(const JsonObject &json) {
  NotificationPreferences n;
  n.newMessages = onUnlessFalse(json, QLatin1StringView("new_messages"));
  n.loadMatches = onUnlessFalse(json, QLatin1StringView("load_matches"));
  n.loadStatusUpdates = onUnlessFalse(json, QLatin1StringView("load_status_updates"));
  n.safetyAlerts = onUnlessFalse(json, QLatin1StringView("safety_alerts"));
  n.soundEnabled = onUnlessFalse(json, QLatin1StringView("sound_enabled"));
  n.verificationUpdates = onUnlessFalse(json, QLatin1StringView("verification_updates"));
  n.expiryUpdates = onUnlessFalse(json, QLatin1StringView("expiry_updates"));
  n.supportUpdates = onUnlessFalse(json, QLatin1StringView("support_updates"));
  n.billingUpdates = onUnlessFalse(json, QLatin1StringView("billing_updates"));
  n.advertisingUpdates = onUnlessFalse(json, QLatin1StringView("advertising_updates"));
  n.securityUpdates = onUnlessFalse(json, QLatin1StringView("security_updates"));
  n.pushEnabled = onUnlessFalse(json, QLatin1StringView("push_enabled"));
  // The one switch that has to be asked for; read with onUnlessFalse, an empty object would turn
  // it on.
  n.emailEnabled = isTrue(json.value(QLatin1StringView("email_enabled")));
  n.inboxEnabled = onUnlessFalse(json, QLatin1StringView("inbox_enabled"));
  return n;
}

// Plain booleans are what fromJson needs to restore an equal record: onUnlessFalse looks for a
// literal false, and the e-mail switch for a literal true.
JsonObject NotificationPreferences::toJson() const {
  JsonObject json;
  json.insert(QStringLiteral("new_messages"), newMessages);
  json.insert(QStringLiteral("load_matches"), loadMatches);
  json.insert(QStringLiteral("load_status_updates"), loadStatusUpdates);
  json.insert(QStringLiteral("safety_alerts"), safetyAlerts);
  json.insert(QStringLiteral("sound_enabled"), soundEnabled);
  json.insert(QStringLiteral("verification_updates"), verificationUpdates);
  json.insert(QStringLiteral("expiry_updates"), expiryUpdates);
  json.insert(QStringLiteral("support_updates"), supportUpdates);
  json.insert(QStringLiteral("billing_updates"), billingUpdates);
  json.insert(QStringLiteral("advertising_updates"), advertisingUpdates);
  json.insert(QStringLiteral("security_updates"), securityUpdates);
  json.insert(QStringLiteral("push_enabled"), pushEnabled);
  json.insert(QStringLiteral("email_enabled"), emailEnabled);
  json.insert(QStringLiteral("inbox_enabled"), inboxEnabled);
  return json;
}

// Unlike AppPreferences::copyWith this starts from the defaults, not from *this, so each switch
// needs its own line: one added to the struct but not here would fall back to its default on every
// copy.
NotificationPreferences NotificationPreferences::copyWith(const Changes &c) const {
  NotificationPreferences n;
  n.newMessages = c.newMessages.value_or(newMessages);
  n.loadMatches = c.loadMatches.value_or(loadMatches);
  n.loadStatusUpdates = c.loadStatusUpdates.value_or(loadStatusUpdates);
  n.safetyAlerts = c.safetyAlerts.value_or(safetyAlerts);
  n.soundEnabled = c.soundEnabled.value_or(soundEnabled);
  n.verificationUpdates = c.verificationUpdates.value_or(verificationUpdates);
  n.expiryUpdates = c.expiryUpdates.value_or(expiryUpdates);
  n.supportUpdates = c.supportUpdates.value_or(supportUpdates);
  n.billingUpdates = c.billingUpdates.value_or(billingUpdates);
  n.advertisingUpdates = c.advertisingUpdates.value_or(advertisingUpdates);
  n.securityUpdates = c.securityUpdates.value_or(securityUpdates);
  n.pushEnabled = c.pushEnabled.value_or(pushEnabled);
  n.emailEnabled = c.emailEnabled.value_or(emailEnabled);
  n.inboxEnabled = c.inboxEnabled.value_or(inboxEnabled);
  return n;
}
