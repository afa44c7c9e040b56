/*
 * Shows the signed-in user's details in a settings pane and starts the account's security changes
 * from its tiles. Two-step verification, the password and log out run through one RecordActions,
 * each under its own key, while the devices and passkeys dialogs run outside it. The dialogs are
 * awaited in coroutines, which check their guarded pointers before they go on, as the pane may
 * have gone meanwhile. Recovery codes take a detour: a two-step change leaves them in
 * recoveryCodes_, and changeTwoFactor() shows them when that change has ended. State changes lead
 * to sync(), language changes to retranslate(), which ends in sync().
 */
#include "features/settings/account_settings.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/account_dialogs.h"
#include "features/settings/passkeys_dialog.h"
#include "features/settings/profile_summary.h"
#include "features/settings/settings_tile.h"
#include "features/settings/two_factor_client.h"
#include "features/settings/two_factor_dialogs.h"
#include "l10n/app_localizations.h"
#include "shared/button_variant.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// Keys that tell the pane's changes apart. Set-up, management, disabling and new recovery codes
// share the first one, so no two of them overlap, while a password change does not hold up logging
// out.
const QString kTwoFactorKey = QStringLiteral("twoFactor");
const QString kLogOutKey = QStringLiteral("logout");
const QString kPasswordKey = QStringLiteral("password");

}  // namespace

AccountSettings::AccountSettings(QWidget *parent)
    : SettingsDetail(
          QStringLiteral("key"), [](const AppLocalizations &l10n) { return l10n.account(); }, parent),
      state_(AppState::of(this)),
      profile_(new ProfileSummary),
      phoneTitle_(plainLabel()),
      phone_(plainLabel()),
      companyTitle_(plainLabel()),
      company_(plainLabel()),
      logOut_(new QPushButton) {
  setObjectName(QStringLiteral("accountSettings"));
  // The card only shows who is signed in here.
  profile_->setFocusPolicy(Qt::NoFocus);
  profile_->setCursor(Qt::ArrowCursor);
  // With mouse events passing through and no focus policy, neither the pointer nor the Tab key
  // reaches the card.
  profile_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *profileCard = new SoftPanel(profile_);
  profileCard->column()->setContentsMargins(2, 2, 2, 2);
  addRow(profileCard);
  phone_->setObjectName(QStringLiteral("accountPhone"));
  addRow(settingsInfoRow(QStringLiteral("phone"), phoneTitle_, phone_));
  company_->setObjectName(QStringLiteral("accountCompany"));
  addRow(settingsInfoRow(QStringLiteral("business"), companyTitle_, company_));

  twoFactor_ = entry(QStringLiteral("twoFactorEntry"), QStringLiteral("security"));
  // The pane's changes go through the kit's step, one at a time for two-step verification and
  // for the password: a second click while one runs (its dialog or its request) does nothing.
  QPointer<AccountSettings> self(this);
  // Only the message callback is given. The first member, where the sessions dialog passes its
  // reload, stays empty.
  changes_ = new RecordActions(record_kind::kAccount,
                               {{},
                                [self](const QString &text) {
                                  if (self) MessageBar::show(self, text);
                                }},
                               this);
  // Which dialog opens is decided at the click, from the user held then, so the tile needs no
  // rewiring when two-step verification is switched on or off. With no user signed in, the set-up
  // branch is taken.
  connect(twoFactor_, &SettingsTile::clicked, this, [this] {
    if (twoFactorEnabled())
      runDetached(changeTwoFactor([this] { return showTwoFactorManagement(); }),
                  QStringLiteral("manage two-step verification"));
    else
      runDetached(changeTwoFactor([this] { return showTwoFactorDialog(); }),
                  QStringLiteral("set up two-step verification"));
  });
  password_ = entry(QStringLiteral("passwordEntry"), QStringLiteral("password"));
  connect(password_, &SettingsTile::clicked, this, [this] {
    changes_->start(
        kPasswordKey, [this] { return showPasswordDialog(); }, QStringLiteral("update the password"));
  });
  devices_ = entry(QStringLiteral("devicesEntry"), QStringLiteral("devices"));
  connect(devices_, &SettingsTile::clicked, this, [this] {
    // A second click while the list loads or the dialog is open opens no second dialog.
    if (!devicesOpen_) run(showSessionsDialog(), QStringLiteral("show the signed-in devices"));
  });
  passkeys_ = entry(QStringLiteral("passkeysEntry"), QStringLiteral("fingerprint"));
  connect(passkeys_, &SettingsTile::clicked, this, [this] {
    if (state_) run(PasskeysDialog::show(state_, this), QStringLiteral("show the passkeys"));
  });

  logOut_->setObjectName(QStringLiteral("accountLogOut"));
  setButtonVariant(logOut_, ButtonVariant::Filled);
  logOut_->setProperty("tone", QStringLiteral("error"));
  setThemedIcon(
      logOut_, QStringLiteral("logout"), [] { return QColor(Qt::white); }, 20);
  connect(logOut_, &QPushButton::clicked, this, [this] {
    // The step holds the state and not the pane, so it does not depend on the pane living on while
    // the log-out runs. With the state gone, it gets an empty task of the same type instead.
    QPointer<AppState> state = state_;
    changes_->start(
        kLogOutKey, [state] { return state ? state->session().logout() : nothingToDo(); }, QStringLiteral("log out"));
  });
  auto *logOutRow = new QWidget;
  auto *logOutLine = new QVBoxLayout(logOutRow);
  logOutLine->setContentsMargins(0, 12, 0, 0);
  logOutLine->addWidget(logOut_);
  addRow(logOutRow);

  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Session) || changes.touches(StateArea::Account)) sync();
    });
  // These calls write to the tiles and labels without checking them, so they must stay behind the
  // last entry and the log-out button.
  retranslate();
  sync();
}

// The tile comes back without texts. Those of a new entry have to be set in retranslate(), or in
// sync() if they depend on the user.
SettingsTile *AccountSettings::entry(const QString &name, const QString &icon) {
  auto *tile = new SettingsTile(icon, 900);
  tile->setObjectName(name);
  addRow(settingsEntryCard(tile));
  return tile;
}

// A missing state and a missing user both count as "not enabled".
bool AccountSettings::twoFactorEnabled() const {
  return state_ && state_->session().user() && state_->session().user()->twoFactorEnabled;
}

QString AccountSettings::phoneText() const { return phone_->text(); }
QString AccountSettings::companyText() const { return company_->text(); }

void AccountSettings::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  phoneTitle_->setText(l10n.phoneNumber());
  companyTitle_->setText(l10n.company());
  password_->setTexts(l10n.password(), l10n.passwordSubtitle());
  devices_->setTexts(l10n.loggedInDevices(), l10n.loggedInDevicesSubtitle());
  passkeys_->setTexts(l10n.passkeys(), l10n.passkeysSubtitle());
  logOut_->setText(l10n.logOut());
  logOut_->setAccessibleName(l10n.logOut());
  // The two-step tile's title is translated in sync(), beside the subtitle that depends on the
  // user, so a language change has to end there.
  sync();
}

// Writes the user into the pane from scratch, so it may be called at any time and any number of
// times. Without a user the profile card is hidden, and phone and company show "-".
void AccountSettings::sync() {
  const std::optional<UserProfile> user = state_ ? state_->session().user() : std::nullopt;
  profile_->setVisible(user.has_value());
  if (user) profile_->setUser(*user);
  // Three cases end in the same dash: no user, a user without a phone, and a phone that is an
  // empty string.
  const QString phone = user && user->phone ? *user->phone : QString();
  phone_->setText(phone.isEmpty() ? QStringLiteral("-") : phone);
  // A company's name of any length within a title's bound: the pane keeps its width.
  company_->setText(
      user ? long_text::beginningOf(user->company.companyName, long_text::kTitleChars, long_text::kTitleLines).text
           : QStringLiteral("-"));
  twoFactor_->setTexts(AppLocalizations::of(this).twoStepVerification(),
                       twoFactorEnabled() ? QStringLiteral("Enabled - recovery and disable options")
                                          : QStringLiteral("Set up an authenticator app code"));
}

// The base class gets the event as well: its constructor took the pane's title as a function of
// the localizations.
void AccountSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  SettingsDetail::changeEvent(event);
}

void AccountSettings::run(QCoro::Task<> task, const QString &what) { runShowingFailure(this, std::move(task), what); }

// Runs as one step under the password key, dialog included. An exception from the update leaves at
// its co_await and goes to changes_, so the success message is reached only when the update did
// not fail.
QCoro::Task<> AccountSettings::showPasswordDialog() {
  QPointer<AccountSettings> self(this);
  QCoro::Task<std::optional<PasswordDialog::Answer>> asking = PasswordDialog::ask(this);
  const std::optional<PasswordDialog::Answer> answer = co_await std::move(asking);
  // Much can happen while the dialog is open: the pane may be gone, the user may have dismissed
  // the dialog, the state may be gone. `self` is tested first because state_ is a member of the
  // pane.
  if (!self || !answer || !state_) co_return;
  // Compared exactly: a blank more is another password.
  if (answer->next != answer->confirmation) {
    // No request has been made at this point. The typed texts are not kept, so the user starts
    // again from the tile.
    MessageBar::show(this, QStringLiteral("The new passwords do not match."));
    co_return;
  }
  QCoro::Task<> update = state_->session().updatePassword(answer->current, answer->next);
  co_await std::move(update);
  if (self) MessageBar::show(this, QStringLiteral("Password updated."));
}

// Loads the sessions before opening the dialog, so that it starts from a fresh list; if that load
// fails, no dialog opens.
QCoro::Task<> AccountSettings::showSessionsDialog() {
  QPointer<AccountSettings> self(this);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  // Set before the first wait. The coroutine runs up to there within the click itself, so a second
  // click already finds the flag up.
  devicesOpen_ = true;
  std::exception_ptr failure;
  try {
    QCoro::Task<> refresh = state->account().refreshSessions();
    co_await std::move(refresh);
    if (self && state) {
      QCoro::Task<> showing = SessionsDialog::show(state, this);
      co_await std::move(showing);
    }
  } catch (...) {
    // Held back instead of passed straight on, so that the flag below is cleared after a failure
    // too. Left up, it would keep the devices tile dead for the rest of the pane's life.
    failure = std::current_exception();
  }
  if (self) devicesOpen_ = false;
  // Handed on to run(), whose task this is, to be shown as a failure.
  if (failure) std::rethrow_exception(failure);
}

// Asks the server for a set-up first and opens the dialog with it. The dialog's answer is the list
// of recovery codes; no list or an empty one leaves recoveryCodes_ unset, and nothing more is
// shown.
QCoro::Task<> AccountSettings::showTwoFactorDialog() {
  QPointer<AccountSettings> self(this);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  QCoro::Task<two_factor::Setup> enabling = two_factor::enable(state->api());
  two_factor::Setup setup = co_await std::move(enabling);
  if (!self || !state) co_return;
  QCoro::Task<std::optional<QStringList>> asking = TwoFactorSetupDialog::ask(state, std::move(setup), this);
  const std::optional<QStringList> codes = co_await std::move(asking);
  if (!self || !codes || codes->isEmpty()) co_return;
  // Kept, not shown, because this still runs inside the two-step change; changeTwoFactor() picks
  // the codes up afterwards.
  recoveryCodes_ = *codes;
}

// Wraps every two-step action of the pane. `change` is taken by value, so it lives in the
// coroutine's frame after the click handler has returned. The bool from run() is not needed:
// whether there is something to show is told by recoveryCodes_ alone.
QCoro::Task<> AccountSettings::changeTwoFactor(std::function<QCoro::Task<>()> change) {
  QPointer<AccountSettings> self(this);
  QCoro::Task<bool> running = changes_->run(kTwoFactorKey, std::move(change));
  co_await std::move(running);
  if (!self || !recoveryCodes_) co_return;
  // The codes show once the change is over: reading them changes nothing.
  const QStringList codes = *std::exchange(recoveryCodes_, std::nullopt);
  // The exchange above has emptied the member already, so a later change that yields no codes,
  // such as disabling, does not bring these up again.
  QCoro::Task<> showing = RecoveryCodesDialog::show(codes, this);
  co_await std::move(showing);
}

QCoro::Task<> AccountSettings::showTwoFactorManagement() {
  QPointer<AccountSettings> self(this);
  QCoro::Task<std::optional<TwoFactorManagementDialog::Choice>> asking = TwoFactorManagementDialog::ask(this);
  const std::optional<TwoFactorManagementDialog::Choice> choice = co_await std::move(asking);
  if (!self || !choice) co_return;
  // The chosen action starts once the management dialog has gone, on the next turn.
  const bool disable = *choice == TwoFactorManagementDialog::Choice::Disable;
  // The management dialog itself runs under the two-step key, which is held until this coroutine
  // ends. Started from here directly, the chosen action would meet its own key as busy and do
  // nothing. With `this` as the context, the call is dropped if the pane is destroyed first.
  QTimer::singleShot(0, this, [this, disable] {
    if (disable)
      runDetached(changeTwoFactor([this] { return disableTwoFactor(); }),
                  QStringLiteral("disable two-step verification"));
    else
      runDetached(changeTwoFactor([this] { return regenerateRecoveryCodes(); }),
                  QStringLiteral("show new recovery codes"));
  });
}

// Asks for a security code and trades it for new recovery codes. A dismissed prompt or a request
// that throws leaves recoveryCodes_ unset, so no codes dialog follows.
QCoro::Task<> AccountSettings::regenerateRecoveryCodes() {
  QPointer<AccountSettings> self(this);
  const QString title = TwoFactorManagementDialog::title(TwoFactorManagementDialog::Choice::NewRecoveryCodes);
  QCoro::Task<std::optional<QString>> asking = SecurityCodePrompt::ask(title, this);
  const std::optional<QString> code = co_await std::move(asking);
  if (!self || !code || !state_) co_return;
  QCoro::Task<QStringList> request = two_factor::newRecoveryCodes(state_->api(), *code);
  const QStringList codes = co_await std::move(request);
  if (!self) co_return;
  recoveryCodes_ = codes;
}

QCoro::Task<> AccountSettings::disableTwoFactor() {
  QPointer<AccountSettings> self(this);
  const QString title = TwoFactorManagementDialog::title(TwoFactorManagementDialog::Choice::Disable);
  QCoro::Task<std::optional<QString>> asking = SecurityCodePrompt::ask(title, this);
  const std::optional<QString> code = co_await std::move(asking);
  if (!self || !code || !state_) co_return;
  // Guarded apart from the pane: once the request has gone through, the refresh below goes ahead
  // even if the pane has been closed.
  QPointer<AppState> state = state_;
  QCoro::Task<> request = two_factor::disable(state->api(), *code);
  co_await std::move(request);
  if (!state) co_return;
  // The tile and the click handler read the flag from the state's user, and nothing here changes
  // it by hand, so the state must be loaded again before the message appears.
  QCoro::Task<> refresh = state->refreshAll();
  co_await std::move(refresh);
  if (self) MessageBar::show(this, QStringLiteral("Two-step verification disabled."));
}
