#include "shared/page_header.h"

#include "l10n/app_localizations.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
QToolButton *iconButton(const QString &objectName, const QString &icon) {
  auto *button = new QToolButton;
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setIconSize(QSize(22, 22));
  button->setFixedSize(44, 44);
  setThemedIcon(button, icon, icon_colour::ink, 22);
  return button;
}
}  // namespace

PageHeader::PageHeader(std::function<void()> onBack, Refresh refresh, QWidget *parent)
    : QWidget(parent),
      back_(iconButton(QStringLiteral("pageBack"), QStringLiteral("arrow_back"))),
      title_(plainLabel()),
      refresh_(iconButton(QStringLiteral("pageRefresh"), QStringLiteral("refresh"))),
      row_(new QHBoxLayout(this)),
      refreshKind_(refresh) {
  row_->setContentsMargins(8, 8, 0, 8);
  row_->setSpacing(0);
  back_->setVisible(bool(onBack));
  if (onBack) connect(back_, &QToolButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
  row_->addWidget(back_);
  row_->addSpacing(8);
  title_->setObjectName(QStringLiteral("pageTitle"));
  applyTextStyle(title_, &AppTypography::screenTitle);
  row_->addWidget(title_, 1);
  connect(refresh_, &QToolButton::clicked, this, &PageHeader::refreshRequested);
  refresh_->setVisible(refresh != Refresh::None);
  row_->addWidget(refresh_);
  row_->addSpacing(12);
}

void PageHeader::setTitle(const QString &title) { title_->setText(title); }

QString PageHeader::title() const { return title_->text(); }

void PageHeader::addAction(QWidget *action) {
  // The trailing 12 px stay last.
  row_->insertWidget(row_->count() - 1, action);
  row_->insertSpacing(row_->count() - 2, 8);
}

void PageHeader::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  back_->setToolTip(l10n.back());
  back_->setAccessibleName(l10n.back());
  // A button without a tooltip still has a name for screen readers.
  refresh_->setToolTip(refreshKind_ == Refresh::WithTooltip ? l10n.refresh() : QString());
  refresh_->setAccessibleName(l10n.refresh());
}

void PageHeader::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
