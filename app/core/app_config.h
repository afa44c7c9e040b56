// The settings of the build (API and web addresses, realtime endpoint), each of which a
// development run may override through the environment variable of the same name.
#pragma once

#include <QString>
#include <QUrl>

struct AppConfig {
  QUrl apiBaseUrl;         // VEMTOR_API_BASE_URL, path ends in "/api"
  QUrl webBaseUrl;         // VEMTOR_WEB_BASE_URL, origin of the web app
  QString realtimeScheme;  // VEMTOR_REALTIME_SCHEME
  QString realtimeHost;    // VEMTOR_REALTIME_HOST, the API host when empty
  int realtimePort = 443;  // VEMTOR_REALTIME_PORT
  QString realtimeKey;     // VEMTOR_REALTIME_KEY
  QString mapSearchHost;   // VEMTOR_MAP_SEARCH_HOST, the map service a shared location opens in

  // The build's values with the environment's overrides applied.
  static AppConfig fromEnvironment();
};
