/*
 * Lays out a row with back button, title, refresh button and added actions, and passes refresh
 * clicks on as refreshRequested. The constructor sets neither title nor tooltips, so the owner has
 * to call setTitle and retranslate.
 */
#include "features/advertisements/advertising_header.h"

#include "l10n/app_localizations.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
QToolButton *iconButton(const QString &objectName) {
  auto *button = new QToolButton;
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setIconSize(QSize(22, 22));
  button->setFixedSize(44, 44);
  return button;
}
}  // namespace

AdvertisingHeader::AdvertisingHeader(std::function<void()> onBack, bool refreshTooltip, QWidget *parent)
    : QWidget(parent),
      back_(iconButton(QStringLiteral("advertisingBack"))),
      title_(new QLabel),
      refresh_(iconButton(QStringLiteral("advertisingRefresh"))),
      row_(new QHBoxLayout(this)),
      refreshTooltip_(refreshTooltip) {
  row_->setContentsMargins(8, 8, 0, 8);
  row_->setSpacing(0);
  back_->setVisible(bool(onBack));
  // Connected only when there is a callback, since calling an empty std::function throws. The
  // visibility above is read first, because the callback is moved into the lambda here.
  if (onBack) connect(back_, &QToolButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
  row_->addWidget(back_);
  row_->addSpacing(8);
  title_->setObjectName(QStringLiteral("advertisingTitle"));
  applyTextStyle(title_, &AppTypography::screenTitle);
  row_->addWidget(title_, 1);
  connect(refresh_, &QToolButton::clicked, this, &AdvertisingHeader::refreshRequested);
  row_->addWidget(refresh_);
  row_->addSpacing(12);
  setIcons();
}

void AdvertisingHeader::setTitle(const QString &title) { title_->setText(title); }

QString AdvertisingHeader::title() const { return title_->text(); }

void AdvertisingHeader::addAction(QWidget *action) {
  // The trailing 12 px stay last.
  row_->insertWidget(row_->count() - 1, action);
  // The new action now sits at count() - 2, so the 8 px land in front of it. With the first action
  // the row had 5 items and has 6 after the insert; the gap goes in at 4, between refresh button
  // and action.
  row_->insertSpacing(row_->count() - 2, 8);
}

void AdvertisingHeader::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  back_->setToolTip(l10n.back());
  back_->setAccessibleName(l10n.back());
  // A button without a tooltip still has a name for screen readers.
  refresh_->setToolTip(refreshTooltip_ ? l10n.refresh() : QString());
  refresh_->setAccessibleName(l10n.refresh());
}

void AdvertisingHeader::setIcons() {
  setThemedIcon(back_, QStringLiteral("arrow_back"), icon_colour::ink, 22);
  // Called once, from the constructor.
  setThemedIcon(refresh_, QStringLiteral("refresh"), icon_colour::ink, 22);
}

void AdvertisingHeader::changeEvent(QEvent *event) { QWidget::changeEvent(event); }
