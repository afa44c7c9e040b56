// The entry of the App library, called by the host's engine once the library is loaded.
#include "core/app_config.h"
#include "core/desktop/desktop_integration_service.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/notifications/notification_service.h"
#include "core/task_util.h"
#include "engine/app_entry.h"
#include "engine/method_channel.h"
#include "platform/keychain_secure_store.h"
#include "vemtor_app.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {

// The services that live for the whole run.
struct AppServices {
  engine::Messenger *messenger = nullptr;
  AppConfig config;
  KeychainSecureStore secureStore;
  ApiClient *api = nullptr;
  RealtimeService *realtime = nullptr;
};

AppServices *services = nullptr;

}  // namespace

extern "C" Q_DECL_EXPORT bool vemtorAppMain(QWidget *container, engine::Messenger *messenger) {
  if (!container || services) return false;
  services = new AppServices;
  services->messenger = messenger;
  DesktopIntegrationService::attach(messenger);
  // Pushes that arrive while the library is not in front only make sure the push client is up.
  runDetached(NotificationService::configureBackgroundHandling(),
              QStringLiteral("install the background push handler"));
  services->config = AppConfig::fromEnvironment();
  // One client for the whole run; no token is loaded here, bootstrap does that.
  services->api = new ApiClient(services->config.apiBaseUrl, &services->secureStore, container);
  services->realtime = new RealtimeService(services->api, services->config, container);

  auto *root = new VemtorApp(services->api, services->realtime, container);
  if (!container->layout()) new QVBoxLayout(container);
  container->layout()->addWidget(root);
  return true;
}
