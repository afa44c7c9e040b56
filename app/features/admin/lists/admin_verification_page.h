// The console's verification page: the review queue of the documents companies upload to prove
// who they are, by review status. A document opens in the file viewer; a pending one is approved
// there or from its card's menu, or rejected with a reason for the company. The page loads on
// its own; an answer that a newer load overtook is dropped.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/lists/admin_card_list.h"
#include "shared/latest_request.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QStackedWidget;
class QToolButton;

struct VerificationDocumentRecord {
  qint64 id = 0;
  QString companyName;
  QString documentType;
  qint64 version = 1;
  QString status;
  QString fileName;
  QString mimeType;
  QString uploaderName;
  std::optional<QString> rejectionReason;

  // Absent values read as the queue shows them: "Unknown company", "Document", version 1,
  // "pending", "application/octet-stream", "Unknown user".
  static VerificationDocumentRecord fromJson(const JsonObject &json);
  bool isPending() const { return status == QLatin1String("pending"); }
  // The file's download path, also open to the administrator.
  QString downloadPath() const;
};

AdminCard adminVerificationCard(const VerificationDocumentRecord &document);

class AdminVerificationPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  explicit AdminVerificationPage(QWidget *parent = nullptr);

  QCoro::Task<> load();
  // Sends the review ("reason" only when given), tells the outcome and reloads.
  QCoro::Task<> review(VerificationDocumentRecord document, QString status, std::optional<QString> reason);
  // Asks for the reason for the company; a blank one ends the rejection.
  QCoro::Task<> reject(VerificationDocumentRecord document);
  void preview(const VerificationDocumentRecord &document);

  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  const QList<VerificationDocumentRecord> &documents() const { return documents_; }
  QLabel *countLabel() const { return count_; }
  QComboBox *statusFilter() const { return filter_; }
  QToolButton *refreshButton() const { return refresh_; }
  QLabel *messageLabel() const { return message_; }
  AdminCardList *list() const { return list_; }

 private:
  void showState();
  void cardClicked(const QString &cardKey, const QString &entry);

  QLabel *count_;
  QComboBox *filter_;
  QToolButton *refresh_;
  QStackedWidget *body_;
  QWidget *spinner_;
  QLabel *message_;  // the failure's text or the empty queue's
  AdminCardList *list_;
  LatestRequest latest_;
  bool loading_ = true;
  std::optional<QString> error_;
  QList<VerificationDocumentRecord> documents_;
};
