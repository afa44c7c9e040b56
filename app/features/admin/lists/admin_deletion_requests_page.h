// The console's account deletion requests page: the requests of one status (pending first),
// each closed by rejecting it or completing the deletion with a review note. Every
// administrator may review. The page loads its own data when first shown.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/lists/admin_card_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AdminListBody;
class AppState;
class ApiClient;
class LoadStatePages;
class QComboBox;
class QLabel;
class QToolButton;
class ScreenLoader;

// The colour of a request's icon: pending amber, rejected and cancelled red, completed green,
// anything else grey.
QColor deletionStatusColour(const QString &status);
// The request's card; the review buttons only on a pending request, disabled while `busy`.
AdminCard deletionRequestCard(const AccountDeletionRequestEntry &entry, bool busy);
// The card's line: phone, company, the requested and scheduled times as the server sent them.
QString deletionRequestLine(const AccountDeletionRequestEntry &entry);

class AdminDeletionRequestsPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  const ScreenLoader *pageLoader() const override { return loader_; }
  explicit AdminDeletionRequestsPage(QWidget *parent = nullptr);

  const QList<AccountDeletionRequestEntry> &requests() const { return requests_; }
  QString statusFilter() const { return status_; }
  bool isLoading() const;
  bool isBusy() const { return busy_; }

  QLabel *title() const { return title_; }
  QComboBox *statusBox() const { return statusBox_; }
  QToolButton *refreshButton() const { return refresh_; }
  LoadStatePages *body() const { return body_; }
  QLabel *emptyLabel() const;
  AdminCardList *list() const;

  QCoro::Task<> load();
  // Asks for the note and sends the review; `status` is "rejected" or "completed".
  QCoro::Task<> review(AccountDeletionRequestEntry entry, QString status);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  static QCoro::Task<QList<AccountDeletionRequestEntry>> fetch(QPointer<ApiClient> api, QString status);
  void sync();

  QPointer<AppState> state_;
  bool started_ = false;
  QList<AccountDeletionRequestEntry> requests_;
  QString status_ = QStringLiteral("pending");
  bool busy_ = false;

  QLabel *title_ = nullptr;
  QComboBox *statusBox_ = nullptr;
  QToolButton *refresh_ = nullptr;
  LoadStatePages *body_ = nullptr;
  AdminListBody *listBody_ = nullptr;
  ScreenLoader *loader_ = nullptr;
};

namespace admin_deletion {
// The review note dialog titled "<Status> account deletion": the trimmed note (possibly empty)
// for Confirm, none when cancelled.
QCoro::Task<std::optional<QString>> askReviewNote(QWidget *parent, QString status);
}  // namespace admin_deletion
