// The console's feedback review: the feedback users sent, filtered by review status, each entry
// moved through the review states from its menu. The page loads its entries itself and keeps
// them and the filter while the console lives.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/lists/admin_card_list.h"
#include "shared/latest_request.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QStackedLayout;
class QToolButton;

QString adminFeedbackStatusIcon(const QString &status);
AdminCard adminFeedbackCard(const FeedbackEntry &entry);

class AdminFeedbackPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  explicit AdminFeedbackPage(QWidget *parent = nullptr);

  const QList<FeedbackEntry> &entries() const { return entries_; }
  const QString &filter() const { return filter_; }
  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  QLabel *countLabel() const { return count_; }
  QComboBox *statusBox() const { return status_; }
  QToolButton *refreshButton() const { return refresh_; }
  QLabel *messageLabel() const { return message_; }
  AdminCardList *list() const { return list_; }

  QCoro::Task<> load();
  void setFilter(const QString &status);
  QCoro::Task<> review(qint64 entryId, QString status);

 private:
  void showState();

  QList<FeedbackEntry> entries_;
  QString filter_ = QStringLiteral("all");
  bool loading_ = true;
  std::optional<QString> error_;
  LatestRequest latest_;

  QLabel *count_;
  QComboBox *status_;
  QToolButton *refresh_;
  QStackedLayout *body_;
  QWidget *spinnerPage_;
  QLabel *message_;
  AdminCardList *list_;
};
