// The console's feedback review: the feedback users sent, filtered by review status, each entry
// moved through the review states from its menu.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/lists/admin_card_list.h"
#include "features/admin/lists/admin_list_page.h"

#include <QCoro/QCoroTask>

class QComboBox;
class QLabel;

QString adminFeedbackStatusIcon(const QString &status);
AdminCard adminFeedbackCard(const FeedbackEntry &entry);

class AdminFeedbackPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminFeedbackPage(QWidget *parent = nullptr);

  const QList<FeedbackEntry> &entries() const { return entries_; }
  const QString &filter() const { return filter_; }
  QLabel *countLabel() const { return count_; }
  QComboBox *statusBox() const { return status_; }

  void setFilter(const QString &status);
  // Moves the entry to `status` and reloads; its menu is off until then.
  QCoro::Task<> review(qint64 entryId, QString status);

 private:
  static AdminListPage::Tab tab(AdminFeedbackPage *page);

  QList<FeedbackEntry> entries_;
  QString filter_ = QStringLiteral("all");
  QLabel *count_;
  QComboBox *status_;
};
