// The console's reports page: the counts by status, then one card per report; a card opens the
// review dialog with the report's evidence, and both offer the status changes. It loads the
// reports when first shown; a report takes one status change at a time, and the page loads again
// after a change went through.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/lists/admin_actions.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"
#include "shared/app_file_viewer.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class ApiClient;

AdminCard adminReportCard(const AdminReport &report);

class AdminReportsPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminReportsPage(QWidget *parent = nullptr);

  // The report of a card as the list holds it now, or none.
  std::optional<AdminReport> reportFor(const QString &key) const;
  // The counts by status above the list; hidden while no report is listed.
  QWidget *summary() const { return summary_; }

 protected:
  void loadStateChanged() override;

 private:
  static AdminListPage::Tab tab(AdminReportsPage *page);
  // What a menu entry or the card's click asks for: "review" opens the review dialog (whose
  // buttons may choose a status), any other entry is the new status.
  QCoro::Task<std::optional<AdminChange>> ask(AdminReport report, QString entry);
  void showSummary();

  QWidget *summary_ = nullptr;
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

// Shows the review dialog over `context`; the status its button chose, none after Close.
QCoro::Task<std::optional<QString>> showReportReviewDialog(QWidget *context, AdminReport report);
