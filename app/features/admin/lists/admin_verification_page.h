// The console's verification page: the review queue of the documents companies upload to prove
// who they are, by review status. A document opens in the file viewer; a pending one is approved
// there or from its card's menu, or rejected with a reason for the company.
#pragma once

#include "core/net/json.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <optional>

class QComboBox;
class QLabel;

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

class AdminVerificationPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminVerificationPage(QWidget *parent = nullptr);

  // Opens the document in the file viewer; a pending one offers its decisions there, which are
  // the card's (`key`) and go through the page's step.
  void preview(const VerificationDocumentRecord &document, const QString &key);

  QList<VerificationDocumentRecord> documents() const;
  QComboBox *statusFilter() const { return filter_; }

 private:
  // The page's query, fetch and cards.
  static AdminListPage::Tab tab(AdminVerificationPage *page);
  // A decision from the card's menu: "approve" at once, "reject" after asking for the reason
  // for the company (a blank one sends nothing).
  QCoro::Task<std::optional<AdminChange>> ask(VerificationDocumentRecord document, QString entry);

  QComboBox *filter_;
};
