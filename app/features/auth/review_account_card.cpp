/*
 * Builds a card that takes the password for one account and asks its owner to sign in. The two
 * static readers interpret the settings object without a card, so the owner can decide about
 * showing one before setSetting fills it. The card sends nothing itself: button and Enter key both
 * end in signInRequested, identifier() and passwordField() offer the input, and setBusy shows the
 * progress.
 */
#include "features/auth/review_account_card.h"

#include "core/records/json_read.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/plain_text.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

// Members are initialised in the order the class declares them, and spinner_ is built with
// signIn_, so signIn_ must stay declared before it.
ReviewAccountCard::ReviewAccountCard(QWidget *parent)
    : QFrame(parent),
      shield_(new ThemedIcon(QStringLiteral("security"), 20, icon_colour::primary)),
      title_(plainLabel(QStringLiteral("App review account"))),
      reviewer_(plainLabel()),
      password_(plainField()),
      signIn_(new QPushButton(QStringLiteral("Sign in for review"))),
      spinner_(new ButtonSpinner(signIn_, 16)) {
  setObjectName(QStringLiteral("reviewAccountCard"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(10);
  auto *head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(shield_);
  applyTextStyle(title_, &AppTypography::sectionTitle);
  head->addWidget(title_, 1);
  layout->addLayout(head);
  reviewer_->setWordWrap(true);
  reviewer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(reviewer_, &AppTypography::bodyMedium, TextTone::muted);
  layout->addWidget(reviewer_);

  auto *label = plainLabel(QStringLiteral("Review password"));
  applyTextStyle(label, &AppTypography::fieldLabel);
  label->setBuddy(password_);
  layout->addWidget(label);
  password_->setEchoMode(QLineEdit::Password);
  password_->setAccessibleName(label->text());
  // This call replaces the whole set of hints, including what setEchoMode set above, so hidden
  // text has to be listed again.
  password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase);
  password_->addAction(themedIcon(QStringLiteral("password"), 20, icon_colour::muted), QLineEdit::LeadingPosition);
  layout->addWidget(password_);
  // Enter does not go through the button, so the button's state would not hold it back during a
  // sign-in; busy_ does.
  connect(password_, &QLineEdit::returnPressed, this, [this] {
    if (!busy_) Q_EMIT signInRequested();
  });

  setButtonVariant(signIn_, ButtonVariant::Filled);
  signIn_->setAccessibleName(signIn_->text());
  signIn_->setCursor(Qt::PointingHandCursor);
  layout->addWidget(signIn_);
  connect(signIn_, &QPushButton::clicked, this, &ReviewAccountCard::signInRequested);
  setSignInIcon();
}

// The text "true" or the number 1 does not switch the card on.
bool ReviewAccountCard::enabledBy(const JsonObject &setting) {
  const JsonValue enabled = setting.value(QLatin1StringView("enabled"));
  return enabled.isTrue();
}

QString ReviewAccountCard::identifierOf(const JsonObject &setting) {
  const QString phone = json_read::textForm(setting.value(QLatin1StringView("phone")));
  if (!phone.isEmpty()) return phone;
  return json_read::textForm(setting.value(QLatin1StringView("email")));
}

void ReviewAccountCard::setSetting(const JsonObject &setting) {
  // Has to be set first, because reviewerText() builds its sentence from it.
  identifier_ = identifierOf(setting);
  reviewer_->setText(reviewerText());
}

QString ReviewAccountCard::reviewerText() const {
  return identifier_.isEmpty() ? QStringLiteral("Use the password provided by Vemtor.")
                               : QStringLiteral("Reviewer sign-in: ") + identifier_;
}

// The order matters when work ends: setSignInIcon() returns early while the spinner spins, so the
// spinner is stopped before the login icon is put back.
void ReviewAccountCard::setBusy(bool busy) {
  busy_ = busy;
  showBusy(signIn_, busy);
  spinner_->setSpinning(busy);
  if (!busy) setSignInIcon();
}

void ReviewAccountCard::setSignInIcon() {
  if (spinner_->spinning()) return;
  signIn_->setIcon(themedIcon(QStringLiteral("login"), 18, icon_colour::onPrimary));
  signIn_->setIconSize(QSize(18, 18));
}

void ReviewAccountCard::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  // Only the rounded shape is tinted, at 22 percent opacity, so what lies behind the card shows
  // through and stays untinted in the corners.
  box.addRoundedRect(QRectF(rect()), 12, 12);
  painter.fillPath(box, withOpacity(VemtorTheme::current().scheme.primaryContainer, 0.22));
}
