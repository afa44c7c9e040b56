// The sample user's actions that send a change to the session, each as a scene against the
// stand-in: the phone card's code, registration, review account and passkey sign-ins, the
// log-out, and the administrator's return from a user's session.
#pragma once

#include "backend/sample_session.h"
#include "core/net/api_client.h"
#include "features/auth/auth_screen.h"
#include "features/auth/phone_card.h"
#include "features/auth/phone_sign_in_flow.h"
#include "features/auth/review_account_card.h"
#include "features/change_scenes.h"
#include "platform/fake_url_launcher.h"
#include "platform/memory_secure_store.h"
#include "shared/segmented_selector.h"
#include "shell/app_shell.h"
#include "shell/impersonation_strip.h"
#include "shell/shell_hooks.h"
#include "support/software_passkey_authenticator.h"
#include "support/state_doubles.h"

#include <QSettings>
#include <QTemporaryDir>

namespace change_scenes {

// The sign-in screen on its phone card, signed out, against a stand-in of its own.
struct SignInScene : Scene {
  // The sample data goes in before the server starts, and the server starts before its base URL is
  // read, because the client is built on that URL. Client and state keep using members of this
  // scene, so a scene has to stay at its address.
  SignInScene() {
    installSampleData(standin);
    standin.start();
    api = std::make_unique<ApiClient>(QUrl(standin.apiBaseUrl()), &store);
    state = std::make_unique<AppState>(api.get(), &hooks, nullptr, &host, &settings);
    state->session().setPasskeyAuthenticator(&passkeys);
    new AppLocalizationsScope(&window);
    window.resize(1000, 900);
  }
  // The destructor body runs before members are destroyed, so the session lets go of the
  // authenticator while both still exist.
  ~SignInScene() override { state->session().setPasskeyAuthenticator(nullptr); }
  StandinServer &server() override { return standin; }
  QWidget *root() override { return &window; }
  // Finishes the session's start-up before the screen is built, so the card opens on a settled,
  // signed-out session. The builders call this first, since `card` is null and `screen` empty
  // until then. Links go to the fake launcher instead of a real browser.
  PhoneCard *openCard() {
    awaitTask(state->session().bootstrap());
    screen = new AuthScreen(state.get(), {}, &window);
    screen->resize(window.size());
    window.show();
    screen->show();
    screen->showPhoneMode();
    card = screen->phoneCard();
    card->flow()->setUrlLauncher(&launcher);
    return card;
  }
  // A user alone is not enough: the session must also have finished its work, or a scene would
  // count as settled halfway through signing in.
  bool signedIn() const { return state->session().user().has_value() && !state->session().busy(); }

  // The order of these members matters, as they are destroyed from the last to the first: the
  // window with its screen goes before the state, the state before the client, and the client
  // before the store and server.
  StandinServer standin;
  MemorySecureStore store;
  QTemporaryDir dir;
  // Reads `dir` while it is initialised, so `dir` must stay declared above it. The file lies in a
  // temporary directory, which keeps the preferences of whoever runs the tests out of the scene.
  QSettings settings{dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat};
  RecordingHostBridge host;
  RecordingNotificationHooks hooks;
  SoftwarePasskeyAuthenticator passkeys{QString::fromLatin1(sample::kPasskeyId)};
  FakeUrlLauncher launcher;
  std::unique_ptr<ApiClient> api;
  std::unique_ptr<AppState> state;
  QWidget window;
  QPointer<AuthScreen> screen;
  PhoneCard *card = nullptr;
};

// The phone card's main button: asking for the code, then (`verify`) signing in with it.
inline std::unique_ptr<Scene> codeSignIn(bool verify) {
  auto s = std::make_unique<SignInScene>();
  SignInScene *scene = s.get();
  PhoneCard *card = s->openCard();
  card->currentPhoneField()->setText(QString::fromLatin1(sample::kPhone));
  if (verify) {
    // For `verify` the first press is only preparation: the same button asks for the code here and
    // signs in with it when the scene presses it.
    card->mainButton()->click();
    if (!QTest::qWaitFor([card, scene] { return card->flow()->codeRequested() && !scene->state->session().busy(); },
                         5000))
      return nullptr;
  }
  // Cleared after the preparation, so the log holds only what the scene's own press sends and not
  // the bootstrap or the first code request.
  s->standin.clearLog();
  s->method = "POST";
  s->route = verify ? "/api/auth/otp/verify" : "/api/auth/otp/request";
  s->path = s->route;
  s->presses([card] { return card->mainButton(); });
  // The raw pointers stay valid after the return: the unique_ptr hands over the same heap object,
  // and the lambda is stored inside it.
  s->settled = [card, scene, verify] {
    return verify ? scene->signedIn() : card->flow()->codeRequested() && !scene->state->session().busy();
  };
  if (!verify) {
    s->keyboardMovesTo = [card]() -> QWidget * { return card->codeField(); };
    s->keyboardMovesBecause = "the code sent, its field opens and takes the keyboard: the code is typed next";
  }
  return s;
}

inline std::unique_ptr<Scene> registration() {
  auto s = std::make_unique<SignInScene>();
  SignInScene *scene = s.get();
  PhoneCard *card = s->openCard();
  // Segments count from 0, so this is the second one, which turns the card to registration before
  // its fields are filled.
  card->modeSelector()->segment(1)->click();
  card->fullNameField()->setText("Drita Berisha");
  card->companyNameField()->setText("Berisha Logistics");
  s->screen->selectCountry({"XK", "Kosovo", "+383"}, card->registrationPhoneField());
  card->registrationPhoneField()->setText("+38344111222");
  card->cityField()->setText("Prizren");
  // This press only asks for the code. The scene's press comes after it and is the one that sends
  // the registration.
  card->mainButton()->click();
  if (!QTest::qWaitFor([card, scene] { return card->flow()->codeRequested() && !scene->state->session().busy(); },
                       5000))
    return nullptr;
  s->standin.clearLog();
  s->method = "POST";
  s->route = "/api/auth/register";
  s->path = "/api/auth/register";
  s->presses([card] { return card->mainButton(); });
  s->settled = [scene] { return scene->signedIn(); };
  return s;
}

inline std::unique_ptr<Scene> reviewSignIn() {
  auto s = std::make_unique<SignInScene>();
  SignInScene *scene = s.get();
  // The public settings are replaced before the card opens, because the review card appears only
  // when they switch it on.
  s->standin.route("GET", "/api/platform/settings/public", [](const StandinRequest &) {
    return StandinResponse::json(QJsonObject{
        {"data", QJsonObject{{"review_account",
                              QJsonObject{{"enabled", true}, {"phone", QString::fromLatin1(sample::kReviewPhone)}}}}}});
  });
  PhoneCard *card = s->openCard();
  ReviewAccountCard *review = card->reviewCard();
  // Visibility is asked relative to the phone card, and waited for because the settings arrive
  // over the network. Without the review card there is no scene, hence the null result.
  if (!QTest::qWaitFor([review, card] { return review->isVisibleTo(card); }, 5000)) return nullptr;
  review->passwordField()->setText(QString::fromLatin1(sample::kPassword));
  s->standin.clearLog();
  s->method = "POST";
  s->route = "/api/auth/login";
  s->path = "/api/auth/login";
  s->presses([review] { return review->signInButton(); });
  s->settled = [scene] { return scene->signedIn(); };
  return s;
}

inline std::unique_ptr<Scene> passkeySignIn() {
  auto s = std::make_unique<SignInScene>();
  SignInScene *scene = s.get();
  PhoneCard *card = s->openCard();
  s->standin.clearLog();
  // One press asks for the options, then sends what the authenticator made of them.
  s->method = "POST";
  s->route = "/api/auth/passkeys/verify";
  s->path = "/api/auth/passkeys/verify";
  // The options request comes from the same press as the verify request, so it is declared beside
  // it and not taken for a stray one.
  s->alongside = {{"POST", "/api/auth/passkeys/options", "/api/auth/passkeys/options"}};
  s->presses([card] { return card->passkeyButton(); });
  s->settled = [scene] { return scene->signedIn(); };
  return s;
}

inline std::unique_ptr<Scene> logOut() {
  auto s = std::make_unique<SettingsScene>();
  s->f.screen->sectionTile(SettingsSection::Account)->click();
  auto *pane = s->f.pane<AccountSettings>();
  AppState *state = s->f.chats.state.get();
  s->f.chats.server.clearLog();
  s->method = "POST";
  s->route = "/api/auth/logout";
  s->path = "/api/auth/logout";
  // Logging out can take the settings pane down with its button. The QPointer then turns null, and
  // a later press does nothing instead of reaching a deleted widget.
  QPointer<QPushButton> button = pane->logOutButton();
  s->press = [button] {
    if (button) button->click();
  };
  s->locate = [button] { return centreOf(button); };
  s->settled = [state] { return !state->session().user().has_value(); };
  return s;
}

// The administrator logged in as a user, in the program's shell with its strip.
struct ShellScene : Scene {
  ShellScene() {
    ShellHooks::reset();
    // An empty answer says neither active nor inactive, so the scene does not hang on whether the
    // test window really has the focus.
    ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
    awaitTask(f.state->session().loginWithPassword(QString::fromLatin1(sample::kAdminPhone),
                                                   QString::fromLatin1(sample::kAdminPassword)));
    new AppLocalizationsScope(&window);
    AppState::provide(&window, f.state.get());
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(1200, 800);
    const QJsonObject body{{"reason", "Support ticket"},
                           {"two_factor_code", QString::fromLatin1(sample::kAdminAuthenticatorCode)}};
    // Needs the administrator's session from the login above, and comes before the shell is built,
    // so the shell starts out in the user's session with its strip.
    awaitTask(f.state->session().impersonate(QStringLiteral("/admin/users/4/impersonate"), body));
    shell = new AppShell(&window);
    layout->addWidget(shell);
    window.show();
    (void)QTest::qWaitFor([this] { return shell->isWired(); }, 5000);
    (void)QTest::qWaitFor([this] { return shell->strip()->isVisible(); }, 5000);
    f.server.clearLog();
  }
  // The hooks are shared by the whole process. Resetting them keeps this scene's
  // `applicationActive` from reaching the next one.
  ~ShellScene() override { ShellHooks::reset(); }
  StandinServer &server() override { return f.server; }
  QWidget *root() override { return &window; }
  // Declared before the window, so the shell inside the window is destroyed while the state it
  // uses still exists.
  StateFixture f;
  QWidget window;
  AppShell *shell = nullptr;
};

inline std::unique_ptr<Scene> returnToAdmin() {
  auto s = std::make_unique<ShellScene>();
  ShellScene *scene = s.get();
  s->method = "POST";
  s->route = "/api/auth/impersonation/end";
  s->path = "/api/auth/impersonation/end";
  QPointer<QPushButton> button = s->shell->strip()->returnButton();
  s->press = [button] {
    if (button) button->click();
  };
  s->locate = [button] { return centreOf(button); };
  // The impersonation may be gone while the switch is still running, so both must be over before
  // the scene is checked.
  s->settled = [scene] { return !scene->f.state->session().impersonation() && !scene->f.state->session().switching(); };
  s->keyboardMovesTo = [scene]() -> QWidget * { return scene->shell->content(); };
  s->keyboardMovesBecause =
      "a switch of session makes the screens the new session's: the keyboard goes on to the "
      "screen shown, never to the rail or nowhere";
  return s;
}

}  // namespace change_scenes
