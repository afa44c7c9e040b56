#include "vemtor_app.h"

#include "core/desktop/desktop_integration_service.h"
#include "core/notifications/notification_service.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/auth/auth_screen.h"
#include "features/auth/forced_password_reset_screen.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/app_localizations_scope.h"
#include "launch_screen.h"
#include "platform/system_appearance.h"
#include "shared/accessible_parts.h"
#include "shared/activation_keeps_keyboard.h"
#include "shared/app_canvas.h"
#include "shared/button_variant.h"
#include "shared/drop_down_rules.h"
#include "shared/keyboard_dismiss_scope.h"
#include "shared/plain_text.h"
#include "shared/press_burst.h"
#include "shared/return_presses_buttons.h"
#include "shared/session_scope.h"
#include "shared/wheel_past_fields.h"
#include "shell/app_shell.h"
#include "theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

VemtorApp::Screens programScreens() {
  return {[](AppState *state, QWidget *parent) -> QWidget * { return new ForcedPasswordResetScreen(state, parent); },
          [](AppState *, QWidget *parent) -> QWidget * { return new AppShell(parent); },
          [](AppState *state, QWidget *parent) -> QWidget * { return new AuthScreen(state, {}, parent); }};
}

// Lays a snapshot of the old look over the root and fades it out, so a theme change blends
// instead of flashing.
void crossFade(QWidget *root, const QPixmap &before) {
  auto *cover = plainLabel({}, root);
  cover->setPixmap(before);
  cover->setGeometry(root->rect());
  cover->setObjectName(QStringLiteral("themeCrossFade"));
  cover->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *effect = new QGraphicsOpacityEffect(cover);
  cover->setGraphicsEffect(effect);
  cover->show();
  cover->raise();
  auto *fade = new QPropertyAnimation(effect, "opacity", cover);
  fade->setDuration(VemtorApp::kThemeChangeMs);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  QObject::connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
  fade->start();
}

// Start-up, then the screen it decided on at once: announced a turn of the event loop later,
// the window's first frame would draw the launch screen in between.
QCoro::Task<> bootstrapThen(AppState *state, QPointer<QObject> receiver, std::function<void()> decided) {
  co_await state->session().bootstrap();
  if (receiver) decided();
}

}  // namespace

FirstScreen chooseFirstScreen(bool initialized, bool restoringSession, const std::optional<UserProfile> &user) {
  if (!initialized || restoringSession) return FirstScreen::launch;
  if (user && user->mustResetPassword) return FirstScreen::forcedPasswordReset;
  if (user) return FirstScreen::shell;
  return FirstScreen::signIn;
}

FirstScreen chooseFirstScreen(const AppState &state) {
  return chooseFirstScreen(state.session().initialized(), state.session().restoringSession(), state.session().user());
}

VemtorApp::VemtorApp(ApiClient *api, RealtimeService *realtime, QWidget *parent)
    : VemtorApp(api, realtime, Options{}, parent) {}

VemtorApp::VemtorApp(ApiClient *api, RealtimeService *realtime, Options options, QWidget *parent)
    : QWidget(parent),
      api_(api),
      realtime_(realtime),
      screens_(options.screens ? *options.screens : programScreens()),
      appearance_(options.appearance ? options.appearance : new PortalSystemAppearance(this)),
      fixedSystemTextScale_(options.systemTextScale) {
  setObjectName(QStringLiteral("vemtorApp"));
  installAccessibleParts();
  press_burst::watch();
  installButtonFocusRing();
  installWheelPastFields();
  installDropDownRules();
  installReturnPressesButtons();
  installActivationKeepsKeyboard();
  installSessionScope();
  // The one AppState for the whole run, with the push service that lives as long as it; the host
  // hears the desktop preferences.
  auto *notifications = new NotificationService(options.settings);
  state_ = new AppState(api_, notifications, realtime_, DesktopIntegrationService::hostBridge(), options.settings);
  notifications->setParent(state_);
  state_->session().setPasskeyAuthenticator(options.passkeys);
  if (options.stateOwner)
    state_->setParent(options.stateOwner);
  else
    ownState_.reset(state_);
  AppState::provide(this, state_);
  l10n_ = new AppLocalizationsScope(this, state_->preferences().locale());

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  scope_ = new KeyboardDismissScope(this);
  canvas_ = new AppCanvas;
  scope_->setChild(canvas_);
  layout->addWidget(scope_);

  rebuild();

  // The theme, the text size, the language and the first screen follow the session and the
  // preferences.
  connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
    if (changes.touches(StateArea::Session | StateArea::Preferences)) rebuild();
  });
  connect(appearance_, &SystemAppearance::changed, this, &VemtorApp::rebuild);
  runDetached(bootstrapThen(state_, this, [this] { rebuild(); }), QStringLiteral("start the application"));
}

VemtorApp::~VemtorApp() {
  // The screens read the state while they go; they go first.
  delete scope_;
  disconnect(state_, nullptr, this, nullptr);
}

bool VemtorApp::event(QEvent *event) {
  // The desktop's text scale belongs to the screen the window is on.
  if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal) followScreen();
  return QWidget::event(event);
}

void VemtorApp::followScreen() {
  if (fixedSystemTextScale_ || screen() == screen_) return;
  if (screen_) disconnect(screen_, nullptr, this, nullptr);
  screen_ = screen();
  if (screen_) connect(screen_, &QScreen::logicalDotsPerInchChanged, this, &VemtorApp::rebuild);
  rebuild();
}

double VemtorApp::systemTextScale() const {
  return fixedSystemTextScale_ ? *fixedSystemTextScale_ : desktopTextScale(screen());
}

AppState *VemtorApp::stateOf(const QWidget *widget) { return AppState::of(widget); }

QWidget *VemtorApp::firstScreenWidget() const { return canvas_->route(); }

void VemtorApp::rebuild() {
  const AppState &state = *state_;
  window()->setWindowTitle(QStringLiteral("Vemtor"));

  bool dark = false;
  switch (state.preferences().themeMode()) {
    case PreferencesStore::ThemeMode::Dark:
      dark = true;
      break;
    case PreferencesStore::ThemeMode::Light:
      dark = false;
      break;
    case PreferencesStore::ThemeMode::System:
      dark = appearance_ && appearance_->prefersDark();
      break;
  }
  const auto scaler =
      DesktopPreferenceTextScaler::fromFontScalePercent(state.preferences().current().fontScale, systemTextScale());
  // The canvas first: views that restyle on the theme's StyleChange read its text scaler.
  canvas_->setTextScaler(scaler);
  applyTheme(dark, scaler);
  applyLanguage(state.preferences().locale());

  showFirstScreen(chooseFirstScreen(state));
}

void VemtorApp::applyLanguage(const QLocale &locale) {
  const QString code = appLanguageCode(locale);
  if (language_ == code) return;
  language_ = code;
  const QLocale formatting = appFormattingLocale(locale);
  QLocale::setDefault(formatting);
  l10n_->setLocale(locale);

  // Qt's own texts (context menus, standard buttons) follow in the toolkit's table for the
  // language, where Qt has one; otherwise they stay English.
  if (qtTranslator_) {
    QCoreApplication::removeTranslator(qtTranslator_.get());
    qtTranslator_.reset();
  }
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(formatting, QStringLiteral("qt"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator.get());
    qtTranslator_ = std::move(translator);
  }
  // Every view sets its texts again on QEvent::LanguageChange. A change of Qt's translators
  // announces one already, but a language without them must be announced too; the event is
  // delivered once per window however often it is posted.
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(qApp, &change);
}

void VemtorApp::applyTheme(bool dark, const DesktopPreferenceTextScaler &scaler) {
  if (themeApplied_ && dark == dark_ && scaler == scaler_) return;
  const bool animate = themeApplied_ && dark != dark_ && isVisible();
  const QPixmap before = animate ? grab() : QPixmap();
  const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
  applyThemeToApplication(theme, scaler);
  themeApplied_ = true;
  dark_ = dark;
  scaler_ = scaler;
  if (animate) crossFade(this, before);
}

void VemtorApp::showFirstScreen(FirstScreen screen) {
  // The same kind of screen stays, with its state; a new kind replaces it.
  if (screen == current_ && canvas_->route()) return;
  current_ = screen;
  QWidget *box = canvas_->box();
  QWidget *widget = nullptr;
  switch (screen) {
    case FirstScreen::launch:
      widget = makeLaunchScreen(box);
      break;
    case FirstScreen::forcedPasswordReset:
      widget = screens_.forcedPasswordReset(state_, box);
      break;
    case FirstScreen::shell:
      widget = screens_.shell(state_, box);
      break;
    case FirstScreen::signIn:
      widget = screens_.signIn(state_, box);
      break;
  }
  canvas_->setRoute(widget);
}
