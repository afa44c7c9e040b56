// The entry of the App library, called by the host's engine once the library is loaded.
#include "core/app_config.h"
#include "core/desktop/desktop_integration_service.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/notifications/notification_service.h"
#include "core/platform/app_link_service.h"
#include "core/platform/vemtor_share_service.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "engine/app_entry.h"
#include "engine/method_channel.h"
#include "platform/keychain_secure_store.h"
#include "platform/linux_app_link_source.h"
#include "platform/linux_passkey_authenticator.h"
#include "platform/single_instance.h"
#include "shared/share_dialog.h"
#include "vemtor_app.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The one owner of the services that live for the whole run. The root view sits in the host's
// container and may go before the run ends; the state and the clients stay, because work they
// started (a keychain answer, a request) may still resume into them. At the end of the run they
// go in order: the root, the state that uses the clients, then the clients and the key store.
class AppServices : public QObject {
 public:
  AppServices(QWidget *container, engine::Messenger *messenger)
      : messenger_(messenger), config_(AppConfig::fromEnvironment()) {
    VemtorShareService::setSheet(&shareSheet_);
    VemtorShareService::setWebBaseUrl(config_.webBaseUrl);
    // App links: the source completes its start at once. When it cannot start, the program
    // runs on without links from outside.
    AppLinkService::setSource(
        new LinuxAppLinkSource(SingleInstance::current(), QCoreApplication::arguments(), container));
    runDetached(AppLinkService::start(), QStringLiteral("start the app-link listener"));
    // One client for the whole run; no token is loaded here, bootstrap does that.
    api_ = std::make_unique<ApiClient>(config_.apiBaseUrl, &secureStore_);
    // The saved session decides the first screen; the secret service is asked now, while the
    // views are built, and bootstrap's read takes up that answer.
    api_->prefetchToken();
    realtime_ = std::make_unique<RealtimeService>(api_.get(), config_);
    VemtorApp::Options options;
    options.stateOwner = this;
    options.passkeys = &passkeys_;
    root_ = new VemtorApp(api_.get(), realtime_.get(), options, container);
    if (!container->layout()) new QVBoxLayout(container);
    container->layout()->addWidget(root_);
  }

  ~AppServices() override {
    delete root_.data();
    qDeleteAll(findChildren<AppState *>(QString(), Qt::FindDirectChildrenOnly));
    realtime_.reset();
    api_.reset();
    VemtorShareService::setSheet(nullptr);
  }

  bool rootAlive() const { return !root_.isNull(); }

 private:
  [[maybe_unused]] engine::Messenger *messenger_;
  AppConfig config_;
  KeychainSecureStore secureStore_;
  LinuxPasskeyAuthenticator passkeys_;
  ShareDialogSheet shareSheet_;
  std::unique_ptr<ApiClient> api_;
  std::unique_ptr<RealtimeService> realtime_;
  QPointer<VemtorApp> root_;
};

AppServices *services = nullptr;

// When the event loop has ended, so that nothing resumes into the services while they go.
void tearDownServices() {
  delete services;
  services = nullptr;
}

// The last chance, while the application object is being destroyed (test programs end without
// an event loop that quits). Widgets cannot go any more by then: a root that is still there
// keeps its state and the clients.
void tearDownServicesAtExit() {
  if (services && !services->rootAlive()) tearDownServices();
}

}  // namespace

extern "C" Q_DECL_EXPORT bool vemtorAppMain(QWidget *container, engine::Messenger *messenger) {
  if (!container || services || !QCoreApplication::instance()) return false;
  DesktopIntegrationService::attach(messenger);
  // Pushes that arrive while the library is not in front only make sure the push client is up.
  runDetached(NotificationService::configureBackgroundHandling(),
              QStringLiteral("install the background push handler"));
  services = new AppServices(container, messenger);
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                   &tearDownServices);
  qAddPostRoutine(tearDownServicesAtExit);
  return true;
}
