/*
 * Shows a single title at the top of an otherwise empty page. The caller passes a function instead
 * of a text, so the title can be asked for again whenever the language changes.
 */
#include "shared/section_placeholder.h"

#include "l10n/app_localizations.h"
#include "shared/plain_text.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

SectionPlaceholder::SectionPlaceholder(const QString &objectName, Title title, QWidget *parent)
    : QWidget(parent), titleOf_(std::move(title)), title_(plainLabel()) {
  setObjectName(objectName);
  title_->setObjectName(QStringLiteral("sectionTitle"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 28, 32, 28);
  layout->addWidget(title_);
  layout->addStretch(1);
  retranslate();
}

QString SectionPlaceholder::title() const { return title_->text(); }

void SectionPlaceholder::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  // Text and size are both looked up through this widget, so they are taken again when its parent
  // or font changes.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::FontChange) retranslate();
  QWidget::changeEvent(event);
}

void SectionPlaceholder::retranslate() {
  title_->setText(titleOf_(AppLocalizations::of(this)));
  const TextStyle large = AppTypography::of(this).largeTitle;
  applyTextSize(title_, qRound(large.size), large.weight);
}
