// The console's support inbox: the support tickets beside the conversation of the selected one,
// where the administrator changes a ticket's priority and status, answers the customer or adds
// an internal note, one change at a time per ticket. The page is the console's list page with
// the conversation as its side pane; it keeps its tickets, its selection and the composer's
// draft of each ticket while the console lives.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/lists/admin_card_list.h"
#include "features/admin/lists/admin_list_page.h"
#include "features/admin/lists/admin_ticket_detail.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

// The icon of a ticket's status in the list and in the detail's header.
QString adminTicketStatusIcon(const QString &status);
AdminCard adminTicketCard(const SupportTicket &ticket, bool selected);

class AdminSupportPage : public AdminListPage {
  Q_OBJECT
 public:
  static constexpr int kListWidth = 390;

  explicit AdminSupportPage(QWidget *parent = nullptr);

  // The listed tickets, in list order.
  QList<SupportTicket> tickets() const;
  std::optional<qint64> selectedId() const { return selectedId_; }
  // The listed ticket with the selected id, none when no listed ticket has it.
  std::optional<SupportTicket> selected() const;
  QLabel *countLabel() const { return count_; }
  QLabel *placeholder() const { return placeholder_; }
  // The conversation shown, none while no listed ticket is selected.
  AdminTicketDetail *detail() const;

  // The administrator's choice of a ticket.
  void select(qint64 ticketId);
  // PUTs `body` for the ticket and puts the answer in its place; throws on failure. The
  // ticket's other changes wait (are off) until it ends.
  QCoro::Task<> update(qint64 ticketId, QJsonObject body);

 private:
  static AdminListPage::Tab tab(AdminSupportPage *page);
  void showSelection();
  void showDetail();
  std::shared_ptr<AdminTicketDraft> draftFor(qint64 ticketId);

  std::optional<qint64> selectedId_;
  // Raised by every choice of the administrator, so that a late answer knows whether the
  // administrator has chosen another ticket since its request began.
  quint64 choices_ = 0;
  QHash<qint64, std::shared_ptr<AdminTicketDraft>> drafts_;
  // The selected ticket as read from its record, until the records change: a ticket's messages
  // may be long, so one version is read once.
  mutable std::optional<SupportTicket> selectedRead_;

  QLabel *count_;
  QStackedLayout *right_;
  QLabel *placeholder_;
  AdminTicketDetail *detail_;
};
