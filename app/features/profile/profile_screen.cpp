#include "features/profile/profile_screen.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/profile/image_crop_dialog.h"
#include "features/profile/profile_hero.h"
#include "features/profile/verification_section.h"
#include "l10n/app_localizations.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/change_forms.h"
#include "shared/company_documents.h"
#include "shared/content_scroll_area.h"
#include "shared/divider.h"
#include "shared/message_bar.h"
#include "shared/pick_upload_file.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/round_icon_button.h"
#include "shared/rounded_panel.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kManageProfile = QStringLiteral("company.profile.manage");
const QString kManageBranding = QStringLiteral("company.branding.manage");
const QString kManageDocuments = QStringLiteral("company.documents.manage");
constexpr int kSaveSpinner = 18;
// The step's key of an upload: one at a time, pictures and documents alike.
const QString kUploadKey = QStringLiteral("upload");

// Beyond this the fields would stand in a thin column far from the hero's middle.
constexpr int kMaxBodyWidth = 1100;

// What differs between the two pictures.
struct PictureSpec {
  ImageCropDialog::Text title;
  double aspect;
  QSize output;
  QString field;
  QString uploaded;
};

PictureSpec pictureSpec(ProfileScreen::Picture picture) {
  if (picture == ProfileScreen::Picture::Profile)
    return {[](const AppLocalizations &l10n) { return l10n.editProfilePicture(); }, 1.0, QSize(640, 640),
            QStringLiteral("profile_picture"), QStringLiteral("Profile photo uploaded.")};
  return {[](const AppLocalizations &l10n) { return l10n.editCover(); }, 16.0 / 7.0, QSize(1600, 700),
          QStringLiteral("cover_picture"), QStringLiteral("Cover photo uploaded.")};
}

bool hasCompany(const std::optional<UserProfile> &user) { return user && user->company.id != 0; }

}  // namespace

ProfileScreen::ProfileScreen(std::function<void()> onBack, bool embedded, QWidget *parent)
    : QWidget(parent),
      onBack(std::move(onBack)),
      embedded(embedded),
      state_(AppState::of(parent ? static_cast<QObject *>(parent) : this)),
      back_(roundIconButton(QStringLiteral("arrow_back"))),
      title_(plainLabel()),
      save_(new QPushButton),
      scroll_(contentScrollArea()),
      hero_(new ProfileHero(this)),
      form_(new ProfileForm(this)),
      verification_(new VerificationSection(this)) {
  setObjectName(QStringLiteral("profileScreen"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeHeader());
  column->addWidget(divider(Qt::Horizontal));

  scroll_->setObjectName(QStringLiteral("profileBody"));
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  auto *content = new QWidget;
  content->setAutoFillBackground(false);
  auto *centre = new QHBoxLayout(content);
  centre->setContentsMargins(16, 12, 16, 24);
  auto *body = new QVBoxLayout;
  body->setSpacing(0);
  empty_ = makeEmptyPanel();
  body->addWidget(empty_);
  profile_ = new QWidget;
  auto *profileColumn = new QVBoxLayout(profile_);
  profileColumn->setContentsMargins(0, 0, 0, 0);
  profileColumn->setSpacing(0);
  profileColumn->addWidget(hero_);
  profileColumn->addSpacing(18);
  profileColumn->addWidget(form_);
  setChangeForm(form_, ChangeForm::CompanyProfile, save_);
  profileColumn->addSpacing(18);
  profileColumn->addWidget(verification_);
  body->addWidget(profile_);
  body->addStretch(1);
  auto *bounded = new QWidget;
  bounded->setMaximumWidth(kMaxBodyWidth);
  bounded->setLayout(body);
  centre->addWidget(bounded);
  // In the screen before it takes the content: setWidget shows the content, which resolves the
  // style sheet for all of it, and a move after that would resolve it again.
  column->addWidget(scroll_, 1);
  scroll_->setWidget(content);

  // The save and the uploads go through the kit's step. A failed save is told and the company
  // loaded again: the server may have saved after all.
  QPointer<ProfileScreen> self(this);
  changes_ = new RecordActions(record_kind::kCompany,
                               {[state = state_] { return refreshAllOf(state); },
                                [self](const QString &text) {
                                  if (self) MessageBar::show(self, text);
                                }},
                               this);
  // A failed document upload is told, and the documents load again: a server that failed late
  // may have stored it. The documents come with the signed-in user's company.
  uploads_ = new RecordActions(record_kind::kCompanyDocument,
                               {[state = state_] { return refreshAllOf(state); },
                                [self](const QString &text) {
                                  if (self) MessageBar::show(self, text);
                                }},
                               this);
  for (RecordActions *step : {changes_, uploads_})
    connect(step, &RecordActions::busyChanged, this, &ProfileScreen::showBusy);
  // A save landed, sent from here or from a profile screen left before: the state holds its
  // answer already, and the fields show it before Save is free again.
  connect(changes_, &RecordActions::landed, this, [this](const QString &key) {
    if (key == companyKey()) sync();
  });
  connect(hero_, &ProfileHero::editCoverRequested, this,
          [this] { runDetached(uploadPicture(Picture::Cover), QStringLiteral("upload the cover picture")); });
  connect(hero_, &ProfileHero::editPictureRequested, this,
          [this] { runDetached(uploadPicture(Picture::Profile), QStringLiteral("upload the profile picture")); });
  connect(verification_, &VerificationSection::uploadRequested, this, [this] { uploadDocument(nullptr); });
  connect(verification_, &VerificationSection::resubmitRequested, this,
          [this](const CompanyDocument &document) { uploadDocument(&document); });
  connect(verification_, &VerificationSection::openRequested, this, [this](const CompanyDocument &document) {
    runDetached(showCompanyDocument(this, document), QStringLiteral("preview a document"));
  });
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Session)) sync();
    });
  retranslate();
  sync();
}

QWidget *ProfileScreen::makeHeader() {
  auto *header = new QWidget;
  header->setObjectName(QStringLiteral("profileHeader"));
  auto *row = new QHBoxLayout(header);
  row->setContentsMargins(8, 8, 16, 8);
  row->setSpacing(0);
  back_->setObjectName(QStringLiteral("profileBack"));
  back_->setVisible(bool(onBack));
  connect(back_, &QToolButton::clicked, this, [this] {
    if (onBack) onBack();
  });
  row->addWidget(back_);
  row->addSpacing(onBack ? 8 : 16);
  title_->setObjectName(QStringLiteral("profileTitle"));
  applyTextStyle(title_, &AppTypography::screenTitle);
  row->addWidget(title_, 1);
  save_->setObjectName(QStringLiteral("profileSave"));
  setButtonVariant(save_, ButtonVariant::Text);
  setThemedIcon(save_, QStringLiteral("check"), icon_colour::primary, kSaveSpinner);
  saveSpinner_ = new ButtonSpinner(save_, kSaveSpinner);
  connect(save_, &QPushButton::clicked, this, [this] { runDetached(save(), QStringLiteral("save the profile")); });
  row->addWidget(save_);
  return header;
}

QWidget *ProfileScreen::makeEmptyPanel() {
  auto *panel = new RoundedPanel([](const VemtorTheme &theme) { return withOpacity(theme.cardBackground, 0.55); });
  panel->setObjectName(QStringLiteral("emptyProfilePanel"));
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(22, 22, 22, 22);
  column->setSpacing(8);
  column->addWidget(new ThemedIcon(QStringLiteral("business"), 44, icon_colour::primary), 0, Qt::AlignHCenter);
  emptyTitle_ = plainLabel();
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyTitle_->setWordWrap(true);
  applyTextStyle(emptyTitle_, &AppTypography::bodyLarge);
  applyTextWeight(emptyTitle_, 900);
  column->addWidget(emptyTitle_);
  emptyText_ = plainLabel();
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  applyTextStyle(emptyText_, &AppTypography::bodyMedium, TextTone::muted);
  column->addWidget(emptyText_);
  return panel;
}

void ProfileScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.profile());
  save_->setText(l10n.save());
  save_->setAccessibleName(l10n.save());
  back_->setToolTip(l10n.back());
  back_->setAccessibleName(l10n.back());
  emptyTitle_->setText(QStringLiteral("No company profile available."));
  emptyText_->setText(QStringLiteral("Your company details will appear here after the account profile is loaded."));
}

void ProfileScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void ProfileScreen::sync() {
  const std::optional<UserProfile> user = state_ ? state_->session().user() : std::nullopt;
  hasCompany_ = hasCompany(user);
  const bool canManage = user && user->canCompany(kManageProfile);
  empty_->setVisible(!hasCompany_);
  profile_->setVisible(hasCompany_);
  save_->setVisible(canManage);
  showBusy();
  if (!hasCompany_) return;
  hero_->setCompany(user->company);
  hero_->setCanEditPictures(user->canCompany(kManageBranding));
  form_->setEditable(canManage);
  verification_->setCompany(user->company, user->canCompany(kManageDocuments));
  // Filled whole once per company; after that, whenever the company the server holds changes (the
  // answer to a save from this screen or from one left before, a refresh), every field the user
  // has not typed in since shows it, and typed text stays. So the form never offers a value from
  // before a change that landed, and a save never sends one back.
  if (loadedCompanyId_ != user->company.id) {
    loadedCompanyId_ = user->company.id;
    form_->fill(user->company);
    // A save sent from a profile screen left before still travels: its fields show what it
    // sends, never what it replaces, and take what landed once it comes back.
    if (const QVariant sending = changes_->sending(companyKey()); sending.isValid())
      form_->showSending(sending.toStringList());
  } else if (filledFrom_ != user->company) {
    form_->fillUntouched(user->company);
  }
  filledFrom_ = user->company;
}

QString ProfileScreen::companyKey() const {
  const std::optional<UserProfile> user = state_ ? state_->session().user() : std::nullopt;
  return user ? QString::number(user->company.id) : QString();
}

bool ProfileScreen::saving() const { return changes_->runs(companyKey()); }

bool ProfileScreen::uploading() const { return uploads_->runs(kUploadKey); }

void ProfileScreen::showBusy() {
  const bool busy = changes_->isBusy(companyKey());
  ::showBusy(save_, busy);
  if (!hasCompany_) save_->setEnabled(false);
  saveSpinner_->setSpinning(saving());
  if (!saving()) setThemedIcon(save_, QStringLiteral("check"), icon_colour::primary, kSaveSpinner);
  hero_->setUploading(uploading());
  verification_->setUploading(uploading());
}

void ProfileScreen::uploadDocument(const CompanyDocument *replaced) {
  std::optional<CompanyDocument> target = replaced ? std::optional<CompanyDocument>(*replaced) : std::nullopt;
  std::function<QCoro::Task<>()> change = [this, target] {
    return uploadCompanyDocument(this, target, DocumentTypeSheet::TypesOnly, [](bool) {});
  };
  uploads_->start(kUploadKey, std::move(change), QStringLiteral("upload a verification document"));
}

QCoro::Task<> ProfileScreen::save() {
  if (!state_ || !hasCompany_) co_return;
  QPointer<ProfileScreen> self(this);
  std::function<QCoro::Task<>()> change = [this] { return saveNow(); };
  QCoro::Task<bool> running = changes_->run(companyKey(), std::move(change));
  const bool ran = co_await std::move(running);
  // Landed or failed, what went out no longer stands for the fields.
  if (self && ran) form_->forgetSent();
}

QCoro::Task<> ProfileScreen::saveNow() {
  // The fields as they read when the save begins.
  QJsonObject fields;
  try {
    fields = form_->fields();
  } catch (const AppError &error) {
    MessageBar::show(this, error.message());
    co_return;
  }
  QPointer<ProfileScreen> self(this);
  form_->markSent();
  changes_->setSending(companyKey(), form_->shown());
  QCoro::Task<> request = state_->account().updateCompany(fields);
  co_await std::move(request);
  if (self) MessageBar::show(this, QStringLiteral("Profile saved."));
}

QCoro::Task<> ProfileScreen::uploadPicture(Picture picture) {
  std::function<QCoro::Task<>()> change = [this, picture] { return uploadPictureNow(picture); };
  QCoro::Task<bool> running = uploads_->run(kUploadKey, std::move(change));
  co_await std::move(running);
}

QCoro::Task<> ProfileScreen::uploadPictureNow(Picture picture) {
  if (!state_) co_return;
  QPointer<ProfileScreen> self(this);
  const PictureSpec spec = pictureSpec(picture);
  const std::optional<NormalizedImageUpload> image =
      pickUploadFile(this, spec.title(AppLocalizations::of(this)), kImageFilesFilter);
  if (!self || !image) co_return;
  ImageCropDialog::Options options{spec.title, image->bytes, CropTarget{spec.aspect, spec.output}};
  QCoro::Task<std::optional<QByteArray>> cropping = ImageCropDialog::ask(this, std::move(options));
  const std::optional<QByteArray> cropped = co_await std::move(cropping);
  if (!self || !cropped || !state_) co_return;
  ApiUpload upload{spec.field, ImageUploadNormalizer::jpegFilename(image->filename), *cropped};
  try {
    QCoro::Task<> request = picture == Picture::Profile ? state_->account().uploadProfilePicture(std::move(upload))
                                                        : state_->account().uploadCoverPicture(std::move(upload));
    co_await std::move(request);
    if (self) MessageBar::show(this, spec.uploaded);
  } catch (const SessionEnded &) {
  } catch (const std::exception &error) {
    if (self) MessageBar::show(this, errorText(error));
  }
}
