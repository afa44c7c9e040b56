/*
 * Shows a company's verification documents as a wrapping set of fixed-width cards and turns
 * presses on them into signals; nothing is opened or uploaded here. setCompany() keeps a copy of
 * the record and the permission, and rebuild() then replaces all the cards in one go, as it also
 * does after a language change. The free functions at the top derive a card's icon, colour and
 * lines from the document's status and expiry. The busy state of the upload button is separate and
 * is not touched by a rebuild.
 */
#include "features/profile/verification_section.h"

#include "l10n/app_localizations.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/company_documents.h"
#include "shared/flow_layout.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/rounded_panel.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowWidth = 330;
constexpr int kGap = 12;
// The upload button's icon and its spinner are both given this size, so they match when one
// follows the other.
constexpr int kSpinner = 18;

// Handed on as a function and not called when a row is built, so the colour comes from the theme
// current at the time of the call.
QColor errorColour() { return VemtorTheme::current().scheme.error; }

// Only an approved document shows that it expired; the colour tells it for every status.
QString rowIcon(const CompanyDocument &document) {
  if (document.status == QLatin1String("approved"))
    return isDocumentExpired(document) ? QStringLiteral("event_busy") : QStringLiteral("verified_outlined");
  if (document.status == QLatin1String("rejected")) return QStringLiteral("error_outline");
  // A pending document and one with a status not known here both end up with the clock.
  return QStringLiteral("schedule");
}

IconColour rowIconColour(const CompanyDocument &document) {
  // Expiry is tested before approval, so an approved document that has expired takes the error
  // colour, while an expired one still waiting keeps its clock icon but in the error colour too.
  if (isDocumentExpired(document) || document.status == QLatin1String("rejected")) return errorColour;
  if (document.status == QLatin1String("approved")) return approvedDocumentColour;
  return icon_colour::muted;
}

// Joins the card's lines in a fixed order: status, expiry, file name, reason. A field that is null
// or empty adds no line, so a rejected document without an expiry, named "a.pdf" and with the
// reason "Blurred", gives the status text, "a.pdf" and "Reason: Blurred".
QString subtitle(const CompanyDocument &document) {
  QStringList lines{documentStatusText(document.status)};
  if (document.expiresAt && !document.expiresAt->isEmpty())
    lines.append(QStringLiteral("Expires: ") + *document.expiresAt +
                 (isDocumentExpired(document) ? QStringLiteral(" (expired)") : QString()));
  if (document.originalName && !document.originalName->isEmpty()) lines.append(*document.originalName);
  if (document.rejectionReason && !document.rejectionReason->isEmpty())
    lines.append(QStringLiteral("Reason: ") + *document.rejectionReason);
  return lines.join(QLatin1Char('\n'));
}

// A pressable row of the section, 330 wide: icon, title and lines, and what it offers: an icon at
// its end, or a button under the lines, where a long label never squeezes them.
class DocumentRow : public QAbstractButton {
 public:
  // Either widget may be null; one that is given becomes a child of the row through the layouts
  // and is deleted with it.
  DocumentRow(QWidget *trailing, QWidget *below, const QString &icon, IconColour colour, const QString &title,
              const QString &lines) {
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    row->setSpacing(14);
    row->addWidget(new ThemedIcon(icon, 24, std::move(colour)), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A title of any length shows a title's beginning: the row keeps a row's height.
    auto *heading = plainLabel(long_text::beginningOf(title, long_text::kTitleChars, long_text::kTitleLines).text);
    heading->setObjectName(QStringLiteral("documentTitle"));
    // Wrapping gives the layout a height that depends on its width. sizeHint() relies on this, as
    // a box layout answers -1 for a height when none of its items has one.
    heading->setWordWrap(true);
    applyTextStyle(heading, &AppTypography::bodyLarge);
    texts->addWidget(heading);
    if (!lines.isEmpty()) {
      // The lines hold the reviewer's reason, of any length.
      auto *body = new LongText(lines);
      body->setBound(long_text::kRowChars, long_text::kRowLines);
      body->setTitle(title);
      body->label()->setObjectName(QStringLiteral("documentLines"));
      applyTextStyle(body->label(), &AppTypography::bodySmall, TextTone::muted);
      texts->addWidget(body);
    }
    // A button placed here takes its own mouse presses, so pressing it does not also click the row
    // around it.
    if (below) {
      texts->addSpacing(4);
      texts->addWidget(below, 0, Qt::AlignLeft);
    }
    // The widgets put in the nested layout get the row as their parent only at this call.
    row->addLayout(texts, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    setAccessibleName(long_text::lineOf(title));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  // The height is worked out for exactly 330. Margins of 14 and 8, the 24 icon and a spacing of 14
  // leave 270 for the texts, and a trailing icon of 22 with its spacing brings that down to 234.
  QSize sizeHint() const override { return QSize(kRowWidth, layout()->heightForWidth(kRowWidth)); }
  QSize minimumSizeHint() const override { return sizeHint(); }
  // With wrapping labels in its layout the row would otherwise report a height for width; the hint
  // already holds the height for its one width, so outer layouts are told to use that.
  bool hasHeightForWidth() const override { return false; }

 protected:
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    // A press tints the card with ink at 0.10 and a mere hover at 0.05; with neither, an invalid
    // colour is passed for the tint.
    const bool lit = isDown() || underMouse();
    paintRoundedCard(painter, rect(), theme.cardBackground,
                     lit ? withOpacity(theme.ink, isDown() ? 0.10 : 0.05) : QColor());
  }
  // The painting reads underMouse(), so entering and leaving each ask for a repaint; otherwise the
  // tint would lag until something else repainted the row.
  void enterEvent(QEnterEvent *event) override {
    update();
    QAbstractButton::enterEvent(event);
  }
  void leaveEvent(QEvent *event) override {
    update();
    QAbstractButton::leaveEvent(event);
  }
};

QWidget *eyeIcon() {
  auto *eye = new ThemedIcon(QStringLiteral("visibility_outlined"), 22, icon_colour::muted);
  eye->setObjectName(QStringLiteral("documentEye"));
  return eye;
}

}  // namespace

// No rows are made here: the flow stays empty until setCompany() or a language change fills it.
VerificationSection::VerificationSection(QWidget *parent)
    : QWidget(parent), title_(plainLabel()), upload_(new QPushButton), flow_(new FlowLayout(kGap, kGap)) {
  setObjectName(QStringLiteral("verificationSection"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  applyTextStyle(title_, &AppTypography::screenTitle);
  applyTextWeight(title_, 900);
  column->addWidget(title_);
  upload_->setObjectName(QStringLiteral("uploadDocument"));
  setButtonVariant(upload_, ButtonVariant::Filled);
  setThemedIcon(upload_, QStringLiteral("upload_file"), icon_colour::onPrimary, kSpinner);
  spinner_ = new ButtonSpinner(upload_, kSpinner);
  connect(upload_, &QPushButton::clicked, this, &VerificationSection::uploadRequested);
  column->addWidget(upload_, 0, Qt::AlignLeft);
  column->addLayout(flow_);
  retranslate();
}

void VerificationSection::setCompany(const Company &company, bool canManage) {
  // An unchanged record keeps its rows, and with them the keyboard focus and any press in
  // progress. The count lets the first call through even if the company equals the default one
  // held so far; after a rebuild it is at least 1, as an empty list gets a placeholder.
  if (company == company_ && canManage == canManage_ && flow_->count() > 0) return;
  company_ = company;
  canManage_ = canManage;
  upload_->setVisible(canManage);
  rebuild();
}

void VerificationSection::setUploading(bool uploading) {
  // Shown busy rather than off: off, it would hand the keyboard that pressed it to the next control.
  showBusy(upload_, uploading);
  spinner_->setSpinning(uploading);
  // The icon is set again only once the spinner has been told to stop.
  if (!uploading) setThemedIcon(upload_, QStringLiteral("upload_file"), icon_colour::onPrimary, kSpinner);
}

// Rows are told apart by object name: "document12" counts, while "noDocuments" does not begin with
// the prefix. The names given in rebuild() must keep to this.
QList<QWidget *> VerificationSection::rows() const {
  QList<QWidget *> rows;
  for (int i = 0; i < flow_->count(); ++i)
    if (QWidget *row = flow_->itemAt(i)->widget(); row && row->objectName().startsWith(QLatin1String("document")))
      rows.append(row);
  return rows;
}

// Taking an item out of a layout passes it to the caller, and deleting the item leaves its widget
// alive, so both are deleted. Pointers obtained from rows() are dangling afterwards.
void VerificationSection::rebuild() {
  while (QLayoutItem *item = flow_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const AppLocalizations &l10n = AppLocalizations::of(this);
  if (company_.documents.isEmpty()) {
    auto *none = new DocumentRow(nullptr, nullptr, QStringLiteral("description"), icon_colour::muted,
                                 l10n.noDocumentsUploaded(), QString());
    none->setObjectName(QStringLiteral("noDocuments"));
    // The placeholder looks like a row but is disabled and has no connection, so pressing it does
    // nothing.
    none->setEnabled(false);
    flow_->addWidget(none);
    return;
  }
  for (const CompanyDocument &document : company_.documents) {
    QWidget *trailing = nullptr;
    QPushButton *resubmit = nullptr;  // under the lines
    // A row gets either the button or the eye. Users who may not manage documents see the eye on a
    // rejected one as well, and the row itself opens the document in both cases.
    if (canManage_ && document.status == QLatin1String("rejected")) {
      resubmit = new QPushButton(l10n.resubmit());
      resubmit->setObjectName(QStringLiteral("documentResubmit"));
      resubmit->setAccessibleName(l10n.resubmit());
      setButtonVariant(resubmit, ButtonVariant::Text);
      setThemedIcon(resubmit, QStringLiteral("refresh"), icon_colour::primary, 18);
    } else {
      trailing = eyeIcon();
    }
    // A type of "License" at version 2 is titled "License · v2".
    auto *row = new DocumentRow(trailing, resubmit, rowIcon(document), rowIconColour(document),
                                document.documentType + QStringLiteral(" · v") + QString::number(document.version),
                                subtitle(document));
    row->setObjectName(QStringLiteral("document%1").arg(document.id));
    // The document is captured by value, because the loop's reference points into company_, which
    // the next setCompany() overwrites.
    connect(row, &QAbstractButton::clicked, this, [this, document] { Q_EMIT openRequested(document); });
    if (resubmit)
      connect(resubmit, &QPushButton::clicked, this, [this, document] { Q_EMIT resubmitRequested(document); });
    flow_->addWidget(row);
  }
}

void VerificationSection::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.verificationDocuments());
  upload_->setText(l10n.uploadDocument());
  upload_->setAccessibleName(l10n.uploadDocument());
}

void VerificationSection::changeEvent(QEvent *event) {
  // retranslate() covers only the heading and the upload button; the rows hold texts fixed when
  // they were built, so they are made anew.
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    rebuild();
  }
  QWidget::changeEvent(event);
}
