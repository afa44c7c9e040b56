// The last row of the privacy pane: whether a request to delete the account is pending, with a
// way to send one and to withdraw a pending one. It asks the server itself once it is made and
// keeps the answer as long as it lives; its changes go through the kit's step.
#pragma once

#include "core/records/support_records.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

#include "shared/rounded_panel.h"

class ApiClient;
class BusySpinner;
class QLabel;
class QProgressBar;
class QPushButton;
class RecordActions;
class ThemedIcon;

class AccountDeletionTile : public RoundedPanel {
  Q_OBJECT
 public:
  explicit AccountDeletionTile(QWidget *parent = nullptr);

  const std::optional<AccountDeletionRequestEntry> &request() const { return request_; }
  bool loading() const { return loading_; }
  // A change of the request runs, from its question on.
  bool busy() const;
  bool pending() const { return request_ && request_->isPending(); }
  QString title() const;
  QString subtitle() const;
  QPushButton *actionButton() const { return action_; }

  // "admin review" when there is no date, the text itself when it is no timestamp, else the
  // local day in English's abbreviated year-month-day form ("Mar 5, 2025").
  static QString scheduledDate(const std::optional<QString> &scheduledAt);

 private:
  // Without `tellFailure` a failed load is only logged (after a failed change, whose failure is
  // what the user reads).
  QCoro::Task<> load(bool tellFailure = true);
  QCoro::Task<> requestDeletion();
  QCoro::Task<> cancelRequest();
  void show();

  QPointer<ApiClient> api_;
  std::optional<AccountDeletionRequestEntry> request_;
  bool loading_ = true;
  RecordActions *changes_ = nullptr;

  ThemedIcon *icon_;
  QLabel *title_;
  QLabel *subtitle_;
  QProgressBar *progress_;
  QPushButton *action_;
  BusySpinner *spinner_;
};
