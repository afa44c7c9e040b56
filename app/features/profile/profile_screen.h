// The profile section: the signed-in user's company with its cover and profile pictures and its
// business, address and contact fields, which the user edits and saves as far as the company's
// permissions allow. Everything shown is read from the state; the form is filled whole once per
// company, then each field the user has not typed in follows what the server holds (a save that
// landed, from this screen or one left before it), so typed changes survive every refresh and no
// field offers a value from before a change that landed.
#pragma once

#include "core/records/account_records.h"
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
class RecordActions;
struct StateChanges;

class ProfileScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Picture { Profile, Cover };

  explicit ProfileScreen(std::function<void()> onBack = {}, bool embedded = false, QWidget *parent = nullptr);
  std::function<void()> onBack;
  bool embedded;

  // The company's save runs (through the kit's step, wherever the company is shown).
  bool saving() const;
  // An upload of a picture or a document runs: one at a time, pictures included.
  bool uploading() const;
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
  QString companyKey() const;
  void showBusy();
  QCoro::Task<> save();
  QCoro::Task<> saveNow();
  QCoro::Task<> uploadPicture(Picture picture);
  QCoro::Task<> uploadPictureNow(Picture picture);
  // A new document, or a replacement of `replaced`.
  void uploadDocument(const CompanyDocument *replaced);

  QPointer<AppState> state_;
  std::optional<qint64> loadedCompanyId_;
  // The company the fields were last filled from.
  std::optional<Company> filledFrom_;
  bool hasCompany_ = false;
  RecordActions *changes_;
  RecordActions *uploads_;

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
