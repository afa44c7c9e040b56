// The round picture of a notification: the sender's profile picture, or the category's icon
// on a filled circle while there is none or while it loads.
#pragma once

#include "core/records/inbox_records.h"

#include <QWidget>

class CachedProfilePicture;

// The icon for a category compared exactly ("message", "security", "billing", "verification",
// "expiry", "support", "advertising"); an empty bell for any other.
QString notificationCategoryIcon(const QString &category);

class CategoryIconCircle : public QWidget {
  Q_OBJECT
 public:
  enum class Tone { Primary, Secondary };
  CategoryIconCircle(const QString &icon, Tone tone, QWidget *parent = nullptr);
  QString icon() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QString icon_;
  Tone tone_;
};

// A `diameter`-pixel round picture of the notification's sender with the icon circle as fallback.
CachedProfilePicture *makeNotificationAvatar(const AppNotification &notification, const QString &icon,
                                             CategoryIconCircle::Tone tone, int diameter, QWidget *parent = nullptr);
