/*
 * Fills the application's settings from the environment, falling back to the build's constants.
 * The API address is read first because the realtime host may be taken from it.
 */
#include "core/app_config.h"

#include "vemtor_build_settings.h"

namespace {

QString setting(const char *name, const char *builtIn) {
  // An empty variable counts as unset, so it cannot blank out a built-in value.
  const QString value = qEnvironmentVariable(name);
  return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}

}  // namespace

AppConfig AppConfig::fromEnvironment() {
  AppConfig config;
  config.apiBaseUrl = QUrl(setting("VEMTOR_API_BASE_URL", VEMTOR_DEFAULT_API_BASE_URL));
  config.webBaseUrl = QUrl(setting("VEMTOR_WEB_BASE_URL", VEMTOR_DEFAULT_WEB_BASE_URL));
  config.realtimeScheme = setting("VEMTOR_REALTIME_SCHEME", VEMTOR_DEFAULT_REALTIME_SCHEME);
  config.realtimeHost = setting("VEMTOR_REALTIME_HOST", VEMTOR_DEFAULT_REALTIME_HOST);
  if (config.realtimeHost.isEmpty()) config.realtimeHost = config.apiBaseUrl.host();
  bool ok = false;
  const int port = setting("VEMTOR_REALTIME_PORT", VEMTOR_DEFAULT_REALTIME_PORT).toInt(&ok);
  // Text that is no number, or a port outside 1 to 65535 such as 70000, gives 443.
  config.realtimePort = ok && port > 0 && port < 65536 ? port : 443;
  config.realtimeKey = setting("VEMTOR_REALTIME_KEY", VEMTOR_DEFAULT_REALTIME_KEY);
  config.mapSearchHost = setting("VEMTOR_MAP_SEARCH_HOST", VEMTOR_DEFAULT_MAP_SEARCH_HOST);
  return config;
}
