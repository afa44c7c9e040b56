/*
 * Shows an icon, a notice and one button in a rounded, tinted frame. The card does not run the
 * check itself: a click goes out as openRequested, and the owner reports back through setState,
 * which decides the button's text and whether it can be pressed.
 */
#include "features/auth/otp_security_check_card.h"

#include "shared/button_variant.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

OtpSecurityCheckCard::OtpSecurityCheckCard(QWidget *parent)
    : QFrame(parent),
      icon_(new ThemedIcon(QStringLiteral("security"), 22, icon_colour::primary)),
      text_(plainLabel()),
      open_(new QPushButton) {
  setObjectName(QStringLiteral("otpSecurityCheck"));
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(12);
  layout->addWidget(icon_, 0, Qt::AlignVCenter);
  text_->setWordWrap(true);
  text_->setText(QStringLiteral("Security check required before another SMS code can be sent."));
  applyTextStyle(text_, &AppTypography::bodyMedium);
  layout->addWidget(text_, 1);
  setButtonVariant(open_, ButtonVariant::Text);
  open_->setCursor(Qt::PointingHandCursor);
  layout->addWidget(open_, 0, Qt::AlignVCenter);
  connect(open_, &QPushButton::clicked, this, &OtpSecurityCheckCard::openRequested);
  // Gives the button its first text, which nothing above sets.
  setState(false, false);
}

// Only `opened` changes the text, while either flag disables the button: busy without opened reads
// "Open" but cannot be clicked.
void OtpSecurityCheckCard::setState(bool opened, bool busy) {
  opened_ = opened;
  open_->setText(opened ? QStringLiteral("Waiting...") : QStringLiteral("Open"));
  open_->setAccessibleName(open_->text());
  open_->setEnabled(!opened && !busy);
}

void OtpSecurityCheckCard::paintEvent(QPaintEvent *) {
  // Read at each paint, so a new theme colour shows with the next repaint.
  const QColor primary = VemtorTheme::current().scheme.primary;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  // Drawn half a pixel inside the edge, so the one-pixel pen is not cut off: a width of 300 gives
  // an outline from 0.5 to 299.5.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter.fillPath(box, withOpacity(primary, 0.08));
  painter.setPen(QPen(withOpacity(primary, 0.24), 1));
  painter.drawPath(box);
}
