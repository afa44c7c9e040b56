// The console's reports page: the counts by status, then one card per report; a card opens the
// review dialog with the report's evidence, and both offer the status changes. The page keeps
// no state; a chosen status goes to the console's action.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/lists/admin_card_list.h"
#include "shared/app_file_viewer.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>
#include <functional>

class ApiClient;

// Starts the status change of a report; it does not wait for it.
using AdminReportStatusAction = std::function<void(const AdminReport &, const QString &)>;

AdminCard adminReportCard(const AdminReport &report);

class AdminReportsPage : public QWidget {
  Q_OBJECT
 public:
  AdminReportsPage(const QList<AdminReport> &reports, AdminReportStatusAction onStatus, QWidget *parent = nullptr);
  AdminCardList *list() const { return list_; }

 private:
  AdminCardList *list_ = nullptr;
};

// The evidence of one report, with Close, Dismiss, Reviewing and Resolve valid.
class AdminReportReviewDialog : public QDialog {
  Q_OBJECT
 public:
  AdminReportReviewDialog(const AdminReport &report, QWidget *parent);
  // The status chosen by the button that closed the dialog, none for Close.
  const std::optional<QString> &chosenStatus() const { return chosen_; }

 private:
  void openAttachment(const ReportMessageEvidence &message);
  QCoro::Task<> viewOverTheWindow(AppFileViewerItem item, QString title);

  std::optional<QString> chosen_;
};

// Shows the review dialog over `context`; a status button closes it and then starts `onStatus`.
QCoro::Task<> showReportReviewDialog(QWidget *context, AdminReport report, AdminReportStatusAction onStatus);
