// The profile's verification documents, below the company's fields: the upload button for those
// who may manage documents, then one row per document in the order the server sent them, each
// opening its preview, a rejected one offering a resubmission to the same users.
#pragma once

#include "core/records/account_records.h"

#include <QWidget>

class ButtonSpinner;
class FlowLayout;
class QLabel;
class QPushButton;

class VerificationSection : public QWidget {
  Q_OBJECT
 public:
  explicit VerificationSection(QWidget *parent = nullptr);

  // Shows the company's documents; `canManage` offers the upload and the resubmissions.
  void setCompany(const Company &company, bool canManage);
  // The profile's uploading flag, shared with the picture uploads.
  void setUploading(bool uploading);

  QPushButton *uploadButton() const { return upload_; }
  // The document rows in the order shown (the "no documents" row is not one).
  QList<QWidget *> rows() const;

 Q_SIGNALS:
  void uploadRequested();
  void openRequested(const CompanyDocument &document);
  void resubmitRequested(const CompanyDocument &document);

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void rebuild();

  Company company_;
  bool canManage_ = false;
  QLabel *title_;
  QPushButton *upload_;
  ButtonSpinner *spinner_;
  FlowLayout *flow_;
};
