// The profile section: the signed-in user's company with its cover and profile pictures and its
// business, address and contact fields, which the user edits and saves as far as the company's
// permissions allow. Everything shown is read from the state; the form is filled once per
// company, so typed changes survive every refresh until they are saved.
#pragma once

#include "features/profile/profile_form.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class ButtonSpinner;
class ProfileHero;
class RecordActions;
class VerificationSection;
struct CompanyDocument;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
struct StateChanges;

class ProfileScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Picture { Profile, Cover };

  explicit ProfileScreen(std::function<void()> onBack = {}, bool embedded = false, QWidget *parent = nullptr);
  std::function<void()> onBack;
  bool embedded;

  bool saving() const { return saving_; }
  bool uploading() const { return uploading_; }
  ProfileForm *form() const { return form_; }
  ProfileHero *hero() const { return hero_; }
  QPushButton *saveButton() const { return save_; }
  // The panel shown instead of the profile while there is no company.
  QWidget *emptyPanel() const { return empty_; }
  // The verification documents, below the fields.
  VerificationSection *verification() const { return verification_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QWidget *makeHeader();
  QWidget *makeEmptyPanel();
  void retranslate();
  void sync();
  void setSaving(bool saving);
  void setUploading(bool uploading);
  QCoro::Task<> save();
  QCoro::Task<> uploadPicture(Picture picture);
  // A new document, or a replacement of `replaced`.
  void uploadDocument(const CompanyDocument *replaced);

  QPointer<AppState> state_;
  std::optional<qint64> loadedCompanyId_;
  bool hasCompany_ = false;
  bool saving_ = false;
  bool uploading_ = false;
  RecordActions *documentUploads_ = nullptr;

  QToolButton *back_;
  QLabel *title_;
  QPushButton *save_;
  ButtonSpinner *saveSpinner_;
  QScrollArea *scroll_;
  QWidget *empty_;
  QLabel *emptyTitle_ = nullptr;
  QLabel *emptyText_ = nullptr;
  QWidget *profile_;
  ProfileHero *hero_;
  ProfileForm *form_;
  VerificationSection *verification_;
};
