// The console's feedback review: the feedback users sent, filtered by review status, each entry
// moved through the review states from its menu.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"

#include <QCoro/QCoroTask>

class QComboBox;
class QLabel;

QString adminFeedbackStatusIcon(const QString &status);
AdminCard adminFeedbackCard(const FeedbackEntry &entry);

class AdminFeedbackPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminFeedbackPage(QWidget *parent = nullptr);

  QList<FeedbackEntry> entries() const;
  const QString &filter() const { return filter_; }
  QComboBox *statusBox() const { return status_; }

  void setFilter(const QString &status);

 private:
  static AdminListPage::Tab tab(AdminFeedbackPage *page);
  // Moving the entry to `status` from its menu.
  static QCoro::Task<std::optional<AdminChange>> review(qint64 entryId, QString status);

  QString filter_ = QStringLiteral("all");
  QComboBox *status_;
};
