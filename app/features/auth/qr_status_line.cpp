/*
 * Shows in one framed row how a QR sign-in stands. The owner passes the session's values to
 * setState, which picks spinner or icon, takes the words from textFor and decides whether the
 * refresh button can be used. Nothing is fetched or timed here: a click on the button only emits
 * restartRequested, and the row changes with the next setState.
 */
#include "features/auth/qr_status_line.h"

#include "shared/busy_spinner.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

QrStatusLine::QrStatusLine(QWidget *parent)
    : QFrame(parent),
      spinner_(new BusySpinner(18)),
      icon_(new ThemedIcon(QString(), 20, icon_colour::primary)),
      text_(plainLabel()),
      refresh_(new QToolButton) {
  setObjectName(QStringLiteral("qrStatusLine"));
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);
  layout->addWidget(spinner_, 0, Qt::AlignVCenter);
  layout->addWidget(icon_, 0, Qt::AlignVCenter);
  text_->setWordWrap(true);
  applyTextStyle(text_, &AppTypography::bodyMedium);
  applyTextWeight(text_, 700);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(text_, 1);
  refresh_->setToolTip(QStringLiteral("Refresh QR code"));
  refresh_->setAccessibleName(refresh_->toolTip());
  refresh_->setAutoRaise(true);
  refresh_->setCursor(Qt::PointingHandCursor);
  refresh_->setIconSize(QSize(22, 22));
  refresh_->setIcon(themedIcon(QStringLiteral("refresh"), 22, icon_colour::primary));
  layout->addWidget(refresh_, 0, Qt::AlignVCenter);
  connect(refresh_, &QToolButton::clicked, this, &QrStatusLine::restartRequested);
}

QString QrStatusLine::textFor(const QString &status, const std::optional<QDateTime> &expiry,
                              const std::optional<QString> &error) {
  if (error) return *error;
  if (status == u"approved") return QStringLiteral("Approved. Signing you in...");
  if (status == u"denied") return QStringLiteral("The request was denied on your phone.");
  if (status == u"expired") return QStringLiteral("This QR code expired.");
  if (status == u"consumed") return QStringLiteral("This QR code has already been used.");
  // A status not named above, "pending" included, ends up here. The expiry is shown in local time
  // and without a date: 14:05 UTC reads 16:05 on a computer two hours ahead of UTC.
  if (expiry)
    return QStringLiteral("Waiting for your phone until ") + expiry->toLocalTime().toString(QStringLiteral("HH:mm"));
  return QStringLiteral("Waiting for your phone...");
}

void QrStatusLine::setState(const QString &status, const std::optional<QDateTime> &expiry, bool busy, bool creating,
                            const std::optional<QString> &error) {
  // Spinner and icon share the leading place: one of them is visible at a time, and the hidden one
  // takes no room in the layout.
  spinner_->setVisible(busy);
  icon_->setVisible(!busy);
  // Stored first, because the icon, the text colour and the refresh button below read it.
  error_ = error.has_value();
  // An error shown in the line (the session could not be kept after an approval) takes the error
  // sign, not the approval's check mark beside it.
  iconName_ = status == u"pending" && !error_    ? QStringLiteral("hourglass")
              : status == u"approved" && !error_ ? QStringLiteral("check_circle")
                                                 : QStringLiteral("error_outline");
  text_->setText(textFor(status, expiry, error));
  text_->setForegroundRole(error_ ? QPalette::BrightText : QPalette::WindowText);
  refresh_->setVisible(status == u"expired" || status == u"denied" || error_);
  // While a new session is being created the button may stay visible but is off, so further clicks
  // cannot ask for another.
  refresh_->setEnabled(!creating);
  icon_->setIcon(iconName_,
                 iconName_ == u"error_outline" ? icon_colour::role(&ColorScheme::error) : icon_colour::primary);
}

QString QrStatusLine::text() const { return text_->text(); }

void QrStatusLine::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole stroke inside:
  // the left edge runs at 0.5 and covers 0 to 1.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.setPen(QPen(VemtorTheme::current().border, 1));
  painter.drawPath(box);
}
