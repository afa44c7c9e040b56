/*
 * Builds the settings page for a company's verification documents out of the signed-in user's
 * profile. sync() takes the company from the session and compares it with the one shown; only a
 * difference, or the very first call, leads to rebuild(), which throws the panels away and makes
 * them anew. A panel knows nothing of uploads: it gets two callbacks, and its Resubmit ends in the
 * same upload() as the header's button. The RecordActions object holds the running state, and its
 * busyChanged signal turns the buttons off and on through showBusy().
 */
#include "features/settings/verification_documents_settings.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/settings_detail.h"
#include "l10n/app_localizations.h"
#include "shared/brand_views.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/company_documents.h"
#include "shared/content_scroll_area.h"
#include "shared/fixed_date_format.h"
#include "shared/flow_layout.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/page_header.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The upload button's icon and its spinner share this size, so one can take the other's place.
constexpr int kSpinner = 18;
// Enters the row, the chips' indent and the width sum in placeResubmit(), which have to agree.
constexpr int kIcon = 26;
// The preview button's side; the row measures the room it leaves to the texts with it.
constexpr int kPreviewButton = 40;

// Asks the theme at each call instead of keeping a colour, so it is handed on as a function and a
// later call follows a theme change.
QColor errorColour() { return VemtorTheme::current().scheme.error; }
QColor approvedColour() { return approvedDocumentColour(); }

// The icon of a document: an expired one shows so whatever its review says.
QString documentIcon(const CompanyDocument &document) {
  // Expiry has to be tested before the status, or an approved document past its date would still
  // show the approved icon.
  if (isDocumentExpired(document)) return QStringLiteral("event_busy");
  if (document.status == QLatin1String("approved")) return QStringLiteral("verified_outlined");
  if (document.status == QLatin1String("rejected")) return QStringLiteral("error_outline");
  return QStringLiteral("schedule");
}

// Tests in the same order as documentIcon(), so that icon and colour tell the same story. An
// approved document that has expired gets "event_busy" in the error colour.
IconColour documentIconColour(const CompanyDocument &document) {
  if (isDocumentExpired(document)) return errorColour;
  if (document.status == QLatin1String("approved")) return approvedColour;
  if (document.status == QLatin1String("rejected")) return errorColour;
  return icon_colour::primary;
}

// Goes by the status alone, unlike documentIconColour(): the review chip of an approved but
// expired document stays in the approved colour while the expiry chip beside it turns to the error
// colour. A status that is neither approved nor rejected takes the primary colour.
IconColour reviewColour(const QString &status) {
  if (status == QLatin1String("approved")) return approvedColour;
  if (status == QLatin1String("rejected")) return errorColour;
  return icon_colour::primary;
}

// A missing and an empty expiry both read as not required; the date is only dereferenced after
// that test.
QString expiryLabel(const CompanyDocument &document) {
  if (!document.expiresAt || document.expiresAt->isEmpty()) return QStringLiteral("Expiry: not required");
  return (isDocumentExpired(document) ? QStringLiteral("Expired: ") : QStringLiteral("Expires: ")) +
         fixedDateOrText(*document.expiresAt, FixedDatePattern::day);
}

// An approved document qualifies only once it has expired, and one still waiting for its review
// does not qualify before that either.
bool mayResubmit(const CompanyDocument &document) {
  return document.status == QLatin1String("rejected") || isDocumentExpired(document);
}

// Wraps by default. A caller that needs a single line passes the label on to oneLineName(), which
// turns the wrapping off again.
QLabel *line(const QString &text, TextTone tone = TextTone::muted) {
  auto *label = plainLabel(text);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(label, &AppTypography::bodySmall, tone);
  return label;
}

// A name or a type from the server on one line, elided where the pane is narrow: wrapped, a
// long word of it (a file name, a code) would make the row wider than the pane, and the preview
// button beside it would leave the window.
void oneLineName(QLabel *label) {
  // In Qt's layouts an explicit minimum width takes precedence over the minimum size hint, so the
  // row may shrink the label to this width however long its text is.
  constexpr int kLeastWidth = 120;
  label->setWordWrap(false);
  label->setMinimumWidth(kLeastWidth);
}

// One document: its row (icon, title, the lines that have a value, preview and resubmit) over
// the review and expiry chips. The chips wrap onto further lines, and where the row leaves its
// texts too little room (a narrow pane, large text) Resubmit moves down after the chips.
class DocumentPanel : public SoftPanel {
 public:
  DocumentPanel(const CompanyDocument &document, const QString &resubmitText, std::function<void()> preview,
                std::function<void()> resubmit);

 protected:
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  // The least width the title and the lines keep beside the buttons.
  static constexpr int kMinTextWidth = 220;
  // Runs on each resize and each layout request, so it has to cost little and do nothing when the
  // place is already right.
  void placeResubmit();

  QHBoxLayout *row_;
  FlowLayout *chips_;
  // Stays null for a document that may not be resubmitted; placeResubmit() then has nothing to
  // move.
  QPushButton *resubmit_ = nullptr;
  // Tells which layout holds the button now: false for row_, where the constructor puts it, true
  // for chips_.
  bool resubmitBelow_ = false;
};

// The two layouts start without a parent. The widgets put into them get the panel as parent when
// column() takes the layouts in, so both addLayout() calls are needed for ownership as well as for
// placing. The resubmit callback is connected only if the document may be resubmitted and is
// dropped otherwise.
DocumentPanel::DocumentPanel(const CompanyDocument &document, const QString &resubmitText,
                             std::function<void()> preview, std::function<void()> resubmit)
    : row_(new QHBoxLayout), chips_(new FlowLayout(8, 8)) {
  setObjectName(QStringLiteral("document%1").arg(document.id));
  row_->setSpacing(14);
  row_->addWidget(new ThemedIcon(documentIcon(document), kIcon, documentIconColour(document)), 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *title = plainLabel(document.documentType + QStringLiteral(" · v") + QString::number(document.version));
  title->setObjectName(QStringLiteral("documentTitle"));
  oneLineName(title);
  applyTextStyle(title, &AppTypography::bodyLarge);
  applyTextWeight(title, 900);
  texts->addWidget(title);
  // An absent value and an empty one count the same, so neither leaves a label with nothing after
  // its prefix.
  const auto has = [](const std::optional<QString> &text) { return text && !text->isEmpty(); };
  if (has(document.originalName)) texts->addWidget(line(*document.originalName));
  if (has(document.createdAt))
    texts->addWidget(
        line(QStringLiteral("Uploaded ") + fixedDateOrText(*document.createdAt, FixedDatePattern::dayAndTime)));
  if (has(document.reviewedAt))
    texts->addWidget(
        line(QStringLiteral("Reviewed ") + fixedDateOrText(*document.reviewedAt, FixedDatePattern::dayAndTime)));
  if (has(document.rejectionReason)) {
    // The reviewer's reason, of any length: its beginning, and the whole of it on demand.
    auto *reason = new LongText(QStringLiteral("Reason: ") + *document.rejectionReason);
    reason->setBound(long_text::kRowChars, long_text::kRowLines);
    reason->setTitle(document.documentType);
    reason->label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyTextStyle(reason->label(), &AppTypography::bodySmall, TextTone::muted);
    texts->addWidget(reason);
  }
  row_->addLayout(texts, 1);

  auto *eye = new QToolButton;
  eye->setObjectName(QStringLiteral("documentPreview"));
  eye->setAutoRaise(true);
  eye->setIconSize(QSize(22, 22));
  eye->setFixedSize(kPreviewButton, kPreviewButton);
  setThemedIcon(eye, QStringLiteral("visibility_outlined"), icon_colour::ink, 22);
  eye->setToolTip(QStringLiteral("Preview"));
  eye->setAccessibleName(QStringLiteral("Preview"));
  // The panel is the context object, so the connection ends with it when rebuild() deletes the
  // panel.
  QObject::connect(eye, &QToolButton::clicked, this, std::move(preview));
  row_->addWidget(eye, 0, Qt::AlignTop);
  if (mayResubmit(document)) {
    resubmit_ = new QPushButton(resubmitText);
    // showBusy() of the page finds the button by this name; a change here has to be made there
    // too.
    resubmit_->setObjectName(QStringLiteral("documentResubmit"));
    resubmit_->setAccessibleName(resubmitText);
    setButtonVariant(resubmit_, ButtonVariant::Filled);
    setThemedIcon(resubmit_, QStringLiteral("refresh"), icon_colour::onPrimary, 18);
    QObject::connect(resubmit_, &QPushButton::clicked, this, std::move(resubmit));
    row_->addWidget(resubmit_, 0, Qt::AlignTop);
  }
  column()->addLayout(row_);

  // The left margin is the icon plus the row's spacing, 26 + 14 = 40, which lines the chips up
  // with the texts above them.
  chips_->setContentsMargins(kIcon + 14, 0, 0, 0);
  chips_->addWidget(new SettingsChip(QStringLiteral("documentReviewChip"), QStringLiteral("fact_check"),
                                     reviewColour(document.status),
                                     QStringLiteral("Review: ") + documentStatusText(document.status)));
  const bool expired = isDocumentExpired(document);
  chips_->addWidget(new SettingsChip(
      QStringLiteral("documentExpiryChip"), expired ? QStringLiteral("event_busy") : QStringLiteral("event_available"),
      expired ? IconColour(errorColour) : IconColour(approvedColour), expiryLabel(document)));
  column()->addLayout(chips_);
}

// Moving the button changes a layout and so asks for another layout pass, which comes back here.
// That ends because placeResubmit() returns once the place matches.
bool DocumentPanel::event(QEvent *event) {
  // A new text size changes how wide Resubmit is.
  if (event->type() == QEvent::LayoutRequest) placeResubmit();
  return SoftPanel::event(event);
}

void DocumentPanel::resizeEvent(QResizeEvent *event) {
  SoftPanel::resizeEvent(event);
  placeResubmit();
}

// Works out what the texts would get with the button in the row, wherever it is at the moment, so
// moving it cannot change the answer and make it jump back and forth. With a button 120 wide, the
// buttons take 40 + 14 + 120 = 174 and the icon with its two gaps 26 + 28 = 54. An inner width of
// 448 leaves 220 and keeps the button in the row; 447 leaves 219 and sends it down.
void DocumentPanel::placeResubmit() {
  if (!resubmit_) return;
  const QMargins margins = column()->contentsMargins();
  const int buttons = kPreviewButton + row_->spacing() + resubmit_->sizeHint().width();
  const int texts = width() - margins.left() - margins.right() - kIcon - 2 * row_->spacing() - buttons;
  const bool below = texts < kMinTextWidth;
  if (below == resubmitBelow_) return;
  resubmitBelow_ = below;
  if (below) {
    // removeWidget() only takes the button out of the layout. It stays a child of the panel, so
    // its connection, busy state and name live on.
    row_->removeWidget(resubmit_);
    chips_->addWidget(resubmit_);
  } else {
    chips_->removeWidget(resubmit_);
    // Appended at the end, it lands to the right of the preview button again, as in the
    // constructor.
    row_->addWidget(resubmit_, 0, Qt::AlignTop);
  }
}

// The company above its documents: avatar, name, and level and status.
QWidget *companyPanel(const Company &company) {
  auto *panel = new SoftPanel;
  panel->setObjectName(QStringLiteral("documentsCompany"));
  auto *row = new QHBoxLayout;
  row->setSpacing(14);
  row->addWidget(new CompanyAvatar(company, 24), 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *name = plainLabel(company.companyName);
  oneLineName(name);
  applyTextStyle(name, &AppTypography::bodyLarge);
  applyTextWeight(name, 900);
  texts->addWidget(name);
  QLabel *state = line(long_text::lineOf(company.verificationLevel).toUpper() + QStringLiteral(" · ") +
                       documentStatusText(company.verificationStatus));
  // Undoes the wrapping that line() set, so level and status stay on one line like the name.
  oneLineName(state);
  texts->addWidget(state);
  row->addLayout(texts, 1);
  panel->column()->addLayout(row);
  return panel;
}

// Made without a text: retranslate() fills it in, at first and after a change of language.
QLabel *centred(const QString &name) {
  auto *label = plainLabel();
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  applyTextStyle(label, &AppTypography::bodyLarge, TextTone::muted);
  return label;
}

// New documents and resubmissions share this one key, which makes them exclude each other.
const QString kUploadKey = QStringLiteral("upload");

}  // namespace

// The order matters at the end: retranslate() and sync() use the header, the button, the layouts
// and uploads_, so these have to exist before the two calls.
VerificationDocumentsSettings::VerificationDocumentsSettings(std::function<void()> onBack, bool /*compact*/,
                                                             QWidget *parent)
    : QWidget(parent),
      state_(AppState::of(parent ? static_cast<QObject *>(parent) : this)),
      header_(new PageHeader(std::move(onBack), PageHeader::Refresh::None)),
      upload_(new QPushButton),
      body_(new QStackedLayout),
      noCompany_(centred(QStringLiteral("documentsNoCompany"))),
      noDocuments_(centred(QStringLiteral("documentsNone"))),
      scroll_(contentScrollArea()) {
  setObjectName(QStringLiteral("verificationDocumentsSettings"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  upload_->setObjectName(QStringLiteral("uploadDocument"));
  setButtonVariant(upload_, ButtonVariant::Filled);
  setThemedIcon(upload_, QStringLiteral("upload_file"), icon_colour::onPrimary, kSpinner);
  uploadSpinner_ = new ButtonSpinner(upload_, kSpinner);
  // One upload at a time, a new document or a resubmission: the kit's step for changes. A failed
  // one is told, and the documents load again: a server that failed late may have stored it.
  // The documents come with the signed-in user's company.
  QPointer<VerificationDocumentsSettings> self(this);
  // The refresh holds the state and not the page, while the message goes through a guarded
  // pointer, because an answer can arrive after the page has been deleted.
  uploads_ = new RecordActions(record_kind::kCompanyDocument,
                               {[state = state_] { return refreshAllOf(state); },
                                [self](const QString &text) {
                                  if (self) MessageBar::show(self, text);
                                }},
                               this);
  connect(uploads_, &RecordActions::busyChanged, this, &VerificationDocumentsSettings::showBusy);
  connect(upload_, &QPushButton::clicked, this, [this] { upload(nullptr); });
  header_->addAction(upload_);
  column->addWidget(header_);
  column->addLayout(body_, 1);
  body_->addWidget(noCompany_);
  body_->addWidget(noDocuments_);
  scroll_->setObjectName(QStringLiteral("documentsList"));
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  auto *content = new QWidget;
  content->setAutoFillBackground(false);
  list_ = new QVBoxLayout(content);
  list_->setContentsMargins(18, 18, 18, 18);
  list_->setSpacing(10);
  scroll_->setWidget(content);
  body_->addWidget(scroll_);
  // Without a state there is nothing to listen to, and sync() settles on the "no company" text.
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Session)) sync();
    });
  retranslate();
  sync();
}

QString VerificationDocumentsSettings::bodyKind() const {
  QWidget *shown = body_->currentWidget();
  return shown == noCompany_     ? QStringLiteral("no company")
         : shown == noDocuments_ ? QStringLiteral("no documents")
                                 : QStringLiteral("documents");
}

// A company with id 0 counts as none, the same as no user or no state.
void VerificationDocumentsSettings::sync() {
  const std::optional<UserProfile> user = state_ ? state_->session().user() : std::nullopt;
  const std::optional<Company> company =
      user && user->company.id != 0 ? std::optional<Company>(user->company) : std::nullopt;
  // built_ lets the first call through: without a company the value equals the still empty shown_,
  // and the page would otherwise skip its first build.
  if (built_ && company == shown_) return;
  built_ = true;
  shown_ = company;
  rebuild();
}

void VerificationDocumentsSettings::rebuild() {
  // takeAt() hands over the layout item but not its widget, so both are deleted. For the closing
  // stretch widget() is null, and deleting null does nothing.
  while (QLayoutItem *item = list_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Cleared before the early returns below, since showBusy() walks this list and its panels have
  // just been deleted.
  panels_.clear();
  if (!shown_) {
    body_->setCurrentWidget(noCompany_);
    return;
  }
  const Company &company = *shown_;
  if (company.documents.isEmpty()) {
    body_->setCurrentWidget(noDocuments_);
    return;
  }
  // Newest first by the text of the upload time; a document without one goes last.
  QList<CompanyDocument> documents = company.documents;
  // A missing time becomes an empty text, which is smaller than any other and so ends up last. The
  // stable sort leaves documents with equal times in the order they came in. Text order is time
  // order only as long as the times share one format.
  std::stable_sort(documents.begin(), documents.end(), [](const CompanyDocument &a, const CompanyDocument &b) {
    return a.createdAt.value_or(QString()) > b.createdAt.value_or(QString());
  });
  list_->addWidget(companyPanel(company));
  const QString resubmit = AppLocalizations::of(this).resubmit();
  for (const CompanyDocument &document : documents) {
    // Each callback keeps its own copy of the document, because the sorted list is gone when
    // rebuild() returns. The pointer given to upload() points into that copy.
    QWidget *panel = new DocumentPanel(
        document, resubmit,
        [this, document] { runDetached(showCompanyDocument(this, document), QStringLiteral("preview a document")); },
        [this, document] { upload(&document); });
    panels_.append(panel);
    list_->addWidget(panel);
  }
  // Takes up the spare height, so that a few panels stay at the top instead of spreading out.
  list_->addStretch(1);
  // The new Resubmit buttons start out enabled. If the rebuild falls into a running upload, as a
  // change of language can, they have to be turned off here because no busyChanged follows.
  showBusy();
  body_->setCurrentWidget(scroll_);
}

void VerificationDocumentsSettings::upload(const CompanyDocument *replaced) {
  // Copied at once, since the pointer is good only during this call while the upload goes on after
  // it. No value means a new document.
  std::optional<CompanyDocument> target = replaced ? std::optional<CompanyDocument>(*replaced) : std::nullopt;
  QPointer<VerificationDocumentsSettings> self(this);
  // The spinner turns once the file is picked; the buttons are off from the first sheet on.
  std::function<void(bool)> spin = [self](bool on) {
    if (self) self->showSpinner(on);
  };
  std::function<QCoro::Task<>()> change = [this, target, spin] {
    return uploadCompanyDocument(this, target, DocumentTypeSheet::WithExpiryNote, spin);
  };
  uploads_->start(kUploadKey, std::move(change), QStringLiteral("upload a verification document"));
}

bool VerificationDocumentsSettings::busy() const { return !uploads_->isIdle(); }

void VerificationDocumentsSettings::showBusy() {
  // The free function of the same name is called with "::" below, as this member hides it.
  const bool on = busy();
  // A busy button keeps the keyboard it holds (the type sheet gives it back there) rather than
  // hand it to the settings' search.
  ::showBusy(upload_, on);
  // Panels without a Resubmit give null and are passed over. The search covers all descendants, so
  // it finds the button in the row as well as after the chips.
  for (QWidget *panel : std::as_const(panels_))
    if (auto *resubmit = panel->findChild<QAbstractButton *>(QStringLiteral("documentResubmit")))
      ::showBusy(resubmit, on);
}

void VerificationDocumentsSettings::showSpinner(bool on) {
  uploadSpinner_->setSpinning(on);
  // Puts the upload icon back at the constructor's size once the spinner has stopped.
  if (!on) setThemedIcon(upload_, QStringLiteral("upload_file"), icon_colour::onPrimary, kSpinner);
}

void VerificationDocumentsSettings::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  header_->setTitle(QStringLiteral("Verification documents"));
  header_->retranslate();
  upload_->setText(l10n.uploadDocument());
  upload_->setAccessibleName(l10n.uploadDocument());
  noCompany_->setText(QStringLiteral("No company profile available."));
  noDocuments_->setText(l10n.noDocumentsUploaded());
}

void VerificationDocumentsSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    // Called directly, because the company is unchanged and sync() would return without building
    // anything.
    rebuild();  // the Resubmit buttons carry a localised text
  }
  QWidget::changeEvent(event);
}
