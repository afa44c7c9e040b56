#include "shared/page_header.h"

#include "l10n/app_localizations.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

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
      row_(new QHBoxLayout),
      below_(new QHBoxLayout),
      refreshKind_(refresh) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(row_);
  column->addLayout(below_);
  row_->setContentsMargins(8, 8, 0, 8);
  row_->setSpacing(0);
  // Under the title, the actions stay at the header's end.
  below_->setContentsMargins(16, 0, 12, 8);
  below_->setSpacing(8);
  below_->addStretch(1);
  back_->setVisible(bool(onBack));
  if (onBack) connect(back_, &QToolButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
  row_->addWidget(back_);
  row_->addSpacing(8);
  title_->setObjectName(QStringLiteral("pageTitle"));
  // A title longer than the whole line wraps rather than being cut.
  title_->setWordWrap(true);
  applyTextStyle(title_, &AppTypography::screenTitle);
  row_->addWidget(title_, 1);
  connect(refresh_, &QToolButton::clicked, this, &PageHeader::refreshRequested);
  refresh_->setVisible(refresh != Refresh::None);
  row_->addWidget(refresh_);
  row_->addSpacing(12);
}

void PageHeader::setTitle(const QString &title) {
  // A record's title of any length (a campaign's, a post's) within a title's bound.
  title_->setText(long_text::beginningOf(title, long_text::kTitleChars, long_text::kTitleLines).text);
}

QString PageHeader::title() const { return title_->text(); }

void PageHeader::addAction(QWidget *action) {
  actions_.append(action);
  if (actionsBelow_)
    below_->addWidget(action);
  else
    putInRow(action);
  placeActions();
}

void PageHeader::putInRow(QWidget *action) {
  // The trailing 12 px stay last.
  row_->insertWidget(row_->count() - 1, action);
  row_->insertSpacing(row_->count() - 2, 8);
}

int PageHeader::oneLineWidth() const {
  const QMargins margins = row_->contentsMargins();
  int width = margins.left() + margins.right() + 12;
  if (!back_->isHidden()) width += back_->width() + 8;
  const QMargins titleMargins = title_->contentsMargins();
  width += title_->fontMetrics().horizontalAdvance(title_->text()) + titleMargins.left() + titleMargins.right() + 2;
  if (!refresh_->isHidden()) width += refresh_->width();
  for (const QWidget *action : actions_)
    if (!action->isHidden()) width += 8 + action->sizeHint().width();
  return width;
}

void PageHeader::placeActions() {
  const bool below = !actions_.isEmpty() && width() > 0 && width() < oneLineWidth();
  if (below == actionsBelow_) return;
  actionsBelow_ = below;
  // The spacing items before the actions go with them; the trailing 12 px stay in the row.
  for (QWidget *action : std::as_const(actions_)) {
    if (below) {
      const int at = row_->indexOf(action);
      if (QLayoutItem *gap = row_->takeAt(at - 1)) delete gap;
      row_->removeWidget(action);
      below_->addWidget(action);
    } else {
      below_->removeWidget(action);
      putInRow(action);
    }
  }
}

void PageHeader::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeActions();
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

bool PageHeader::event(QEvent *event) {
  // A new text, text size or a shown or hidden action changes what fits on one line; each of
  // them asks the header to lay out again.
  if (event->type() == QEvent::LayoutRequest) placeActions();
  return QWidget::event(event);
}
