// The root view of the application: creates the one AppState and starts its bootstrap, applies
// theme, text scale and language from the preferences to the whole application while it runs,
// lays every route out on the canvas and shows the first screen that AppState calls for,
// switching whenever it notifies.
//
// How a change reaches the views: a new theme or text scale becomes the application palette,
// font and style sheet (every widget gets QEvent::StyleChange); a new language swaps the table
// of AppLocalizations and Qt's own translations, and every window gets QEvent::LanguageChange.
#pragma once

#include "theme/media_query.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class AppCanvas;
class AppLocalizationsScope;
class AppState;
class KeyboardDismissScope;
class PasskeyAuthenticator;
class QScreen;
class QSettings;
class QTranslator;
class RealtimeService;
class SystemAppearance;
struct UserProfile;

enum class FirstScreen { launch, forcedPasswordReset, shell, signIn };

// Undecided start-up or a session being restored: launch; a user who must reset the password:
// the forced reset; any other user: the shell; nobody: sign-in.
FirstScreen chooseFirstScreen(bool initialized, bool restoringSession, const std::optional<UserProfile> &user);
FirstScreen chooseFirstScreen(const AppState &state);

class VemtorApp : public QWidget {
  Q_OBJECT
 public:
  // Build the screens that follow the launch screen as children of `parent`.
  struct Screens {
    std::function<QWidget *(AppState *, QWidget *parent)> forcedPasswordReset;
    std::function<QWidget *(AppState *, QWidget *parent)> shell;
    std::function<QWidget *(AppState *, QWidget *parent)> signIn;
  };
  struct Options {
    SystemAppearance *appearance = nullptr;  // the desktop's portal when null
    QSettings *settings = nullptr;           // AppState's preferences store; its default when null
    std::optional<Screens> screens;          // the program's own screens when absent
    // The desktop's text scale; the logical DPI of the root's screen when absent.
    std::optional<double> systemTextScale;
    // Takes over the AppState when given, so that the state may outlive the root (the App's
    // owner of the services tears it down before the clients it uses). The root owns it otherwise.
    QObject *stateOwner = nullptr;
    // The platform's passkey authenticator (not owned); without one, passkeys are unavailable.
    PasskeyAuthenticator *passkeys = nullptr;
  };

  VemtorApp(ApiClient *api, RealtimeService *realtime, QWidget *parent = nullptr);
  VemtorApp(ApiClient *api, RealtimeService *realtime, Options options, QWidget *parent = nullptr);
  ~VemtorApp() override;

  AppState *state() const { return state_; }
  // The AppState of the root above `widget`, or null.
  static AppState *stateOf(const QWidget *widget);

  FirstScreen firstScreen() const { return current_; }
  QWidget *firstScreenWidget() const;
  AppCanvas *canvas() const { return canvas_; }
  bool darkTheme() const { return dark_; }

  static constexpr int kThemeChangeMs = 200;

 protected:
  bool event(QEvent *event) override;

 private:
  void rebuild();
  void applyTheme(bool dark, const DesktopPreferenceTextScaler &scaler);
  void applyLanguage(const QLocale &locale);
  void showFirstScreen(FirstScreen screen);
  double systemTextScale() const;
  void followScreen();

  ApiClient *api_;
  RealtimeService *realtime_;
  Screens screens_;
  QPointer<SystemAppearance> appearance_;
  std::unique_ptr<AppState> ownState_;
  AppState *state_ = nullptr;
  AppLocalizationsScope *l10n_ = nullptr;
  KeyboardDismissScope *scope_ = nullptr;
  AppCanvas *canvas_ = nullptr;
  FirstScreen current_ = FirstScreen::launch;
  bool themeApplied_ = false;
  bool dark_ = false;
  DesktopPreferenceTextScaler scaler_;
  std::optional<double> fixedSystemTextScale_;
  QPointer<QScreen> screen_;
  std::optional<QString> language_;  // the language applied last
  std::unique_ptr<QTranslator> qtTranslator_;
};
