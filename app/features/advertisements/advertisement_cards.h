// The views of the advertising screen: the balance card with its tiles, a campaign's card with
// its figures and the buttons its status allows, the card shown while there is no campaign,
// and the chips of these cards.
#pragma once

#include "core/net/json.h"
#include "shared/pressable_card.h"
#include "shared/themed_icon.h"

#include <QFrame>
#include <QLabel>
#include <functional>

class CampaignChanges;
class QLayout;
class LongText;
class QPushButton;

// One figure of the balance or of a campaign: the value large, its label under it.
class BalanceTile : public QWidget {
  Q_OBJECT
 public:
  BalanceTile(const QString &label, const QString &value, bool highlighted, QWidget *parent = nullptr);
  QString label() const;
  QString value() const;
  bool isHighlighted() const { return highlighted_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QLabel *value_;
  QLabel *label_;
  bool highlighted_;
};

// The advertising balance: available, reserved, spent and added in total.
class BalanceCard : public QFrame {
  Q_OBJECT
 public:
  // `balance` is the server's balance record; an empty object shows every amount as 0.00 EUR.
  explicit BalanceCard(const JsonObject &balance, QWidget *parent = nullptr);
  QList<BalanceTile *> tiles() const { return tiles_; }

 protected:
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  // Four tiles on one line where they fit, else two per line; all as tall as the tallest
  // text needs.
  void fitTiles();

  QList<BalanceTile *> tiles_;
};

// A campaign: its status, title, type, money, dates, counters, countries and rejection reason.
// The whole card opens it (`onOpen`); the actions its status allows have a button each (Pause
// while it runs or waits to, Resume while paused, End for all of these), sent through the
// screen's `changes` when the campaign is named by a whole number.
class AdvertisementCard : public PressableCard {
  Q_OBJECT
 public:
  AdvertisementCard(const JsonObject &campaign, std::function<void()> onOpen, const CampaignChanges *changes,
                    QWidget *parent = nullptr);

  // The campaign as the server sent it.
  const JsonObject &campaign() const { return campaign_; }

  QString title() const;
  QString statusText() const;
  // The lines under the title, joined by line breaks.
  QString details() const;
  QString statusIconName() const;
  QPushButton *pauseButton() const { return pause_; }
  QPushButton *resumeButton() const { return resume_; }
  QPushButton *endButton() const { return end_; }

 private:
  // The buttons of the actions `status` allows, in `buttons`.
  void addActions(const QString &status, const CampaignChanges *changes, QLayout *buttons);

  JsonObject campaign_;
  std::function<void()> onOpen_;
  ThemedIcon *icon_;
  QLabel *title_;
  QLabel *status_;
  LongText *details_;
  QPushButton *pause_ = nullptr;
  QPushButton *resume_ = nullptr;
  QPushButton *end_ = nullptr;
};

// The list's only card while there is no campaign.
class EmptyCampaignsCard : public QFrame {
  Q_OBJECT
 public:
  explicit EmptyCampaignsCard(QWidget *parent = nullptr);
};

// The text lines of a campaign card, in order (also read by the detail).
QStringList campaignLines(const JsonObject &campaign);
