// The user's own choices that shape the program (theme, language, text size, privacy, chat
// options, start at login, minimise to dock): kept per user on this machine, mirrored to the
// server, applied at once when they change.
#pragma once

#include "core/net/json.h"

#include <QString>
#include <optional>

struct AppPreferences {
  QString themeMode = QStringLiteral("system");  // "system", "light" or "dark"
  QString language = QStringLiteral("en");
  int fontScale = 100;  // percent of the system text size
  QString lastSeenVisibility = QStringLiteral("everyone");
  QString profilePictureVisibility = QStringLiteral("everyone");
  QString aboutVisibility = QStringLiteral("everyone");
  bool enterIsSend = true;
  bool chatWallpaperEnabled = true;
  QString chatWallpaperKey = QStringLiteral("default");
  bool chatWallpaperDoodles = true;
  bool readReceiptsEnabled = true;
  QString startupView = QStringLiteral("exchange");  // kept and sent back, never changed here
  bool startAtLogin = false;
  bool minimizeToSystemTray = true;

  // The fields a copy may replace; the start view always travels unchanged.
  struct Changes {
    std::optional<QString> themeMode;
    std::optional<QString> language;
    std::optional<int> fontScale;
    std::optional<QString> lastSeenVisibility;
    std::optional<QString> profilePictureVisibility;
    std::optional<QString> aboutVisibility;
    std::optional<bool> enterIsSend;
    std::optional<bool> chatWallpaperEnabled;
    std::optional<QString> chatWallpaperKey;
    std::optional<bool> chatWallpaperDoodles;
    std::optional<bool> readReceiptsEnabled;
    std::optional<bool> startAtLogin;
    std::optional<bool> minimizeToSystemTray;
  };

  static AppPreferences fromJson(const JsonObject &json);
  // All fourteen members, texts as texts, the scale as a number, flags as booleans.
  JsonObject toJson() const;
  AppPreferences copyWith(const Changes &changes) const;

  bool operator==(const AppPreferences &) const = default;
};

// The fourteen notification switches. They live on the server and in memory only.
struct NotificationPreferences {
  bool newMessages = true;
  bool loadMatches = true;
  bool loadStatusUpdates = true;
  bool safetyAlerts = true;
  bool soundEnabled = true;
  bool verificationUpdates = true;
  bool expiryUpdates = true;
  bool supportUpdates = true;
  bool billingUpdates = true;
  bool advertisingUpdates = true;
  bool securityUpdates = true;
  bool pushEnabled = true;
  bool emailEnabled = false;
  bool inboxEnabled = true;

  struct Changes {
    std::optional<bool> newMessages;
    std::optional<bool> loadMatches;
    std::optional<bool> loadStatusUpdates;
    std::optional<bool> safetyAlerts;
    std::optional<bool> soundEnabled;
    std::optional<bool> verificationUpdates;
    std::optional<bool> expiryUpdates;
    std::optional<bool> supportUpdates;
    std::optional<bool> billingUpdates;
    std::optional<bool> advertisingUpdates;
    std::optional<bool> securityUpdates;
    std::optional<bool> pushEnabled;
    std::optional<bool> emailEnabled;
    std::optional<bool> inboxEnabled;
  };

  // A switch is on unless the server sent literally false; e-mail only when literally true.
  static NotificationPreferences fromJson(const JsonObject &json);
  JsonObject toJson() const;
  NotificationPreferences copyWith(const Changes &changes) const;

  bool operator==(const NotificationPreferences &) const = default;
};
