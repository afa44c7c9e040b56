// The last row of the privacy pane: whether a request to delete the account is pending, with a
// way to send one and to withdraw a pending one. It loads the request through the kit's loader
// once it is made, so it shows the request of the session signed in (a switch of account drops it
// and loads again) and a failed load with Retry; its changes go through the kit's step, and only
// with the token of the session whose request is shown.
#pragma once

#include "core/records/support_records.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

#include "shared/rounded_panel.h"

class ApiClient;
class BusySpinner;
class LoadStatePages;
class QLabel;
class QProgressBar;
class QPushButton;
class RecordActions;
class ScreenLoader;
class ThemedIcon;

class AccountDeletionTile : public RoundedPanel {
  Q_OBJECT
 public:
  explicit AccountDeletionTile(QWidget *parent = nullptr);

  const std::optional<AccountDeletionRequestEntry> &request() const { return request_; }
  bool loading() const;
  // A change of the request runs, from its question on.
  bool busy() const;
  bool pending() const { return request_ && request_->isPending(); }
  QString title() const;
  QString subtitle() const;
  QPushButton *actionButton() const { return action_; }

  // "admin review" when there is no date, the text itself when it is no timestamp, else the
  // local day in the language's abbreviated year-month-day form ("Mar 5, 2025", "5. März 2025").
  static QString scheduledDate(const std::optional<QString> &scheduledAt, const QString &languageCode);

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QCoro::Task<> load();
  QCoro::Task<> requestDeletion();
  QCoro::Task<> cancelRequest();
  void show();

  QPointer<ApiClient> api_;
  std::optional<AccountDeletionRequestEntry> request_;
  LoadStatePages *pages_ = nullptr;
  ScreenLoader *loader_ = nullptr;
  RecordActions *changes_ = nullptr;

  ThemedIcon *icon_;
  QLabel *title_;
  QLabel *subtitle_;
  QProgressBar *progress_;
  QPushButton *action_;
  BusySpinner *spinner_;
};
