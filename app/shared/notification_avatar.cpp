/*
 * Picks an icon name for a category and builds the round picture widget of a notification. The two
 * steps are separate: makeNotificationAvatar() takes the icon and tone from its caller and does
 * not look at the category itself. It wraps them in a CategoryIconCircle and hands that to the
 * picture widget along with the sender's address. The circle reads the theme's colours at each
 * paint and stores only the icon name and tone.
 */
#include "shared/notification_avatar.h"

#include "shared/cached_profile_picture.h"
#include "shared/icons.h"
#include "theme/theme.h"

#include <QPainter>

QString notificationCategoryIcon(const QString &category) {
  static const QHash<QString, QString> kIcons{
      {QStringLiteral("message"), QStringLiteral("chat_bubble_outline")},
      {QStringLiteral("security"), QStringLiteral("security")},
      {QStringLiteral("billing"), QStringLiteral("receipt_long")},
      {QStringLiteral("verification"), QStringLiteral("verified_outlined")},
      {QStringLiteral("expiry"), QStringLiteral("timer_off")},
      {QStringLiteral("support"), QStringLiteral("support_agent")},
      {QStringLiteral("advertising"), QStringLiteral("campaign_outlined")},
  };
  return kIcons.value(category, QStringLiteral("notifications_none"));
}

CategoryIconCircle::CategoryIconCircle(const QString &icon, Tone tone, QWidget *parent)
    : QWidget(parent), icon_(icon), tone_(tone) {
  setObjectName(QStringLiteral("categoryIcon"));
}

void CategoryIconCircle::paintEvent(QPaintEvent *) {
  const ColorScheme &s = VemtorTheme::current().scheme;
  const bool primary = tone_ == Tone::Primary;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(primary ? s.primaryContainer : s.secondaryContainer);
  // The shorter side sets the diameter, so the circle stays round and centred in an oblong widget:
  // 60 by 40 gives a circle of 40 at x 10 and an icon of 20 at (20, 10).
  const int side = qMin(width(), height());
  painter.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
  const int iconSize = qRound(side * 0.5);
  painter.drawPixmap(
      (width() - iconSize) / 2, (height() - iconSize) / 2,
      tintedIcon(icon_, iconSize, primary ? s.onPrimaryContainer : s.onSecondaryContainer, devicePixelRatioF()));
}

CachedProfilePicture *makeNotificationAvatar(const AppNotification &notification, const QString &icon,
                                             CategoryIconCircle::Tone tone, int diameter, QWidget *parent) {
  const std::optional<QString> url = notification.senderAvatarUrl();
  // Only an address that exists is trimmed; a missing one is passed on as nullopt.
  auto *picture = new CachedProfilePicture(url ? std::optional<QString>(url->trimmed()) : std::nullopt,
                                           new CategoryIconCircle(icon, tone), QSize(diameter, diameter), parent);
  picture->setOvalClip(true);
  return picture;
}
