// The console's support inbox: the support tickets beside the conversation of the selected one,
// where the administrator changes a ticket's priority and status, answers the customer or adds
// an internal note. The page loads its tickets itself once and keeps them, its selection and the
// composer's draft of each ticket while the console lives.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/lists/admin_card_list.h"
#include "features/admin/lists/admin_ticket_detail.h"
#include "shared/latest_request.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

// The icon of a ticket's status in the list and in the detail's header.
QString adminTicketStatusIcon(const QString &status);
AdminCard adminTicketCard(const SupportTicket &ticket, bool selected);

class AdminSupportPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  static constexpr int kListWidth = 390;

  explicit AdminSupportPage(QWidget *parent = nullptr);

  const QList<SupportTicket> &tickets() const { return tickets_; }
  std::optional<qint64> selectedId() const { return selectedId_; }
  // The listed ticket with the selected id, none when no listed ticket has it.
  std::optional<SupportTicket> selected() const;
  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  AdminCardList *list() const { return list_; }
  QLabel *countLabel() const { return count_; }
  QToolButton *refreshButton() const { return refresh_; }
  QPushButton *retryButton() const { return retry_; }
  QLabel *emptyLabel() const { return empty_; }
  QLabel *placeholder() const { return placeholder_; }
  // The conversation shown, none while no listed ticket is selected.
  AdminTicketDetail *detail() const;

  QCoro::Task<> load();
  // The administrator's choice of a ticket.
  void select(qint64 ticketId);
  // PUTs `body` for the ticket and puts the answer in its place; throws on failure.
  QCoro::Task<> update(qint64 ticketId, QJsonObject body);

 private:
  QWidget *makeContent();
  void showState();
  void showDetail();
  std::shared_ptr<AdminTicketDraft> draftFor(qint64 ticketId);

  QList<SupportTicket> tickets_;
  std::optional<qint64> selectedId_;
  // Raised by every choice of the administrator, so that a late answer knows whether the
  // administrator has chosen another ticket since its request began.
  quint64 choices_ = 0;
  bool loading_ = true;
  std::optional<QString> error_;
  LatestRequest latest_;
  QHash<qint64, std::shared_ptr<AdminTicketDraft>> drafts_;

  QStackedLayout *pages_;
  QWidget *spinnerPage_;
  QWidget *errorPage_;
  QPushButton *retry_;
  QLabel *empty_;
  QWidget *content_;
  QLabel *count_;
  QToolButton *refresh_;
  AdminCardList *list_;
  QStackedLayout *right_;
  QLabel *placeholder_;
  AdminTicketDetail *detail_;
};
