/*
 * Asks for a new password twice and sends it through the session, or lets the user sign out
 * instead. The constructor builds and wires the widgets once; retranslate fills in their texts,
 * then and after a language change. What varies, the saving flag and the error text, is changed
 * first and then put on screen by showState. Saving is a coroutine that can outlive the widget, so
 * it watches the screen through a guarded pointer.
 */
#include "features/auth/forced_password_reset_screen.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/auth/sign_in_backdrop.h"
#include "l10n/app_localizations.h"
#include "shared/brand_views.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/content_scroll_area.h"
#include "shared/fixed_width_card.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/media_query.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

namespace {

constexpr int kCardWidth = 460;
constexpr int kIcon = 44;

// Used for both fields, so that they mask their text and advise the input method alike.
QLineEdit *passwordField() {
  auto *field = plainField();
  field->setEchoMode(QLineEdit::Password);
  // A new password: no suggestions, no changes by the input method.
  field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                             Qt::ImhNoAutoUppercase);
  return field;
}

}  // namespace

// Members are initialised in the header's order, not this list's: save_ has to stay declared
// before spinner_, which is built on it. The labels start without text, since retranslate fills
// them at the end.
ForcedPasswordResetScreen::ForcedPasswordResetScreen(AppState *state, QWidget *parent)
    : QWidget(parent),
      state_(state),
      brandSubtitle_(plainLabel()),
      icon_(new ThemedIcon(QStringLiteral("password"), kIcon, icon_colour::primary)),
      title_(plainLabel()),
      help_(plainLabel()),
      passwordLabel_(plainLabel()),
      password_(passwordField()),
      confirmationLabel_(plainLabel()),
      confirmation_(passwordField()),
      error_(plainLabel()),
      save_(new QPushButton),
      spinner_(new ButtonSpinner(save_, 18)),
      logOut_(new QPushButton) {
  setObjectName(QStringLiteral("forcedPasswordResetScreen"));

  auto *card = new FixedWidthCard(kCardWidth);
  // Adding a widget to this layout makes the card its parent, so Qt deletes the widgets made
  // without a parent above together with the screen.
  auto *layout = new QVBoxLayout(card);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(12);

  auto *brand = new QHBoxLayout;
  brand->setSpacing(12);
  brand->addWidget(new VemtorLogo);
  auto *names = new QVBoxLayout;
  names->setSpacing(0);
  auto *name = plainLabel(QStringLiteral("Vemtor"));
  applyTextStyle(name, &AppTypography::screenTitle);
  applyTextStyle(brandSubtitle_, &AppTypography::captionText, TextTone::muted);
  names->addWidget(name);
  names->addWidget(brandSubtitle_);
  brand->addLayout(names, 1);
  layout->addLayout(brand);
  layout->addSpacing(8);

  layout->addWidget(icon_, 0, Qt::AlignHCenter);
  for (QLabel *label : {title_, help_}) {
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
  }
  // The title is the small headline at the heaviest weight.
  applyTextStyle(title_, &AppTypography::screenTitle);
  applyTextWeight(title_, 900);
  applyTextStyle(help_, &AppTypography::bodyMedium, TextTone::muted);
  layout->addSpacing(4);

  // Gives both rows the same build. The buddy link is how Qt lets a label's shortcut key focus its
  // field.
  for (auto [label, field] : {std::pair{passwordLabel_, password_}, std::pair{confirmationLabel_, confirmation_}}) {
    applyTextStyle(label, &AppTypography::fieldLabel);
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
  }

  error_->setObjectName(QStringLiteral("forcedResetError"));
  error_->setWordWrap(true);
  // Plain text, so that characters which look like markup are shown as they are and not
  // interpreted.
  error_->setTextFormat(Qt::PlainText);
  // Bold, in the palette's bright text, which is the theme's error colour.
  error_->setForegroundRole(QPalette::BrightText);
  applyTextStyle(error_, &AppTypography::bodyMedium);
  applyTextWeight(error_, 700);
  layout->addWidget(error_);

  setButtonVariant(save_, ButtonVariant::Filled);
  save_->setCursor(Qt::PointingHandCursor);
  save_->setIconSize(QSize(18, 18));
  connect(save_, &QPushButton::clicked, this, [this] {
    // Save sets saving_ before its only wait, so a further click during the request starts
    // nothing. Return arrives here too, through click(), which does nothing on a disabled button.
    if (!saving_) runDetached(save(), QStringLiteral("save the new password"));
  });
  // Return in either field submits, as the button does.
  for (QLineEdit *field : {password_, confirmation_})
    connect(field, &QLineEdit::returnPressed, save_, &QPushButton::click);
  layout->addWidget(save_);
  setButtonVariant(logOut_, ButtonVariant::Text);
  logOut_->setCursor(Qt::PointingHandCursor);
  connect(logOut_, &QPushButton::clicked, this, [this] {
    // Held back during a save, so that the session is not ended under a password update in
    // progress. state_ turns null by itself if the state is destroyed first.
    if (state_ && !saving_) runDetached(state_->session().logout(), QStringLiteral("sign out"));
  });
  layout->addWidget(logOut_, 0, Qt::AlignHCenter);

  auto *content = new QWidget;
  auto *centre = new QVBoxLayout(content);
  centre->setContentsMargins(16, 16, 16, 16);
  centre->addStretch(1);
  centre->addWidget(card, 0, Qt::AlignHCenter);
  centre->addStretch(1);
  // Neither the content nor the viewport fills its background, so the backdrop drawn by paintEvent
  // shows around the card.
  content->setAutoFillBackground(false);
  QScrollArea *scroll = contentScrollArea(content);
  scroll->viewport()->setAutoFillBackground(false);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  retranslate();
  // showState sets the icon only when a spin ends, so the first one has to be set here.
  setSaveIcon();
  showState();
}

// A mismatch or a missing state ends it before any request. A failure is left on screen as text
// and the form can be used again; after a success it only drops the busy state, as nothing here
// leaves the screen.
QCoro::Task<> ForcedPasswordResetScreen::save() {
  // Taken before the wait, because the screen may be deleted while the request runs and `this`
  // would then dangle.
  QPointer<ForcedPasswordResetScreen> self(this);
  // Compared exactly: a blank is part of a password.
  if (password_->text() != confirmation_->text()) {
    errorText_ = AppLocalizations::of(this).passwordsDoNotMatch();
    showState();
    co_return;
  }
  if (!state_) co_return;
  // Shown before the wait, so that the buttons are disabled and an earlier error is gone while the
  // request runs.
  saving_ = true;
  errorText_.reset();
  showState();
  try {
    // The account was recovered: there is no current password to give.
    co_await state_->session().updatePassword(QString(), password_->text());
  } catch (...) {
    // The failure stops here and becomes the label's text. Storing it touches a member, hence the
    // check of self even inside the handler.
    if (self) errorText_ = errorText(std::current_exception());
  }
  // Everything below uses members, so a deleted screen has to end the coroutine at this point.
  if (!self) co_return;
  saving_ = false;
  showState();
}

// Derives the error label, both buttons and the spinner from saving_ and errorText_ alone; callers
// change those first and then call this.
void ForcedPasswordResetScreen::showState() {
  error_->setVisible(errorText_.has_value());
  error_->setText(errorText_.value_or(QString()));
  save_->setEnabled(!saving_);
  logOut_->setEnabled(!saving_);
  const bool wasSpinning = spinner_->spinning();
  spinner_->setSpinning(saving_);
  // Has to follow setSpinning, since setSaveIcon does nothing while the spinner turns. wasSpinning
  // limits it to the change from busy to idle.
  if (wasSpinning && !saving_) setSaveIcon();
}

// The one place for translated texts, shared by the constructor and the language change.
// Accessible names are set beside the visible texts so that both stay in the same language.
void ForcedPasswordResetScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  brandSubtitle_->setText(l10n.privateFreightNetwork());
  title_->setText(l10n.createNewPassword());
  help_->setText(l10n.forcedPasswordHelp());
  passwordLabel_->setText(l10n.newPassword());
  password_->setAccessibleName(l10n.newPassword());
  confirmationLabel_->setText(l10n.confirmPassword());
  confirmation_->setAccessibleName(l10n.confirmPassword());
  save_->setText(l10n.setPasswordAndContinue());
  save_->setAccessibleName(save_->text());
  logOut_->setText(l10n.logOut());
  logOut_->setAccessibleName(logOut_->text());
}

void ForcedPasswordResetScreen::setSaveIcon() {
  if (!spinner_->spinning()) save_->setIcon(themedIcon(QStringLiteral("check"), 18, icon_colour::onPrimary));
}

void ForcedPasswordResetScreen::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Qt sends this event when a translator is installed or removed.
  if (event->type() == QEvent::LanguageChange) retranslate();
}

void ForcedPasswordResetScreen::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The screen is there to take a new password: the keyboard starts in its first field, unless
  // the user has already moved it within the screen.
  if (!isAncestorOf(QApplication::focusWidget())) password_->setFocus(Qt::OtherFocusReason);
}

void ForcedPasswordResetScreen::paintEvent(QPaintEvent *) { paintSignInBackdrop(this); }
