/*
 * Builds the four dialogs and opens each through a static coroutine that awaits its closing; where
 * there is a result, a small reader lambda takes it from the dialog. Three of them only show or
 * collect something and leave the next step to the caller. The set-up dialog also works while
 * open: its button starts runVerify(), which sends the code, reloads the state and then accepts,
 * with `verifying_` holding off a second start and a cancel meanwhile. Results must be stored in
 * the dialog before accept(), because the readers look at them afterwards.
 */
#include "features/settings/two_factor_dialogs.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/settings_detail.h"
#include "features/settings/settings_tile.h"
#include "shared/await_dialog.h"
#include "shared/busy_spinner.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/qr_code_view.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *bodyText(const QString &text) {
  auto *label = plainLabel(text);
  label->setWordWrap(true);
  applyTextStyle(label, &AppTypography::bodyMedium, TextTone::muted);
  return label;
}

QPushButton *copyAction(const QString &text) {
  auto *button = new QPushButton(text);
  setButtonVariant(button, ButtonVariant::Text);
  setThemedIcon(button, QStringLiteral("content_copy"), icon_colour::primary, 18);
  return button;
}

// A dialog of `kind`: `body` above `buttons`.
void layOut(QDialog *dialog, DialogKind kind, QWidget *body, const DialogButtons &buttons) {
  // Call this last in a constructor, once `body` has its width and all its children: its height is
  // measured here, before the dialog is shown.
  keepDialogOnScreen(dialog, kind);
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);
  // Measured in the style sheet's text size and at the body's own width (its texts wrap), so
  // that a body that fits (all eight recovery codes) opens without scrolling at any text size.
  body->ensurePolished();
  const int height = body->hasHeightForWidth() ? body->heightForWidth(body->width()) : body->sizeHint().height();
  // A body of 300 gets 300; one of 700 gets 560 and scrolls for the rest.
  layout->addWidget(dialogScrollBody(body, body->width() + 4, qMin(height, 560)), 1);
  layout->addLayout(dialogButtonRow(buttons));
}

}  // namespace

// `spinner_` is constructed from `verify_`, so `verify_` has to stay declared before it in the
// class: members are initialised in declaration order, not in the order of this list.
TwoFactorSetupDialog::TwoFactorSetupDialog(AppState *state, two_factor::Setup setup, QWidget *parent)
    : QDialog(parent),
      state_(state),
      setup_(std::move(setup)),
      secret_(plainLabel()),
      copyLink_(copyAction(QStringLiteral("Copy setup link"))),
      code_(plainField()),
      verify_(new QPushButton(QStringLiteral("Verify"))),
      spinner_(new ButtonSpinner(verify_, 18)) {
  setObjectName(QStringLiteral("twoFactorSetupDialog"));
  setWindowTitle(QStringLiteral("Two-step verification"));
  auto *content = new QWidget;
  QVBoxLayout *column = dialogFormColumn(content, 420, windowTitle());
  column->addWidget(
      bodyText(QStringLiteral("Scan the QR code with your authenticator app, then enter the current code.")));
  // Without a link `qr_` stays null, and the secret below can still be typed into the
  // authenticator by hand.
  if (!setup_.otpauthUrl.isEmpty()) {
    qr_ = new QrCodeView(QrCodeView::Options{.codeSize = 180, .brandIcon = false});
    qr_->setPayload(setup_.otpauthUrl);
    column->addWidget(qr_, 0, Qt::AlignHCenter);
  }
  secret_->setObjectName(QStringLiteral("twoFactorSecret"));
  secret_->setText(setup_.secret);
  secret_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  secret_->setWordWrap(true);
  secret_->setAlignment(Qt::AlignHCenter);
  secret_->setAccessibleName(QStringLiteral("Secret"));
  applyTextStyle(secret_, &AppTypography::bodyLarge);
  applyTextWeight(secret_, 900);
  column->addWidget(secret_);
  copyLink_->setObjectName(QStringLiteral("copySetupLink"));
  connect(copyLink_, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(setup_.otpauthUrl); });
  column->addWidget(copyLink_, 0, Qt::AlignHCenter);
  code_->setObjectName(QStringLiteral("authenticatorCode"));
  code_->setAccessibleName(QStringLiteral("Authenticator code"));
  // A hint for on-screen keyboards; it does not itself stop other characters from being typed.
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(labelledField(QStringLiteral("Authenticator code"), code_));

  verify_->setObjectName(QStringLiteral("verifyTwoFactor"));
  connect(verify_, &QPushButton::clicked, this, [this] {
    // The coroutine runs on its own after the click returns. The flag makes sure that two
    // verifications never overlap in one dialog.
    if (!verifying_) runDetached(runVerify(), QStringLiteral("verify two-step verification"));
  });
  // `cancel_` is null until this returns. setVerifying() uses it unchecked, which holds because
  // Verify can only be clicked once the dialog is built.
  cancel_ = formDialogLayout(this, DialogKind::TwoFactorSetup,
                             dialogScrollBody(content, 424, qMin(content->sizeHint().height(), 600)), verify_);
  code_->setFocus();
}

QCoro::Task<std::optional<QStringList>> TwoFactorSetupDialog::ask(AppState *state, two_factor::Setup setup,
                                                                  QWidget *parent) {
  auto *dialog = new TwoFactorSetupDialog(state, std::move(setup), parent);
  // The codes are copied out of the dialog, so the result does not depend on how long the dialog
  // lives.
  auto read = [](const TwoFactorSetupDialog *d) { return std::optional<QStringList>(d->recoveryCodes()); };
  QCoro::Task<std::optional<QStringList>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

// Keeps the flag, both buttons and the spinner in step. The flag is what reject() checks, so every
// path that leaves the dialog open must pass false here, or it could no longer be cancelled.
void TwoFactorSetupDialog::setVerifying(bool verifying) {
  verifying_ = verifying;
  verify_->setEnabled(!verifying);
  cancel_->setEnabled(!verifying);
  showButtonBusy(verify_, spinner_, verifying, QStringLiteral("Verify"));
}

void TwoFactorSetupDialog::reject() {
  // While Verify runs the server may be switching two-step verification on: the dialog stays
  // until its answer, as Cancel is disabled. The window's close comes here too (QDialog's close
  // event rejects, and keeps a dialog that stays visible).
  if (!verifying_) QDialog::reject();
}

// The dialog, the state and the parent can each be destroyed during a co_await. They are therefore
// held by QPointers in the coroutine's own frame, and after a wait no member is touched before
// `self` has been checked.
QCoro::Task<> TwoFactorSetupDialog::runVerify() {
  QPointer<TwoFactorSetupDialog> self(this);
  QPointer<AppState> state = state_;
  // Taken now, because a dialog that is gone can no longer be asked for its parent.
  QPointer<QWidget> owner = parentWidget();
  if (!state) co_return;
  setVerifying(true);
  // Read before the wait, so that typing during the request does not change what is sent.
  const QString code = code_->text();
  QStringList codes;
  std::exception_ptr failure;
  try {
    QCoro::Task<QStringList> verifying = two_factor::verify(state->api(), code);
    codes = co_await std::move(verifying);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A refusal after the dialog has gone changed nothing in the account and leaves nothing to
    // hand over, so it ends silently.
    if (!self) co_return;
    // A refused code keeps the dialog open, with the code as typed, to be corrected.
    setVerifying(false);
    MessageBar::show(this, errorText(failure));
    co_return;
  }
  // ask() reads `codes_` once the dialog is accepted. The local copy remains for the case where
  // the dialog is gone.
  if (self) codes_ = codes;
  // The server has switched two-step verification on: the account must say so whatever became
  // of the dialog meanwhile, and its recovery codes exist only here, so a failed reload is said
  // on the pane and the codes are still handed over.
  if (state) {
    try {
      QCoro::Task<> refresh = state->refreshAll();
      co_await std::move(refresh);
    } catch (const SessionEnded &) {
      // Signed out or into another account meanwhile: nothing of it is reloaded.
    } catch (...) {
      // `failure` is still null up to here, since a failed verification has already returned; from
      // now on it means only a failed reload.
      failure = std::current_exception();
    }
  }
  // Shown on the parent rather than on the dialog, which is about to close and would take the
  // message with it.
  if (failure && owner) MessageBar::show(owner, errorText(failure));
  if (!self) {
    // The dialog went away with its window: the codes show over the pane that asked for them.
    if (owner && !codes.isEmpty())
      runDetached(RecoveryCodesDialog::show(codes, owner), QStringLiteral("show the recovery codes"));
    co_return;
  }
  // Reached after a failed reload too: the verification itself succeeded, so the dialog still
  // closes as accepted and its codes reach the caller.
  setVerifying(false);
  accept();
}

// `codes_` keeps the plain codes. The label holds a marked-up form of them, so copying and the
// accessible name go back to the list rather than to the label's text.
RecoveryCodesDialog::RecoveryCodesDialog(const QStringList &codes, QWidget *parent)
    : QDialog(parent), codes_(codes), codesLabel_(plainLabel()), copy_(copyAction(QStringLiteral("Copy"))) {
  setObjectName(QStringLiteral("recoveryCodesDialog"));
  setWindowTitle(QStringLiteral("Recovery codes"));
  auto *content = new QWidget;
  QVBoxLayout *column = dialogFormColumn(content, 430, windowTitle());
  column->addWidget(bodyText(
      QStringLiteral("Store these one-time codes securely. Generating new codes invalidates the previous set.")));
  codesLabel_->setObjectName(QStringLiteral("recoveryCodes"));
  // Monospace through the text itself, so that the style sheet still gives size and colour.
  QStringList lines;
  // The label is rich text, so a "<" or "&" in a code would be read as markup and the code shown
  // wrongly; each one is escaped first.
  for (const QString &code : codes_) lines << escapedForMarkup(code);
  codesLabel_->setTextFormat(Qt::RichText);
  // Codes "aaaa" and "bbbb" become "aaaa<br>bbbb" inside the block, one a line.
  codesLabel_->setText(QStringLiteral("<div style=\"font-family: monospace; white-space: pre;\">%1</div>")
                           .arg(lines.join(QStringLiteral("<br>"))));
  codesLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  codesLabel_->setAccessibleName(codes_.join(QLatin1Char('\n')));
  applyTextStyle(codesLabel_, &AppTypography::bodyLarge);
  applyTextWeight(codesLabel_, 900);
  // An empty set leaves no blank gap between the advice and the buttons.
  codesLabel_->setVisible(!codes_.isEmpty());
  column->addWidget(codesLabel_);
  copy_->setObjectName(QStringLiteral("copyRecoveryCodes"));
  connect(copy_, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(codes_.join(QLatin1Char('\n'))); });
  auto *done = new QPushButton(QStringLiteral("Done"));
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  layOut(this, DialogKind::RecoveryCodes, content, {.secondary = {copy_}, .primary = done});
}

// A QCoro task runs at once up to its first wait, so the dialog has copied `codes` before this
// suspends, and the caller's list may go away while it is open. The result is dropped, as there is
// nothing to choose.
QCoro::Task<> RecoveryCodesDialog::show(const QStringList &codes, QWidget *parent) {
  QCoro::Task<bool> waiting = awaitDialog(new RecoveryCodesDialog(codes, parent));
  co_await std::move(waiting);
}

TwoFactorManagementDialog::TwoFactorManagementDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("twoFactorManagementDialog"));
  setWindowTitle(QStringLiteral("Two-step verification"));
  auto *content = new QWidget;
  // Wider than the other dialogs, so that each entry's subtitle fits on its line.
  QVBoxLayout *column = dialogFormColumn(content, 500, windowTitle());
  column->addWidget(
      bodyText(QStringLiteral("Two-step verification is enabled. Current recovery codes cannot be displayed again, "
                              "but you can generate and copy a fresh set after confirming your identity.")));
  // The references captured here are used only while the constructor runs. The click handler
  // outlives it and so captures just `this` and a copy of `choice`.
  const auto entry = [&](Choice choice, const QString &icon, const QString &subtitle) {
    auto *tile = new SettingsTile(icon, 900);
    tile->setTexts(title(choice), subtitle);
    tile->setAccessibleName(title(choice));
    // The dialog closes first; the pane starts the chosen action afterwards.
    connect(tile, &SettingsTile::clicked, this, [this, choice] {
      // Stored before accept(), since ask() returns whatever `chosen_` holds when the dialog has
      // closed.
      chosen_ = choice;
      accept();
    });
    column->addWidget(settingsEntryCard(tile));
    return tile;
  };
  newCodes_ = entry(Choice::NewRecoveryCodes, QStringLiteral("key"),
                    QStringLiteral("Generates a new set and invalidates old recovery codes."));
  disable_ = entry(Choice::Disable, QStringLiteral("phonelink_erase"),
                   QStringLiteral("Confirm with an authenticator code or recovery code."));
  auto *close = new QPushButton(QStringLiteral("Close"));
  // Closing this way leaves `chosen_` empty, which the caller receives as no choice.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  layOut(this, DialogKind::TwoFactorManagement, content, {.secondary = {close}});
}

QString TwoFactorManagementDialog::title(Choice choice) {
  // Whatever is not NewRecoveryCodes counts as Disable, here and in entry(); a third choice would
  // need its own case in both.
  return choice == Choice::NewRecoveryCodes ? QStringLiteral("Show new recovery codes")
                                            : QStringLiteral("Disable two-step verification");
}

QAbstractButton *TwoFactorManagementDialog::entry(Choice choice) const {
  return choice == Choice::NewRecoveryCodes ? newCodes_ : disable_;
}

QCoro::Task<std::optional<TwoFactorManagementDialog::Choice>> TwoFactorManagementDialog::ask(QWidget *parent) {
  auto *dialog = new TwoFactorManagementDialog(parent);
  auto read = [](const TwoFactorManagementDialog *d) { return d->chosen_; };
  QCoro::Task<std::optional<Choice>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

SecurityCodePrompt::SecurityCodePrompt(const QString &title, QWidget *parent) : QDialog(parent), field_(plainField()) {
  setObjectName(QStringLiteral("securityCodePrompt"));
  setPlainWindowTitle(this, title);
  auto *content = new QWidget;
  QVBoxLayout *column = dialogFormColumn(content, 400, title);
  field_->setObjectName(QStringLiteral("securityCode"));
  field_->setAccessibleName(QStringLiteral("Authenticator or recovery code"));
  column->addWidget(labelledField(QStringLiteral("Authenticator or recovery code"), field_));
  auto *next = new QPushButton(QStringLiteral("Continue"));
  // Continue also closes with a blank field; ask() then gives the same answer as for a cancelled
  // prompt.
  connect(next, &QPushButton::clicked, this, &QDialog::accept);
  formDialogLayout(this, DialogKind::SecurityCode, dialogScrollBody(content, 404, content->sizeHint().height()), next);
  field_->setFocus();
}

QCoro::Task<std::optional<QString>> SecurityCodePrompt::ask(const QString &title, QWidget *parent) {
  auto *dialog = new SecurityCodePrompt(title, parent);
  auto read = [](const SecurityCodePrompt *d) {
    // " 123456 " comes back as "123456" and a field of spaces as none. The form of the text is not
    // checked here; codePayload() tells an authenticator code from a recovery code.
    const QString text = d->field()->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
