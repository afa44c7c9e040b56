// The in-app banner: one notification as a card floating over the shell for a few seconds.
// Pressing it opens what it is about; its close button or a sideways swipe dismisses it.
#pragma once

#include "core/records/inbox_records.h"

#include <QWidget>
#include <functional>

class ElidedText;
class QLabel;
class QToolButton;

class InAppNotificationBanner : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 560;

  InAppNotificationBanner(AppNotification notification, std::function<void()> onTap, std::function<void()> onDismiss,
                          QWidget *parent = nullptr);

  const AppNotification &notification() const { return notification_; }
  // The icon of a category, compared in lower case.
  static QString icon(const QString &category);
  bool isMessage() const;
  QLabel *newMessagesLabel() const { return label_; }
  ElidedText *titleText() const { return title_; }
  ElidedText *bodyText() const { return body_; }
  QToolButton *closeButton() const { return close_; }
  QWidget *avatar() const { return avatar_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();

  AppNotification notification_;
  std::function<void()> onTap_;
  std::function<void()> onDismiss_;
  QWidget *avatar_;
  QLabel *label_;
  ElidedText *title_;
  ElidedText *body_;
  QToolButton *close_;
  std::optional<QPointF> pressAt_;
  qreal dragX_ = 0;
  int restX_ = 0;
};
