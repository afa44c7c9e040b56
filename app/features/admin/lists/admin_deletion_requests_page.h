// The console's account deletion requests page: the requests of one status (pending first),
// each closed by rejecting it or completing the deletion with a review note. Every
// administrator may review. The page loads its own data when first shown.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class ApiClient;
class QComboBox;
class QLabel;

// The colour of a request's icon: pending amber, rejected and cancelled red, completed green,
// anything else grey.
QColor deletionStatusColour(const QString &status);
// The request's card; the review buttons only on a pending request.
AdminCard deletionRequestCard(const AccountDeletionRequestEntry &entry);
// The card's line: phone, company, the requested and scheduled times as the server sent them.
QString deletionRequestLine(const AccountDeletionRequestEntry &entry);

class AdminDeletionRequestsPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminDeletionRequestsPage(QWidget *parent = nullptr);

  QList<AccountDeletionRequestEntry> requests() const;
  QString statusFilter() const { return status_; }

  // "<N> account deletion requests"; empty while no load succeeded.
  QLabel *title() const { return countLabel(); }
  QComboBox *statusBox() const { return statusBox_; }

  // The review of a card's button: asks for the note and sends it; `status` is "rejected" or
  // "completed".
  QCoro::Task<> review(AccountDeletionRequestEntry entry, QString status);

 private:
  static AdminListPage::Tab tab(AdminDeletionRequestsPage *page);
  static QCoro::Task<QList<JsonObject>> fetch(QPointer<ApiClient> api, QString status);
  QCoro::Task<std::optional<AdminChange>> askReview(AccountDeletionRequestEntry entry, QString status);

  QString status_ = QStringLiteral("pending");
  QComboBox *statusBox_;
};

namespace admin_deletion {
// The review note dialog titled "<Status> account deletion": the trimmed note (possibly empty)
// for Confirm, none when cancelled.
QCoro::Task<std::optional<QString>> askReviewNote(QWidget *parent, QString status);
}  // namespace admin_deletion
