/*
 * Offers sign-in by QR code or by phone number, as two cards of which phoneMode_ shows one. The QR
 * card mirrors the session: each change it signals runs showQrState(). The phone card is built by
 * phoneCard() on first need, and its login and registration numbers share one chosen country, kept
 * in selected_ and countryName_. Typing a number can change that country, and picking a country
 * can rewrite the dial code in the field. The choice lives in this screen and not in the card, so
 * it can be made by the country list's answer before the card exists.
 */
#include "features/auth/auth_screen.h"

#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/auth/country_picker.h"
#include "features/auth/phone_card.h"
#include "features/auth/qr_login_session.h"
#include "features/auth/qr_status_line.h"
#include "features/auth/sign_in_backdrop.h"
#include "l10n/app_localizations.h"
#include "shared/after_next_frame.h"
#include "shared/await_dialog.h"
#include "shared/brand_views.h"
#include "shared/button_variant.h"
#include "shared/content_scroll_area.h"
#include "shared/plain_text.h"
#include "shared/qr_code_view.h"
#include "shared/themed_icon.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kQrCardMaxWidth = 880;

// Works on a copy of the style, so a weight given here does not reach other users of that style.
// The size follows the text scale of the widget passed in.
QFont styleFont(const QWidget *context, const TextStyle &style, std::optional<int> weight = std::nullopt) {
  TextStyle s = style;
  if (weight) s.weight = *weight;
  return s.font(MediaData::of(context).textScaler, context->font());
}

QPushButton *textButton(const QString &icon) {
  auto *button = new QPushButton;
  setButtonVariant(button, ButtonVariant::Text);
  button->setIcon(themedIcon(icon, 20, icon_colour::primary));
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(20, 20));
  return button;
}

QLabel *wrappingLabel() {
  auto *label = plainLabel();
  label->setWordWrap(true);
  return label;
}

// A numbered step of the QR instructions: the number in a small filled circle, then the text.
class LoginStep : public QWidget {
 public:
  LoginStep(int number, QLabel *text) : number_(number) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *badge = new QWidget;
    badge->setFixedSize(26, 26);
    badge_ = badge;
    // The badge is a plain widget without a paint method of its own, so its paint events are
    // caught by eventFilter. badge_ is set first, as the filter compares against it.
    badge->installEventFilter(this);
    layout->addWidget(badge, 0, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignVCenter);
  }

 protected:
  // True ends the paint event here, while false lets other events reach the badge. Colours and
  // font are read at each paint, so a repaint after a theme change picks up the new ones.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != badge_ || event->type() != QEvent::Paint) return false;
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(badge_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.primaryContainer);
    painter.drawEllipse(badge_->rect());
    painter.setPen(theme.scheme.onPrimaryContainer);
    painter.setFont(styleFont(this, AppTypography::of(this).badgeLabel, 700));
    painter.drawText(badge_->rect(), Qt::AlignCenter, QString::number(number_));
    return true;
  }

 private:
  int number_;
  QWidget *badge_ = nullptr;
};

}  // namespace

// Starts with the built-in countries, so the phone card can work before the server's list arrives
// or without it. The QR card must be built before showQrState, which writes into its widgets.
AuthScreen::AuthScreen(AppState *state, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent),
      state_(state),
      onBack_(std::move(onBack)),
      session_(new QrLoginSession(state, this)),
      countries_(builtInDialCountries()) {
  setObjectName(QStringLiteral("signInScreen"));

  QScrollArea *scroll = contentScrollArea();
  // Area and content stay transparent, so that the backdrop drawn in paintEvent shows around the
  // cards.
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto *content = new QWidget;
  content->setAutoFillBackground(false);
  // Given to the area while still empty: the area sizes a new widget to its size hint, which
  // for the filled page would lay out every wrapped text once more at a width it never shows.
  scroll->setWidget(content);
  auto *centre = new QVBoxLayout(content);
  centre->setContentsMargins(16, 16, 16, 16);
  qrCard_ = buildQrCard();
  centre->addStretch(1);
  // The QR card takes the width up to its maximum; the phone card keeps its own.
  auto *qrRow = new QHBoxLayout;
  qrRow->addStretch(1);
  qrRow->addWidget(qrCard_, 100);
  qrRow->addStretch(1);
  centre->addLayout(qrRow);
  // The phone card comes between the QR card and the closing stretch when it is first needed.
  centre->addStretch(1);
  // Kept for phoneCard(), which inserts into this column later.
  centre_ = centre;
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);

  connect(session_, &QrLoginSession::changed, this, &AuthScreen::showQrState);

  // The signal tells of later changes only, so the state the session starts with is shown by hand.
  showQrState();

  // What the first frame does not show waits until it is drawn: the country list, then the QR
  // session. The phone card is built when first asked for; most people sign in by QR code.
  afterNextFrame(this, [this] {
    runDetached(loadCountries(), QStringLiteral("load the country list"));
    session_->ensureStarted();
  });
}

AuthScreen::~AuthScreen() = default;

// Builds the card on the first call and returns the same one afterwards. Until then loginPhone_
// and registrationPhone_ must not be used, so code that needs them comes through here or checks
// phoneCard_ first.
PhoneCard *AuthScreen::phoneCard() {
  if (phoneCard_) return phoneCard_;
  phoneCard_ = new PhoneCard(state_, backButton(), this);
  // showPhoneMode sets phoneMode_ before it asks for the card. A caller that just wants a field
  // while the QR code shows gets a card that stays hidden.
  phoneCard_->setVisible(phoneMode_);
  phoneCard_->setCountryNameSource([this] { return countryName_; });
  loginPhone_ = phoneCard_->loginPhoneField();
  registrationPhone_ = phoneCard_->registrationPhoneField();
  connect(phoneCard_, &PhoneCard::qrRequested, this, &AuthScreen::showQrMode);
  connect(phoneCard_, &PhoneCard::countryPickerRequested, this, &AuthScreen::openCountryPicker);
  // textChanged also fires for text set by code, which is why setPhoneText raises a flag. The
  // textEdited used below fires for the user's edits alone, so the replacement it makes does not
  // trigger itself.
  connect(loginPhone_, &QLineEdit::textChanged, this, [this] { syncCountryFromPhone(loginPhone_); });
  connect(registrationPhone_, &QLineEdit::textChanged, this, [this] { syncCountryFromPhone(registrationPhone_); });
  for (QLineEdit *field : {loginPhone_, registrationPhone_})
    connect(field, &QLineEdit::textEdited, this, [this, field] { replaceDialCodeByNumber(field); });
  // The closing stretch is the last item. With stretch, QR row and stretch the count is 3, so the
  // card goes in at 2 and both stretches still centre it.
  centre_->insertWidget(centre_->count() - 1, phoneCard_, 0, Qt::AlignHCenter);
  // A country chosen before the card existed starts both numbers.
  startNumbers(std::nullopt);
  return phoneCard_;
}

// Each call makes another button, because a widget can sit in one place only and both cards carry
// one.
QWidget *AuthScreen::backButton() {
  auto *button = textButton(QStringLiteral("arrow_back"));
  button->setText(QStringLiteral("Back to overview"));
  button->setVisible(bool(onBack_));
  connect(button, &QPushButton::clicked, this, [this] {
    if (onBack_) onBack_();
  });
  backButtons_.append(button);
  return button;
}

// Besides returning the card, this sets the members that showQrState and showQrMode use later,
// such as qrView_, statusLine_ and phoneButton_.
QWidget *AuthScreen::buildQrCard() {
  auto *column = new QWidget;
  column->setMaximumWidth(kQrCardMaxWidth);
  auto *layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  layout->addWidget(backButton(), 0, Qt::AlignLeft);

  auto *header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(new VemtorLogo);
  wideBrandName_ = plainLabel(QStringLiteral("Vemtor"));
  // The small headline at the heaviest weight.
  applyTextStyle(wideBrandName_, &AppTypography::screenTitle);
  applyTextWeight(wideBrandName_, 900);
  header->addWidget(wideBrandName_);
  header->addStretch(1);
  layout->addLayout(header);

  auto *card = new QFrame;
  card->setProperty("card", true);
  auto *row = new QHBoxLayout(card);
  row->setContentsMargins(28, 28, 28, 28);
  row->setSpacing(34);

  auto *instructions = new QVBoxLayout;
  instructions->setSpacing(12);
  qrTitle_ = wrappingLabel();
  applyTextSize(qrTitle_, 28, 900);
  qrTitle_->setText(QStringLiteral("Scan to log in"));
  instructions->addWidget(qrTitle_);
  instructions->addSpacing(4);
  const QStringList steps = {QStringLiteral("Open Vemtor on your phone."),
                             QStringLiteral("Go to Settings and choose QR scan."),
                             QStringLiteral("Scan this code to link this device.")};
  for (int i = 0; i < steps.size(); ++i) {
    QLabel *text = wrappingLabel();
    applyTextStyle(text, &AppTypography::bodyMedium);
    text->setText(steps.at(i));
    stepTexts_.append(text);
    instructions->addWidget(new LoginStep(i + 1, text));
  }
  instructions->addSpacing(4);
  statusLine_ = new QrStatusLine;
  connect(statusLine_, &QrStatusLine::restartRequested, this, [this] { session_->start(true); });
  instructions->addWidget(statusLine_);
  remember_ = new QCheckBox(QStringLiteral("Stay logged in on this device"));
  // Ticked before the signal is connected, so the session is not told of this first value. Its own
  // starting value has to agree with the tick.
  remember_->setChecked(true);
  connect(remember_, &QCheckBox::toggled, session_, &QrLoginSession::setRememberDevice);
  instructions->addWidget(remember_);
  phoneButton_ = textButton(QStringLiteral("phone"));
  phoneButton_->setText(QStringLiteral("Log in with phone number"));
  connect(phoneButton_, &QPushButton::clicked, this, &AuthScreen::showPhoneMode);
  instructions->addWidget(phoneButton_, 0, Qt::AlignLeft);
  instructions->addStretch(1);
  row->addLayout(instructions, 1);

  qrView_ = new QrCodeView;
  row->addWidget(qrView_, 0, Qt::AlignTop);
  layout->addWidget(card);

  auto *note = new QHBoxLayout;
  note->setSpacing(8);
  note->addStretch(1);
  auto *lock = new ThemedIcon(QStringLiteral("lock"), 16, icon_colour::muted);
  lock->setObjectName(QStringLiteral("privacyLock"));
  note->addWidget(lock);
  privacyNote_ = plainLabel(QStringLiteral("Your freight chats stay private and authenticated."));
  privacyNote_->setForegroundRole(QPalette::PlaceholderText);
  applyTextStyle(privacyNote_, &AppTypography::bodySmall);
  note->addWidget(privacyNote_);
  note->addStretch(1);
  layout->addLayout(note);
  return column;
}

void AuthScreen::paintEvent(QPaintEvent *) { paintSignInBackdrop(this); }

// Reads the whole state from the session and remembers nothing, so it can run at any time. While a
// login is being redeemed the box is locked.
void AuthScreen::showQrState() {
  qrView_->setPayload(session_->payload());
  statusLine_->setState(session_->status(), session_->expiry(), session_->busy(), session_->creating(),
                        session_->error());
  remember_->setEnabled(!session_->redeeming());
}

// The switch between the two ways takes the keyboard along when it was in the card that goes:
// to the number's field, and back to the button that switches again.
void AuthScreen::showPhoneMode() {
  if (phoneMode_) return;
  // Set before phoneCard() runs below, as a card built there takes its visibility from it.
  phoneMode_ = true;
  // Asked before the card is hidden, because hiding a widget takes the focus away from it. Without
  // a focused widget the answer is false.
  const bool keyboardHere = qrCard_->isAncestorOf(QApplication::focusWidget());
  qrCard_->hide();
  phoneCard()->show();
  session_->setActive(false);
  if (keyboardHere) loginPhone_->setFocus(Qt::OtherFocusReason);
}

void AuthScreen::showQrMode() {
  if (!phoneMode_) return;
  phoneMode_ = false;
  // phoneMode_ can be true only after showPhoneMode has built the card, so this call creates
  // nothing.
  const bool keyboardHere = phoneCard()->isAncestorOf(QApplication::focusWidget());
  // The card opens with the login form next time, which fits showPhoneMode putting the focus into
  // the login number.
  phoneCard_->setRegistrationMode(false);
  phoneCard_->hide();
  qrCard_->show();
  session_->setActive(true);
  if (keyboardHere) phoneButton_->setFocus(Qt::OtherFocusReason);
}

// Countries.

QCoro::Task<> AuthScreen::loadCountries() {
  // The screen can be destroyed while the request runs. Up to the check after it, answers go into
  // local variables and members are left alone.
  QPointer<AuthScreen> self(this);
  if (!state_) co_return;
  ApiClient *api = state_->api();
  // Used twice: as a hint in the request, and as the last resort when neither an earlier choice
  // nor the server's default is in the list.
  const std::optional<QString> region = deviceRegionIso2();
  QList<DialCountry> loaded;
  QString defaultIso2;
  bool failed = false;
  try {
    std::optional<QueryMap> query;
    if (region) query = QueryMap{{QStringLiteral("device_region"), *region}};
    const JsonObject answer = co_await api->get(QStringLiteral("/locations/countries"), query);
    const json_read::Reader read(answer);
    // A country without a dial code could not start a number, so it is left out. If none remains,
    // the built-in list stays in use.
    for (const DialCountry &country : read.strictList<DialCountry>(QLatin1StringView("data"), DialCountry::fromJson))
      if (!country.dialCode.isEmpty()) loaded.append(country);
    defaultIso2 = read.text(QLatin1StringView("default_country_iso2"));
  } catch (...) {
    // A failed request and an unreadable answer both end here. The failure is only noted, because
    // the fallback writes members and must wait for the check of self.
    logFailure(QStringLiteral("load the country list"), std::current_exception());
    failed = true;
  }
  if (!self) co_return;
  // An empty list is no better than a failed request: the built-in list serves either way.
  if (failed || loaded.isEmpty()) {
    applyCountryFallback();
    co_return;
  }
  // Countries of equal name keep the order in which the server sent them.
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const DialCountry &a, const DialCountry &b) { return a.name < b.name; });
  // An earlier choice wins over the server's default, and that over the device's region. With AT
  // chosen and DE as default, AT stays, now with the data of the new list. If none of the three is
  // found, the choice becomes empty.
  std::optional<DialCountry> chosen = selected_ ? countryForIso2(loaded, selected_->iso2) : std::nullopt;
  if (!chosen) chosen = countryForIso2(loaded, defaultIso2);
  if (!chosen && region) chosen = countryForIso2(loaded, *region);
  countries_ = loaded;
  selected_ = chosen;
  countryName_ = chosen ? chosen->name : QString();
  if (!phoneCard_) co_return;
  startNumbers(chosen);
  // A number already typed may belong to another country than the one just chosen, so the current
  // field is read once more and has the last word.
  syncCountryFromPhone(phoneCard_->currentPhoneField());
}

// Keeps an earlier choice, otherwise looks up the device's region in the list at hand. With
// neither, nothing is changed and no country is preselected.
void AuthScreen::applyCountryFallback() {
  std::optional<DialCountry> chosen = selected_;
  if (!chosen) {
    if (const std::optional<QString> region = deviceRegionIso2()) chosen = countryForIso2(countries_, *region);
  }
  if (!chosen) return;
  selected_ = chosen;
  countryName_ = chosen->name;
  if (!phoneCard_) return;
  startNumbers(chosen);
}

// Needs the phone card, since both fields are written; each caller makes sure that it exists.
// previous names the country whose bare code may be overwritten, and without one only an empty
// field or a lone plus is filled.
void AuthScreen::startNumbers(const std::optional<DialCountry> &previous) {
  applyDialCode(loginPhone_, selected_, previous);
  applyDialCode(registrationPhone_, selected_, previous);
  showCountryState();
}

// Overwrites what the user has not really begun. Going from +49 to +43, a field with "+49" becomes
// "+43", while "+49 170" stays as typed.
void AuthScreen::applyDialCode(QLineEdit *field, const std::optional<DialCountry> &next,
                               const std::optional<DialCountry> &previous) {
  if (!next) return;
  const QString text = field->text().trimmed();
  const bool replaceable =
      text.isEmpty() || text == u"+" || (previous && (text == previous->dialCode || text == previous->dialDigits()));
  if (replaceable) setPhoneText(field, next->dialCode);
}

// setText emits textChanged at once. Without the flag syncCountryFromPhone would run on the bare
// code and could pick another country, as some codes are shared: +1 serves both the United States
// and Canada.
void AuthScreen::setPhoneText(QLineEdit *field, const QString &text) {
  writingPhone_ = true;
  field->setText(text);
  field->setCursorPosition(int(text.size()));
  writingPhone_ = false;
}

// The cursor is worked out before setText, which moves it to the end. If 9 characters shrink to 6,
// a cursor at 9 goes to 6, and one at 2 would become -1 and is held at 0.
void AuthScreen::replaceDialCodeByNumber(QLineEdit *field) {
  const QString text = field->text();
  const std::optional<QString> number = numberReplacingDialCode(countries_, text);
  if (!number) return;
  // Where the user typed or pasted it, less what went.
  const int cursor = std::max(0, field->cursorPosition() - int(text.size() - number->size()));
  // Written without the writingPhone_ flag, so that the country follows the new number through
  // textChanged.
  field->setText(*number);
  field->setCursorPosition(cursor);
}

void AuthScreen::syncCountryFromPhone(QLineEdit *field) {
  if (writingPhone_) return;
  const QString text = field->text();
  const std::optional<DialCountry> detected = detectCountryFromPhone(countries_, text, selected_);
  if (!detected) {
    // A number with a country code that fits no known country clears the choice. Text without such
    // a code says nothing about the country, so the choice stays.
    if (phoneHasCountryCode(text) && selected_) {
      selected_.reset();
      countryName_.clear();
      showCountryState();
    }
    return;
  }
  // Compared by country and not by dial code, so a change between two countries that share a code
  // still counts.
  if (!selected_ || detected->iso2 != selected_->iso2) {
    selected_ = detected;
    countryName_ = detected->name;
    showCountryState();
  }
}

// The old country is kept before it is overwritten, because applyDialCode needs it to recognise an
// untouched code. Both country fields show the new choice, but only the number in the given field
// is rewritten.
void AuthScreen::selectCountry(const DialCountry &country, QLineEdit *field) {
  const std::optional<DialCountry> previous = selected_;
  selected_ = country;
  countryName_ = country.name;
  showCountryState();
  applyDialCode(field, country, previous);
}

void AuthScreen::openCountryPicker(QLineEdit *field) {
  runDetached(pickCountry(field), QStringLiteral("pick a country"));
}

// Screen and field are both held weakly, as either can go while the dialog is open. Closing it
// without a choice leaves country and number as they were.
QCoro::Task<> AuthScreen::pickCountry(QLineEdit *field) {
  QPointer<AuthScreen> self(this);
  QPointer<QLineEdit> target(field);
  auto *dialog = new CountryPickerDialog(countries_, selected_, this);
  dialog->setWindowTitle(AppLocalizations::of(this).country());
  auto read = [](const CountryPickerDialog *d) { return d->chosen(); };
  QCoro::Task<std::optional<DialCountry>> asking = awaitDialog(dialog, read);
  const std::optional<DialCountry> chosen = co_await std::move(asking);
  if (!self || !chosen || !target) co_return;
  selectCountry(*chosen, target);
}

// Without the card the choice just stays in selected_; phoneCard() shows it once the card is
// built, through startNumbers.
void AuthScreen::showCountryState() {
  if (!phoneCard_) return;
  phoneCard_->loginCountryField()->setCountry(selected_);
  phoneCard_->registrationCountryField()->setCountry(selected_);
}

// These accessors build the phone card if it is missing, so even asking for a field has that
// effect.
QLineEdit *AuthScreen::loginPhoneField() { return phoneCard()->loginPhoneField(); }
QLineEdit *AuthScreen::registrationPhoneField() { return phoneCard()->registrationPhoneField(); }
CountrySearchField *AuthScreen::loginCountryField() { return phoneCard()->loginCountryField(); }
