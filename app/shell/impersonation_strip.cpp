/*
 * Shows whom the administrator is acting as and why, beside a button whose click is passed on as
 * the returnToAdmin signal. update() stores the user and the details, and retranslate() turns them
 * into the two lines of text, which are also the accessible name and description. The lines are
 * painted rather than held in labels, so paintEvent works out their room from the button's
 * position.
 */
#include "shell/impersonation_strip.h"

#include "core/records/json_read.h"
#include "l10n/app_localizations.h"
#include "shared/button_variant.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr int kHeight = 64;
constexpr int kTextLeft = 56;

// The background and stripTextColor() make the same test, so both colours come from one pair: the
// error container with its text colour, or the plain error colour with its own.
QColor stripColor() {
  const ColorScheme &s = VemtorTheme::current().scheme;
  return s.errorContainer.isValid() ? s.errorContainer : s.error;
}
QColor stripTextColor() {
  const ColorScheme &s = VemtorTheme::current().scheme;
  return s.errorContainer.isValid() ? s.onErrorContainer : s.onError;
}
}  // namespace

// The button is created without a parent; adding it to the strip's layout gives it one, and with
// that an owner.
ImpersonationStrip::ImpersonationStrip(QWidget *parent) : QWidget(parent), return_(new QPushButton) {
  setObjectName(QStringLiteral("impersonationStrip"));
  setFixedHeight(kHeight);
  return_->setObjectName(QStringLiteral("returnToAdmin"));
  // The strip's own text colour, which reads on its red in both themes, where the primary green
  // did not.
  return_->setIcon(themedIcon(QStringLiteral("logout"), 18, stripTextColor));
  return_->setProperty("tone", QStringLiteral("onErrorContainer"));
  setButtonVariant(return_, ButtonVariant::Text);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(kTextLeft, 0, 12, 0);
  // The stretch holds the button at the right and leaves the space before it free for the painted
  // icon and text.
  row->addStretch(1);
  row->addWidget(return_);
  connect(return_, &QPushButton::clicked, this, &ImpersonationStrip::returnToAdmin);
  retranslate();
}

QSize ImpersonationStrip::sizeHint() const { return {400, kHeight}; }

void ImpersonationStrip::update(const std::optional<UserProfile> &user, const JsonObject &details) {
  // Both values are kept, not just the finished text, so that a change of language can build the
  // lines again.
  user_ = user;
  details_ = details;
  retranslate();
}

void ImpersonationStrip::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  // The user's name and the administrator's reason are anyone's length: one line of each.
  title_ = l10n.viewingAs(user_ ? long_text::lineOf(user_->name) : l10n.anotherUser());
  // A missing member and a JSON null both give an empty string, so they never reach textForm().
  auto member = [this](const char *key) {
    const JsonValue value = details_.value(QLatin1StringView(key));
    return value.isUndefined() || value.isNull() ? QString() : json_read::textForm(value);
  };
  subtitle_ = QStringLiteral("Admin: ") + long_text::lineOf(member("admin_name")) + QStringLiteral(" · ") +
              long_text::lineOf(member("reason"));
  return_->setText(l10n.returnToAdmin());
  setAccessibleName(title_);
  setAccessibleDescription(subtitle_);
  // The class has an update() with two arguments that hides the inherited one, so the repaint must
  // name QWidget.
  QWidget::update();
}

void ImpersonationStrip::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
  QWidget::changeEvent(event);
}

void ImpersonationStrip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), stripColor());
  const QColor ink = stripTextColor();
  painter.drawPixmap(16, (height() - 24) / 2,
                     tintedIcon(QStringLiteral("visibility_outlined"), 24, ink, devicePixelRatioF()));
  // The text ends 12 pixels before the button: with the button at x = 400 its width is 400 - 56 -
  // 12 = 332.
  const int textWidth = return_->x() - kTextLeft - 12;
  QFont titleFont = font();
  titleFont.setWeight(QFont::Black);
  const QFont subtitleFont = scaledFont(font(), 0.9);
  const QFontMetrics titleMetrics(titleFont), subtitleMetrics(subtitleFont);
  // Centres both lines and the 2-pixel gap between them as one block: line heights of 18 and 14
  // give (64 - 18 - 14 - 2) / 2 = 15.
  const int top = (height() - titleMetrics.height() - subtitleMetrics.height() - 2) / 2;
  painter.setPen(ink);
  painter.setFont(titleFont);
  painter.drawText(QRect(kTextLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   long_text::elided(titleMetrics, title_, textWidth));
  painter.setFont(subtitleFont);
  painter.setPen(withOpacity(ink, 0.8));
  painter.drawText(QRect(kTextLeft, top + titleMetrics.height() + 2, textWidth, subtitleMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, long_text::elided(subtitleMetrics, subtitle_, textWidth));
}
