/*
 * Builds the phone form for sign-in and registration and keeps it in step with a PhoneSignInFlow,
 * which holds the mode, the code request, the cooldown and the messages. User actions go to the
 * flow; its changed signal leads back to refresh, which sets visibility, enabling and the changing
 * texts anew. What the user types stays in the fields: the flow reads the phone number through a
 * callback and gets the codes as arguments. The groups of fields are built once and then only
 * shown or hidden.
 */
#include "features/auth/phone_card.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/auth/country_picker.h"
#include "features/auth/otp_security_check_card.h"
#include "features/auth/phone_sign_in_flow.h"
#include "features/auth/review_account_card.h"
#include "l10n/app_localizations.h"
#include "shared/brand_views.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/icons.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/record_focus.h"
#include "shared/segmented_selector.h"
#include "shared/step_controls.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The step's keys: one sign-in (by code, passkey or the review account) at a time, and one resend.
const QString kSignInKey = QStringLiteral("signIn");
const QString kResendKey = QStringLiteral("resend");

// An empty icon name leaves the button without an icon, as for the two buttons under the code
// field.
QPushButton *textButton(const QString &icon = QString()) {
  auto *button = new QPushButton;
  setButtonVariant(button, ButtonVariant::Text);
  if (!icon.isEmpty()) button->setIcon(themedIcon(icon, 20, icon_colour::primary));
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(20, 20));
  return button;
}

// No margins of its own, so that nested groups line up with the rows placed directly in the card.
QVBoxLayout *column(QWidget *owner, int spacing = 8) {
  auto *layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// Sets the visible label and the field's accessible name together, so that a screen reader
// announces the same words.
void setLabelled(QLabel *label, QLineEdit *field, const QString &text) {
  label->setText(text);
  field->setAccessibleName(text);
}

QLineEdit *newCodeField() {
  auto *field = plainField();
  // The limit is enforced by the field itself, for pasted text too. The hints below only advise
  // on-screen keyboards and refuse nothing.
  field->setMaxLength(PhoneSignInFlow::kCodeLength);
  field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
  field->addAction(themedIcon(QStringLiteral("sms"), 20, icon_colour::muted), QLineEdit::LeadingPosition);
  return field;
}

}  // namespace

// The flow and the step runner are children of the card and go with it. Widgets are built first
// and the flow is connected near the end, because refresh touches nearly all of them.
PhoneCard::PhoneCard(AppState *state, QWidget *backButton, QWidget *parent)
    : FixedWidthCard(kMaxWidth, parent),
      state_(state),
      flow_(new PhoneSignInFlow(state, this)),
      signIns_(new RecordActions(QStringLiteral("signIn"), {}, this)) {
  setObjectName(QStringLiteral("phoneCard"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);
  // The back button belongs to the caller's design and may be null; once added, the card becomes
  // its parent.
  if (backButton) layout->addWidget(backButton, 0, Qt::AlignLeft);

  auto *brand = new QHBoxLayout;
  brand->setSpacing(12);
  brand->addWidget(new VemtorLogo);
  auto *names = new QVBoxLayout;
  names->setSpacing(0);
  brandName_ = plainLabel(QStringLiteral("Vemtor"));
  applyTextStyle(brandName_, &AppTypography::screenTitle);
  brandSubtitle_ = plainLabel();
  applyTextStyle(brandSubtitle_, &AppTypography::captionText, TextTone::muted);
  names->addWidget(brandName_);
  names->addWidget(brandSubtitle_);
  brand->addLayout(names, 1);
  layout->addLayout(brand);

  qrButton_ = textButton(QStringLiteral("qr_code"));
  qrButton_->setText(QStringLiteral("Use QR code instead"));
  qrButton_->setAccessibleName(qrButton_->text());
  connect(qrButton_, &QPushButton::clicked, this, &PhoneCard::qrRequested);
  layout->addWidget(qrButton_, 0, Qt::AlignLeft);

  modeSelector_ = new SegmentedSelector;
  // The texts come from retranslate. The positions matter: 0 is sign-in and 1 is registration,
  // here and in setRegistrationMode.
  modeSelector_->addSegment(QString());
  modeSelector_->addSegment(QString());
  connect(modeSelector_, &SegmentedSelector::selectedChanged, this,
          [this](int index) { setRegistrationMode(index == 1); });
  layout->addWidget(modeSelector_);

  signInFields_ = buildSignInFields();
  registrationFields_ = buildRegistrationFields();
  registrationFields_->hide();
  layout->addWidget(signInFields_);
  layout->addWidget(registrationFields_);
  codeFields_ = buildCodeFields();
  layout->addWidget(codeFields_);

  twoFactorFields_ = new QWidget;
  QVBoxLayout *twoFactor = column(twoFactorFields_);
  twoFactorLabel_ = plainLabel();
  twoFactor_ = addField(twoFactor, twoFactorLabel_);
  twoFactor_->setMaxLength(PhoneSignInFlow::kCodeLength);
  twoFactor_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
  twoFactor_->addAction(themedIcon(QStringLiteral("password"), 20, icon_colour::muted), QLineEdit::LeadingPosition);
  layout->addWidget(twoFactorFields_);

  review_ = new ReviewAccountCard;
  connect(review_, &ReviewAccountCard::signInRequested, this, [this] {
    // The fields are read inside the step, so what counts is their text when it runs.
    signIns_->start(
        kSignInKey,
        [this] { return flow_->signInWithReviewAccount(review_->identifier(), review_->passwordField()->text()); },
        QStringLiteral("sign in with the review account"));
  });
  layout->addWidget(review_);

  message_ = plainLabel();
  message_->setObjectName(QStringLiteral("phoneCardMessage"));
  message_->setWordWrap(true);
  // Plain text, so that markup characters in a message are not interpreted; selectable, so that
  // the user can copy it.
  message_->setTextFormat(Qt::PlainText);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Bold, in the palette's bright text, which is the theme's error colour.
  message_->setForegroundRole(QPalette::BrightText);
  applyTextStyle(message_, &AppTypography::bodyMedium);
  applyTextWeight(message_, 700);
  layout->addWidget(message_);

  securityCheck_ = new OtpSecurityCheckCard;
  // Runs outside the sign-in and resend keys. What holds back a second click is the card's own
  // button, which refresh disables through setState.
  connect(securityCheck_, &OtpSecurityCheckCard::openRequested, this,
          [this] { runDetached(flow_->openSecurityCheck(), QStringLiteral("open the security check")); });
  layout->addWidget(securityCheck_);

  main_ = new QPushButton;
  main_->setObjectName(QStringLiteral("phoneCardMainButton"));
  setButtonVariant(main_, ButtonVariant::Filled);
  main_->setCursor(Qt::PointingHandCursor);
  main_->setIconSize(QSize(18, 18));
  mainSpinner_ = new ButtonSpinner(main_, 18);
  connect(main_, &QPushButton::clicked, this, &PhoneCard::runMain);
  // Enter in a field of the form does what the button under it does: sends the code, registers,
  // verifies.
  for (QLineEdit *field : {loginPhone_, fullName_, companyName_, registrationPhone_, city_, code_, twoFactor_})
    connect(field, &QLineEdit::returnPressed, this, [this] {
      if (main_->isEnabled()) runMain();
    });
  layout->addWidget(main_);

  passkey_ = new QPushButton;
  passkey_->setIcon(themedIcon(QStringLiteral("fingerprint"), 20, icon_colour::primary));
  passkey_->setCursor(Qt::PointingHandCursor);
  passkey_->setIconSize(QSize(20, 20));
  connect(passkey_, &QPushButton::clicked, this, [this] {
    signIns_->start(
        kSignInKey, [this] { return flow_->signInWithPasskey(); }, QStringLiteral("sign in with a passkey"));
  });
  layout->addWidget(passkey_);

  // A callback and not a value: the flow gets the text of the current mode's field at the moment
  // it asks.
  flow_->setPhoneSource([this] { return currentPhoneField()->text(); });
  // Connected only now that every widget refresh uses has been made.
  connect(flow_, &PhoneSignInFlow::changed, this, &PhoneCard::refresh);
  // A code supplied by the flow lands in the same field as a typed one, and runMain reads it from
  // there.
  connect(flow_, &PhoneSignInFlow::codeFilled, code_, &QLineEdit::setText);
  // The busy flag and the review setting live in the state.
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      // The state reports changes of other areas as well; only the session's matter to this card.
      if (changes.touches(StateArea::Session)) refresh();
    });

  retranslate();
  // refresh sets the main icon only when a spin ends, so the first one has to be set here.
  setMainIcon();
  refresh();
}

// Creates the label when the pointer is null and hands it back through the reference, so a label
// member has to be null or valid before the call. One made beforehand, like the two-factor label,
// is used as it is.
QLineEdit *PhoneCard::addField(QLayout *layout, QLabel *&label) {
  if (!label) label = plainLabel();
  applyTextStyle(label, &AppTypography::fieldLabel);
  auto *field = plainField();
  label->setBuddy(field);
  layout->addWidget(label);
  layout->addWidget(field);
  return field;
}

QWidget *PhoneCard::buildSignInFields() {
  auto *fields = new QWidget;
  QVBoxLayout *layout = column(fields);
  loginCountry_ = new CountrySearchField;
  // Carries the phone field along, so that the receiver knows which of the two numbers the country
  // is for.
  connect(loginCountry_, &CountrySearchField::clicked, this, [this] { Q_EMIT countryPickerRequested(loginPhone_); });
  layout->addWidget(loginCountry_);
  layout->addSpacing(4);
  loginPhone_ = addField(layout, loginPhoneLabel_);
  // An example in international form.
  loginPhone_->setPlaceholderText(QStringLiteral("+49 151 23456789"));
  loginPhone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  return fields;
}

QWidget *PhoneCard::buildRegistrationFields() {
  auto *fields = new QWidget;
  QVBoxLayout *layout = column(fields);
  fullName_ = addField(layout, fullNameLabel_);
  companyName_ = addField(layout, companyNameLabel_);
  layout->addSpacing(4);
  // The order of the segments has a meaning: registrationFields() reads index 1 as freight
  // forwarder and anything else as transport company. Reorder them in both places.
  userType_ = new SegmentedSelector;
  userType_->addSegment(QStringLiteral("Transport company"), QStringLiteral("local_shipping_outlined"));
  userType_->addSegment(QStringLiteral("Freight forwarder"), QStringLiteral("business_center"));
  layout->addWidget(userType_);
  layout->addSpacing(4);
  registrationCountry_ = new CountrySearchField;
  connect(registrationCountry_, &CountrySearchField::clicked, this,
          [this] { Q_EMIT countryPickerRequested(registrationPhone_); });
  layout->addWidget(registrationCountry_);
  registrationPhone_ = addField(layout, registrationPhoneLabel_);
  registrationPhone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  city_ = addField(layout, cityLabel_);
  return fields;
}

QWidget *PhoneCard::buildCodeFields() {
  auto *fields = new QWidget;
  QVBoxLayout *layout = column(fields);
  codeLabel_ = plainLabel();
  applyTextStyle(codeLabel_, &AppTypography::fieldLabel);
  // Made by newCodeField and not addField, whose plain field would lack the length limit, the
  // digit hint and the icon.
  code_ = newCodeField();
  codeLabel_->setBuddy(code_);
  layout->addWidget(codeLabel_);
  layout->addWidget(code_);
  notice_ = plainLabel();
  notice_->setWordWrap(true);
  applyTextStyle(notice_, &AppTypography::bodySmall, TextTone::muted);
  layout->addWidget(notice_);
  auto *row = new QHBoxLayout;
  row->setSpacing(4);
  differentNumber_ = textButton();
  connect(differentNumber_, &QPushButton::clicked, this, &PhoneCard::differentNumber);
  resend_ = textButton();
  connect(resend_, &QPushButton::clicked, this, [this] {
    signIns_->start(
        kResendKey, [this] { return flow_->resendCode(); }, QStringLiteral("request a verification code"));
  });
  row->addWidget(differentNumber_);
  row->addStretch(1);
  row->addWidget(resend_);
  layout->addLayout(row);
  return fields;
}

// Asked of the flow each time and not stored here, so the card and the flow cannot disagree about
// the mode.
bool PhoneCard::registrationMode() const { return flow_->registration(); }

QLineEdit *PhoneCard::currentPhoneField() const { return registrationMode() ? registrationPhone_ : loginPhone_; }

// Codes typed in the other mode are cleared, while names and phone numbers stay in their fields.
void PhoneCard::setRegistrationMode(bool registration) {
  modeSelector_->setSelected(registration ? 1 : 0);
  code_->clear();
  twoFactor_->clear();
  flow_->setRegistration(registration);
  // Has to follow the flow's change of mode, from which it chooses between "add" and "phone".
  setMainIcon();
}

// The typed codes live in the card and the request in the flow, so both are reset together;
// otherwise an old code would still stand in the field at the next request.
void PhoneCard::resetOtpStep() {
  code_->clear();
  twoFactor_->clear();
  flow_->resetOtpStep();
}

// Registration drops the whole code step. Sign-in clears the SMS code and leaves the rest to the
// flow's own call.
void PhoneCard::differentNumber() {
  if (registrationMode()) {
    resetOtpStep();
    return;
  }
  code_->clear();
  flow_->useDifferentNumber();
}

// Collects the form as typed, without trimming or checking it.
QJsonObject PhoneCard::registrationFields() const {
  // With no state or no challenge the key is still sent, holding JSON null, which is what a
  // default QJsonValue is. countryName_ is a callback that may be unset; the country is then an
  // empty string.
  const std::optional<QString> challenge = state_ ? state_->session().otpChallengeId() : std::nullopt;
  return QJsonObject{
      {QStringLiteral("name"), fullName_->text()},
      {QStringLiteral("phone"), registrationPhone_->text()},
      {QStringLiteral("otp_challenge_id"), challenge ? QJsonValue(*challenge) : QJsonValue()},
      {QStringLiteral("otp_code"), code_->text()},
      {QStringLiteral("user_type"),
       QString::fromLatin1(userType_->selected() == 1 ? kFreightForwarder : kTransportCompany)},
      {QStringLiteral("company"), QJsonObject{{QStringLiteral("company_name"), companyName_->text()},
                                              {QStringLiteral("country"), countryName_ ? countryName_() : QString()},
                                              {QStringLiteral("city"), city_->text()}}},
  };
}

// One handler serves both stages: requesting a code and verifying it go through the same flow
// call, with whatever the code fields hold at that time.
void PhoneCard::runMain() {
  // The flow is asked and not the button, because refresh does not update the button's enabled
  // state while an operation runs.
  if (!flow_->mainActionEnabled()) return;
  // Through the kit's step: the second click of a double-click on "Send verification code" does
  // not verify the code that the answer has just filled in.
  if (registrationMode())
    signIns_->start(
        kSignInKey, [this] { return flow_->createAccount(registrationFields()); },
        QStringLiteral("create the account"));
  else
    signIns_->start(
        kSignInKey, [this] { return flow_->signIn(code_->text(), twoFactor_->text()); },
        QStringLiteral("sign in with the code"));
}

// Sets the whole card from the flow and the session, so it may be called at any change and as
// often as needed. Only the two StepShown_ flags remember the previous pass: they let the keyboard
// move once when a step appears or goes, and not at every tick of the cooldown.
void PhoneCard::refresh() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  const bool registration = registrationMode();
  const bool busy = flow_->busy();
  const bool requested = flow_->codeRequested();
  const int cooldown = flow_->cooldownSeconds();

  signInFields_->setVisible(!registration);
  registrationFields_->setVisible(registration);
  // Locked while a code is out, so that the number cannot change under the code sent to it.
  loginCountry_->setEnabled(!requested);
  loginPhone_->setEnabled(!requested);
  for (QWidget *w : std::initializer_list<QWidget *>{fullName_, companyName_, userType_, registrationCountry_,
                                                     registrationPhone_, city_})
    w->setEnabled(!requested);

  // The code step left ("Use a different number"): the keyboard goes back to the number it
  // asks for again, rather than on to the next control.
  if (!requested && codeStepShown_) RecordFocus::handOver(codeFields_, currentPhoneField());
  // Hidden only after the handover, because Qt moves the focus on by itself when the widget
  // holding it is hidden. The phone fields were enabled further up for the same reason: a disabled
  // field cannot take the focus.
  codeFields_->setVisible(requested);
  // The code step takes the keyboard on to the code: it is what the user types next.
  if (requested && !codeStepShown_ && isVisible()) code_->setFocus(Qt::OtherFocusReason);
  // Stored after both comparisons above, which need the value of the previous pass.
  codeStepShown_ = requested;
  notice_->setVisible(flow_->deliveryNotice().has_value());
  notice_->setText(flow_->deliveryNotice().value_or(QString()));
  // Depends on the cooldown alone: with 30 seconds left the button is disabled and reads "Resend
  // in 30s", and at 0 it reads "Resend code" again.
  resend_->setEnabled(cooldown == 0);
  resend_->setText(cooldown == 0 ? QStringLiteral("Resend code")
                                 : QStringLiteral("Resend in ") + QString::number(cooldown) + QLatin1Char('s'));
  resend_->setAccessibleName(resend_->text());
  // Kept to sign-in: in registration the field stays hidden whatever the flow reports.
  const bool twoFactor = !registration && flow_->twoFactorRequired();
  twoFactorFields_->setVisible(twoFactor);
  // The server asked for the authenticator's code too: the keyboard goes on to its field, or the
  // code typed next would land in the filled SMS field and be lost.
  if (twoFactor && !twoFactorStepShown_ && isVisible()) twoFactor_->setFocus(Qt::OtherFocusReason);
  twoFactorStepShown_ = twoFactor;

  // The review sign-in is another way in; while a code waits to be entered it would push the
  // code's own button out of sight, so it steps aside until the code step is left.
  const bool reviewShown =
      !registration && !requested && state_ && ReviewAccountCard::enabledBy(state_->session().reviewAccount());
  review_->setVisible(reviewShown);
  // reviewShown already includes the test of state_, so the pointer can be used here without
  // another one.
  if (reviewShown) review_->setSetting(state_->session().reviewAccount());
  review_->setBusy(busy);

  message_->setVisible(flow_->message().has_value());
  message_->setText(flow_->message().value_or(QString()));
  securityCheck_->setVisible(flow_->riskCheckVisible());
  securityCheck_->setState(flow_->securityCheckOpened(), busy);

  // Busy, the buttons keep the keyboard they hold (shown busy) rather than hand it on.
  showBusy(main_, busy);
  // Skipped while busy: disabling a button that holds the focus makes Qt move the focus away,
  // which showBusy is there to prevent.
  if (!busy) main_->setEnabled(flow_->mainActionEnabled());
  // The code request is tested before the cooldown: once a code is out the button verifies it,
  // even while the seconds still run on the resend button. With no code out and 12 seconds left it
  // reads "Try again in 12s".
  if (requested)
    main_->setText(registration ? l10n.createAccount() : l10n.verifyAndContinue());
  else if (cooldown == 0)
    main_->setText(l10n.sendVerificationCode());
  else
    main_->setText(QStringLiteral("Try again in ") + QString::number(cooldown) + QLatin1Char('s'));
  main_->setAccessibleName(main_->text());
  const bool wasSpinning = mainSpinner_->spinning();
  mainSpinner_->setSpinning(busy);
  // setMainIcon returns early while the spinner turns, so the spinner is stopped first. Without
  // wasSpinning the icon would be set again at every refresh.
  if (!busy && wasSpinning) setMainIcon();

  passkey_->setVisible(!registration);
  showBusy(passkey_, busy);
}

void PhoneCard::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  brandSubtitle_->setText(l10n.privateFreightNetwork());
  modeSelector_->setSegmentText(0, l10n.signIn());
  modeSelector_->setSegmentText(1, l10n.createAccount());
  loginCountry_->setLabel(l10n.country());
  registrationCountry_->setLabel(l10n.country());
  setLabelled(loginPhoneLabel_, loginPhone_, l10n.phoneNumber());
  setLabelled(fullNameLabel_, fullName_, l10n.fullName());
  setLabelled(companyNameLabel_, companyName_, l10n.companyName());
  setLabelled(registrationPhoneLabel_, registrationPhone_, l10n.phoneNumber());
  setLabelled(cityLabel_, city_, l10n.city());
  setLabelled(codeLabel_, code_, l10n.smsVerificationCode());
  setLabelled(twoFactorLabel_, twoFactor_, l10n.authenticatorCode());
  differentNumber_->setText(l10n.useDifferentNumber());
  differentNumber_->setAccessibleName(differentNumber_->text());
  passkey_->setText(l10n.signInWithPasskey());
  passkey_->setAccessibleName(passkey_->text());
  // The main button's and the resend button's texts depend on the stage as well as the language,
  // so they are left to refresh.
  refresh();
}

void PhoneCard::setMainIcon() {
  // A change of mode during an operation leaves the spinner alone; refresh calls this again when
  // it stops, and the icon then follows the mode of that moment.
  if (mainSpinner_->spinning()) return;
  const QString icon = registrationMode() ? QStringLiteral("add") : QStringLiteral("phone");
  main_->setIcon(themedIcon(icon, 18, icon_colour::onPrimary));
}

void PhoneCard::changeEvent(QEvent *event) {
  FixedWidthCard::changeEvent(event);
  // Other change events, such as those for fonts or enabling, need no new texts and are left to
  // the base class.
  if (event->type() == QEvent::LanguageChange) retranslate();
}
