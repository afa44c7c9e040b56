// One campaign with its figures and daily metrics, shown by the advertising screen in place of
// its list. It loads the campaign itself; Pause, Resume and End act on it and load it again.
#pragma once

#include "core/net/json.h"
#include "features/advertisements/advertisement_cards.h"
#include "shared/load_state_pages.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class PageHeader;
class ApiClient;
class AppState;
class QStackedLayout;
class QVBoxLayout;
class CampaignChanges;
class ScreenLoader;

class AdvertisementDetailScreen : public QWidget {
  Q_OBJECT
 public:
  AdvertisementDetailScreen(qint64 campaignId, bool compact, std::function<void()> onClose, QWidget *parent = nullptr);

  qint64 campaignId() const { return campaignId_; }
  bool isCompact() const { return compact_; }
  bool isLoading() const;
  const std::optional<QString> &error() const;
  const std::optional<JsonObject> &campaign() const { return campaign_; }
  const QList<JsonObject> &metrics() const { return metrics_; }
  PageHeader *header() const { return header_; }
  // The campaign's card while it is shown, else null.
  AdvertisementCard *card() const { return card_; }
  // The daily rows' titles and subtitles, or the empty text, as shown.
  QStringList metricTexts() const;

  // Loads the campaign; an answer that a newer load overtook is dropped.
  QCoro::Task<> load();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  // The campaign and its daily metrics.
  struct Loaded {
    JsonObject campaign;
    QList<JsonObject> metrics;
  };
  static QCoro::Task<Loaded> fetch(QPointer<ApiClient> api, qint64 campaignId);
  void showLoaded(Loaded loaded);
  void showTitle();
  QWidget *makeContent();

  qint64 campaignId_;
  bool compact_;
  std::function<void()> onClose_;
  QPointer<AppState> state_;
  std::optional<JsonObject> campaign_;
  QList<JsonObject> metrics_;

  PageHeader *header_;
  LoadStatePages *body_;
  ScreenLoader *loader_;
  CampaignChanges *changes_;
  QVBoxLayout *contentHolder_;
  QPointer<QWidget> content_;
  QPointer<AdvertisementCard> card_;
};
