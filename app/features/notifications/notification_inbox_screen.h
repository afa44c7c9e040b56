// The notifications section: the user's inbox, newest first. Clicking an entry marks it read
// and opens its link; the header offers mark all read, delete all (after a confirmation) and
// refresh. Every creation reloads the inbox once.
#pragma once

#include "core/records/inbox_records.h"
#include "shared/pressable_card.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppState;
class ElidedText;
class LoadStatePages;
class QLabel;
class RecordActions;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;
class ScreenLoader;

// One inbox entry: a card, tinted while unread, with the sender's picture or the category's
// icon, the title, the body and the time.
class NotificationTile : public PressableCard {
  Q_OBJECT
 public:
  NotificationTile(const AppNotification &notification, QWidget *parent = nullptr);
  void setNotification(const AppNotification &notification);
  const AppNotification &notification() const { return notification_; }
  QString timeText() const { return time_; }
  QFont titleFont() const;
  QColor background() const { return background_; }
  // "d MMM\nHH:mm" in local time; empty when the time does not parse.
  static QString formatTime(const QString &createdAt);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  QColor targetBackground() const;
  void restyle();
  void describe();

  AppNotification notification_;
  QString time_;
  QWidget *avatar_;
  ElidedText *title_;
  ElidedText *body_;
  QColor background_;
  QVariantAnimation *fade_;
};

class NotificationInboxScreen : public QWidget {
  Q_OBJECT
 public:
  explicit NotificationInboxScreen(std::function<void(const QString &)> onOpenLink, QWidget *parent = nullptr);

  QPushButton *markAllReadButton() const { return markAll_; }
  QPushButton *deleteAllButton() const { return deleteAll_; }
  QToolButton *refreshButton() const { return refresh_; }
  QLabel *unreadLabel() const { return unread_; }
  QList<NotificationTile *> tiles() const;
  QWidget *emptyState() const { return empty_; }
  // The list, or a failed load's text with Retry.
  LoadStatePages *body() const { return body_; }

  // Loads the inbox into the application state; a failure shows in place of the list.
  QCoro::Task<> load();

 protected:
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void retranslate();
  void rebuild();
  void updateButtonForms();
  QCoro::Task<> open(AppNotification notification);
  QCoro::Task<> confirmDeleteAll();

  std::function<void(const QString &)> onOpenLink_;
  QPointer<AppState> state_;
  RecordActions *changes_ = nullptr;
  QLabel *title_;
  QLabel *unread_;
  QPushButton *markAll_;
  QPushButton *deleteAll_;
  QToolButton *refresh_;
  QWidget *header_;
  QVBoxLayout *list_;
  QWidget *empty_;
  QLabel *emptyText_;
  QHash<QString, NotificationTile *> tiles_;
  QList<QString> order_;
  LoadStatePages *body_;
  ScreenLoader *loader_;
  bool refreshed_ = false;
};
