// The banner slot of a board column: the sponsored banner of an active campaign (its creative,
// chip, title and the "Open" and "Chat" actions) or, without one, a placeholder box. The
// banner sends one impression per advertisement it shows in a row; an advertiser's own
// preview sends no event and cannot start a chat.
#pragma once

#include "core/records/exchange_records.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPixmap>
#include <functional>
#include <optional>

class BusySpinner;
class QLabel;
class UrlLauncher;

// The banner's two buttons: outlined or filled in a colour of the caller's, showing a small
// spinner instead of their label while busy.
class BannerButton : public QAbstractButton {
  Q_OBJECT
 public:
  BannerButton(QString icon, bool filled, QWidget *parent = nullptr);
  void setFillColor(const QColor &color);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  QString icon_;
  bool filled_;
  QColor fill_;
  bool busy_ = false;
  BusySpinner *spinner_;
};

// The left part: the creative, a gradient without one, or a box when it cannot be loaded.
class BannerCreative : public QWidget {
  Q_OBJECT
 public:
  enum class Look { gradient, loading, image, failed };
  explicit BannerCreative(QWidget *parent = nullptr);
  void setLook(Look look, QPixmap picture = {});
  Look look() const { return look_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  Look look_ = Look::gradient;
  QPixmap picture_;
};

class ExchangeBannerAd : public QFrame {
  Q_OBJECT
 public:
  ExchangeBannerAd(AdvertisementBanner banner, std::function<void()> onChatStarted, QWidget *parent = nullptr);

  // The board's new data: the same advertisement keeps its state and sends nothing again.
  void setBanner(AdvertisementBanner banner);
  const AdvertisementBanner &banner() const { return banner_; }
  // Where links open; the desktop's handler unless a test gives its own.
  void setUrlLauncher(UrlLauncher *launcher) { launcher_ = launcher; }

  BannerButton *openButton() const { return open_; }
  BannerButton *chatButton() const { return chat_; }
  BannerCreative *creative() const { return creative_; }
  bool isOpening() const { return opening_; }
  bool isStartingChat() const { return startingChat_; }

  // An absolute http or https address with a host; anything else is no link to open.
  static std::optional<QUrl> webLink(const std::optional<QString> &text);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void recordImpression();
  void updateButtons();
  QCoro::Task<> loadCreative();
  QCoro::Task<> openBanner();
  QCoro::Task<> startChat();

  AdvertisementBanner banner_;
  std::function<void()> onChatStarted_;
  UrlLauncher *launcher_ = nullptr;
  std::optional<qint64> lastImpressionId_;
  bool opening_ = false;
  bool startingChat_ = false;
  int creativeLoad_ = 0;

  BannerCreative *creative_;
  QWidget *chip_;
  QLabel *company_;
  QLabel *title_;
  QLabel *line_;
  BannerButton *open_;
  BannerButton *chat_;
};

// Shown in the slot while no campaign is active.
class ExchangeBannerPlaceholder : public QFrame {
  Q_OBJECT
 public:
  explicit ExchangeBannerPlaceholder(QWidget *parent = nullptr);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QLabel *text_;
};
