/*
 * Shows one notification as a card with an avatar, a title, a body and a close button, and reports
 * what the user does through two callbacks. The banner never closes itself: a tap calls onTap_,
 * while the close button and a long enough sideways drag call onDismiss_. A press records where
 * the drag began, moves shift the whole widget, and the release puts it back before choosing
 * between dismissing, opening and doing nothing. pressAt_ doubles as the sign that a drag is in
 * progress.
 */
#include "shell/in_app_notification_banner.h"

#include "l10n/app_localizations.h"
#include "shared/cached_profile_picture.h"
#include "shared/elided_text.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/notification_avatar.h"
#include "shared/plain_text.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Room around the card for its shadow.
constexpr int kShadow = 12;
constexpr int kRadius = 18;
constexpr int kSwipeDistance = 80;
}  // namespace

InAppNotificationBanner::InAppNotificationBanner(AppNotification notification, std::function<void()> onTap,
                                                 std::function<void()> onDismiss, QWidget *parent)
    : QWidget(parent),
      notification_(std::move(notification)),
      onTap_(std::move(onTap)),
      onDismiss_(std::move(onDismiss)),
      label_(plainLabel()),
      title_(new ElidedText(1)),
      body_(new ElidedText(2)),
      close_(new QToolButton) {
  setObjectName(QStringLiteral("inAppNotificationBanner"));
  setCursor(Qt::PointingHandCursor);
  const QString categoryIcon = icon(notification_.category);
  avatar_ =
      makeNotificationAvatar(notification_, categoryIcon,
                             isMessage() ? CategoryIconCircle::Tone::Primary : CategoryIconCircle::Tone::Secondary, 44);
  // Presses on the picture, and on the texts below that get the same attribute, go to the banner's
  // own mouse handlers. The close button keeps its events, so clicking it does not count as a tap
  // on the card.
  avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *row = new QHBoxLayout(this);
  // The widget is larger than the card by kShadow on every side, so the margins add it to the
  // padding inside the card: 12 + 14 = 26 at the left.
  row->setContentsMargins(kShadow + 14, kShadow + 12, kShadow + 8, kShadow + 12);
  row->setSpacing(12);
  row->addWidget(avatar_, 0, Qt::AlignTop);
  auto *column = new QVBoxLayout;
  column->setSpacing(2);
  label_->setObjectName(QStringLiteral("bannerLabel"));
  label_->setForegroundRole(QPalette::Link);
  applyTextStyle(label_, &AppTypography::badgeLabel);
  applyTextWeight(label_, 900);
  label_->setVisible(isMessage());
  column->addWidget(label_);
  title_->setObjectName(QStringLiteral("bannerTitle"));
  title_->setText(notification_.title);
  applyTextStyle(title_, &AppTypography::cardTitle);
  applyTextWeight(title_, 900);
  column->addWidget(title_);
  body_->setObjectName(QStringLiteral("bannerBody"));
  body_->setText(notification_.body.trimmed());
  body_->setForegroundRole(QPalette::PlaceholderText);
  applyTextStyle(body_, &AppTypography::bodySmall);
  body_->setVisible(!notification_.body.trimmed().isEmpty());
  column->addWidget(body_);
  for (QWidget *w : {static_cast<QWidget *>(label_), static_cast<QWidget *>(title_), static_cast<QWidget *>(body_)})
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addLayout(column, 1);
  close_->setObjectName(QStringLiteral("bannerClose"));
  close_->setAutoRaise(true);
  close_->setIconSize(QSize(20, 20));
  close_->setIcon(themedIcon(QStringLiteral("close"), 20, icon_colour::role(&ColorScheme::onSurfaceVariant)));
  connect(close_, &QToolButton::clicked, this, [this] {
    // Either callback may be left empty, and calling an empty std::function would throw.
    if (onDismiss_) onDismiss_();
  });
  row->addWidget(close_, 0, Qt::AlignTop);
  retranslate();
}

// Lower case is used here and in isMessage(), so the spelling "Message" gets the same icon and
// tone as "message".
QString InAppNotificationBanner::icon(const QString &category) { return notificationCategoryIcon(category.toLower()); }

bool InAppNotificationBanner::isMessage() const { return notification_.category.toLower() == QLatin1String("message"); }

void InAppNotificationBanner::retranslate() {
  label_->setText(AppLocalizations::of(this).newMessages());
  // The word is looked up in a translation context of Qt itself, so it follows the translations
  // loaded for Qt and not AppLocalizations.
  const QString closeText = QCoreApplication::translate("QPlatformTheme", "Close");
  close_->setToolTip(closeText);
  close_->setAccessibleName(closeText);
  setAccessibleName(long_text::lineOf(notification_.title));
}

void InAppNotificationBanner::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
  QWidget::changeEvent(event);
}

void InAppNotificationBanner::paintEvent(QPaintEvent *) {
  const ColorScheme &s = VemtorTheme::current().scheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
  // A soft shadow, black at 28 % in all, falling a little below the card.
  for (int i = kShadow; i > 0; i -= 2) {
    QPainterPath shadow;
    // The top edge moves out by i - 4 and the bottom by i + 4, which drops the shadow by 4 pixels.
    // The radius grows with i to keep the corners parallel to the card's.
    shadow.addRoundedRect(card.adjusted(-i, -i + 4, i, i + 4), kRadius + i, kRadius + i);
    // The loop draws six layers from the outside in, and their alpha rises towards the card: 0 at
    // i = 12 and qRound(11.9 * 10 / 12) = 10 at i = 2. Inner layers lie over outer ones, so the
    // darkness builds up gradually.
    painter.fillPath(shadow, QColor(0, 0, 0, qRound(255 * 0.28 / (kShadow / 2.0) * (1.0 - double(i) / kShadow))));
  }
  QPainterPath path;
  path.addRoundedRect(card, kRadius, kRadius);
  painter.fillPath(path, s.surfaceContainerHigh);
  painter.setPen(QPen(s.outlineVariant, 1));
  painter.drawPath(path);
}

// The drag is measured on the screen, as the card moves under the pointer.
void InAppNotificationBanner::mousePressEvent(QMouseEvent *event) {
  // Other buttons leave pressAt_ unset, so the move and release handlers ignore them too.
  if (event->button() != Qt::LeftButton) return;
  pressAt_ = event->globalPosition();
  restX_ = x();
}

void InAppNotificationBanner::mouseMoveEvent(QMouseEvent *event) {
  if (!pressAt_) return;
  dragX_ = event->globalPosition().x() - pressAt_->x();
  // Just the x position follows the pointer: pressed at screen x 500 and moved to 530, a card
  // resting at 20 goes to 50.
  move(restX_ + qRound(dragX_), y());
}

void InAppNotificationBanner::mouseReleaseEvent(QMouseEvent *event) {
  if (!pressAt_ || event->button() != Qt::LeftButton) return;
  const qreal moved = event->globalPosition().x() - pressAt_->x();
  // `moved` measures x alone, so this is what rejects a release above or below the card.
  const bool inside = rect().contains(event->position().toPoint());
  // The drag is ended and the card put back before a callback runs, so the callback finds the
  // banner at rest.
  pressAt_.reset();
  dragX_ = 0;
  move(restX_, y());
  // The direction does not matter: -95 and 80 both dismiss. With a start distance of 10, a
  // movement of 4 opens the notification and one of 40 does nothing more.
  if (qAbs(moved) >= kSwipeDistance) {
    if (onDismiss_) onDismiss_();
  } else if (inside && qAbs(moved) < QApplication::startDragDistance()) {
    // A drag that stops short puts the card back; only a press that stays put opens it.
    if (onTap_) onTap_();
  }
}
