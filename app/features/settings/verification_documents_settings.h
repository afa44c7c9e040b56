// The settings sub-page of the company's verification documents: every document newest first
// with its review and expiry, a preview of each, resubmission of a rejected or expired one and
// the upload of a new one, offered to every user (the server decides what it accepts).
#pragma once

#include "core/records/account_records.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class ButtonSpinner;
class PageHeader;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class RecordActions;
struct StateChanges;

class VerificationDocumentsSettings : public QWidget {
  Q_OBJECT
 public:
  // `compact` is what the hub passes (always false: the desktop has no narrow layout).
  VerificationDocumentsSettings(std::function<void()> onBack, bool compact, QWidget *parent = nullptr);

  PageHeader *header() const { return header_; }
  QPushButton *uploadButton() const { return upload_; }
  // An upload runs: from its first sheet until the answer is in.
  bool busy() const;
  // What the body shows: "no company", "no documents" or "documents".
  QString bodyKind() const;
  // The document panels in the order shown.
  QList<QWidget *> documentPanels() const { return panels_; }

  // The panel's parts that tests and screen readers find by name: "documentTitle",
  // "documentPreview", "documentResubmit", "documentReviewChip", "documentExpiryChip".

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void sync();
  void rebuild();
  void showBusy();
  void showSpinner(bool on);
  void upload(const CompanyDocument *replaced);

  QPointer<AppState> state_;
  // What the body shows now, so that an announcement that changed nothing here builds nothing.
  std::optional<Company> shown_;
  bool built_ = false;
  RecordActions *uploads_;
  PageHeader *header_;
  QPushButton *upload_;
  ButtonSpinner *uploadSpinner_;
  QStackedLayout *body_;
  QLabel *noCompany_;
  QLabel *noDocuments_;
  QScrollArea *scroll_;
  QVBoxLayout *list_;
  QList<QWidget *> panels_;
};
