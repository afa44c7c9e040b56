// The frame of the signed-in program: the rail and the current section's screen, the routing
// of every deep link that reaches the program, the in-app notification banner and the strip
// shown while an administrator acts as another user. It reads the application state from the
// view tree and always opens on the exchange section.
#pragma once

#include "core/records/inbox_records.h"
#include "shell/deep_link_routing.h"
#include "shell/in_app_notification_banner.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <chrono>
#include <optional>

class AppState;
class DesktopRail;
class DesktopWindowShell;
class ImpersonationStrip;
class QVBoxLayout;
class SessionSwitchCover;

class AppShell : public QWidget {
  Q_OBJECT
 public:
  // How long a banner stays, and how it comes and goes; tests shorten them.
  struct BannerTimings {
    std::chrono::milliseconds message{7000};
    std::chrono::milliseconds other{5000};
    std::chrono::milliseconds enter{220};
    std::chrono::milliseconds leave{160};
  };
  static BannerTimings &bannerTimings();
  // The banner's top edge below the window's top, without and with the impersonation strip.
  static constexpr int kBannerTop = 54;
  static constexpr int kBannerTopWithStrip = 118;

  explicit AppShell(QWidget *parent = nullptr);
  ~AppShell() override;

  ShellSection section() const { return section_; }
  QWidget *content() const { return content_; }
  DesktopRail *rail() const { return rail_; }
  // The layer over everything while a switch of session runs.
  SessionSwitchCover *switchCover() const { return cover_; }
  ImpersonationStrip *strip() const { return strip_; }
  InAppNotificationBanner *banner() const { return banner_; }
  bool isWired() const { return wired_; }
  // How often the frame was rebuilt (tests and benchmarks count it).
  int rebuildCount() const { return rebuilds_; }
  int exchangeTargetNonce() const { return targetNonce_; }

 public Q_SLOTS:
  void setSection(ShellSection section);
  void openChats();
  // Routes a link from any source: reduced to an application path, then by its prefix.
  void handleDeepLink(const QString &link);
  void showCreateSheet();
  void showInAppNotification(const AppNotification &notification);
  void dismissInAppNotification(const QString &id);

 protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void wireUp();
  // The strip's "Return to admin": its failure shows in the message bar.
  QCoro::Task<> returnToAdmin();
  void rebuild();
  // Gives the keyboard to the first control of the screen shown, unless it is there already.
  void keyboardToContent();
  void setExchangeTargetFromLink(const QString &path);
  void clearExchangeTarget();
  QWidget *makeContent(ShellSection section);
  void updateContentOptions();
  void openInAppNotification(const AppNotification &notification);
  void placeBanner(InAppNotificationBanner *banner, double shownFraction) const;
  void animateBannerIn(InAppNotificationBanner *banner);
  void animateBannerOut(InAppNotificationBanner *banner);

  QPointer<AppState> state_;
  ShellSection section_ = ShellSection::Exchange;
  int targetNonce_ = 0;
  std::optional<qint64> targetLoadId_;
  std::optional<qint64> targetVehicleId_;

  DesktopRail *rail_;
  DesktopWindowShell *frame_;
  SessionSwitchCover *cover_;
  QWidget *column_parent_;
  QVBoxLayout *column_;
  ImpersonationStrip *strip_;
  QPointer<QWidget> content_;
  std::optional<ShellSection> contentSection_;

  bool shown_ = false;
  bool wired_ = false;
  int rebuilds_ = 0;
  QList<QMetaObject::Connection> subscriptions_;

  QPointer<InAppNotificationBanner> banner_;
  QTimer bannerTimer_;
};
