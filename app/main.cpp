// The entry of the App library, called by the host's engine once the library is loaded.
#include "core/app_config.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/platform/app_link_service.h"
#include "core/platform/vemtor_share_service.h"
#include "core/task_util.h"
#include "engine/app_entry.h"
#include "engine/method_channel.h"
#include "platform/keychain_secure_store.h"
#include "platform/linux_app_link_source.h"
#include "platform/single_instance.h"
#include "shared/share_dialog.h"
#include "vemtor_app.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The services that live for the whole run.
struct AppServices {
  engine::Messenger *messenger = nullptr;
  AppConfig config;
  KeychainSecureStore secureStore;
  ShareDialogSheet shareSheet;
  ApiClient *api = nullptr;
  RealtimeService *realtime = nullptr;
};

AppServices *services = nullptr;

}  // namespace

extern "C" Q_DECL_EXPORT bool vemtorAppMain(QWidget *container, engine::Messenger *messenger) {
  if (!container || services) return false;
  services = new AppServices;
  services->messenger = messenger;
  services->config = AppConfig::fromEnvironment();
  VemtorShareService::setSheet(&services->shareSheet);
  VemtorShareService::setWebBaseUrl(services->config.webBaseUrl);
  // App links: the source completes its start at once. When it cannot start, the program
  // runs on without links from outside.
  AppLinkService::setSource(
      new LinuxAppLinkSource(SingleInstance::current(), QCoreApplication::arguments(), container));
  runDetached(AppLinkService::start(), QStringLiteral("start the app-link listener"));
  // One client for the whole run; no token is loaded here, bootstrap does that.
  services->api = new ApiClient(services->config.apiBaseUrl, &services->secureStore, container);
  services->realtime = new RealtimeService(services->api, services->config, container);

  auto *root = new VemtorApp(services->api, services->realtime, container);
  if (!container->layout()) new QVBoxLayout(container);
  container->layout()->addWidget(root);
  return true;
}
