// The views of the advertising screen: the balance card with its tiles, a campaign's card with
// its figures and the buttons its status allows, the card shown while there is no campaign,
// and the chips of these cards.
#pragma once

#include "core/net/json.h"
#include "shared/pressable_card.h"
#include "shared/themed_icon.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <functional>

class ApiClient;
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
// The whole card opens it; each action whose callback is set has a button.
class AdvertisementCard : public PressableCard {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> onOpen;
    std::function<void()> onPause;
    std::function<void()> onResume;
    std::function<void()> onEnd;
  };
  AdvertisementCard(const JsonObject &campaign, Actions actions, QWidget *parent = nullptr);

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
  // While a change of the campaign runs, its buttons are off.
  void setBusy(bool busy);

 private:
  QPushButton *actionButton(const QString &objectName, const QString &text, const QString &icon,
                            std::function<void()> run);

  JsonObject campaign_;
  Actions actions_;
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

// The buttons a status allows: Pause while it runs or waits to, Resume while paused, End for
// all of these; `run` gets "pause", "resume" or "complete". `onOpen` is left empty.
AdvertisementCard::Actions campaignActions(const QString &status, const std::function<void(QString)> &run);
// Sends one of those actions for the campaign `id`: POST /advertisements/{id}/{action} with {}.
QCoro::Task<> sendCampaignAction(QPointer<ApiClient> api, qint64 id, QString action);

// The text lines of a campaign card, in order (also read by the detail).
QStringList campaignLines(const JsonObject &campaign);
