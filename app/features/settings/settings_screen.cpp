#include "features/settings/settings_screen.h"

#include "features/activity/activity_log_screen.h"
#include "l10n/app_localizations.h"
#include "shared/icons.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

SettingsScreen::SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin, QWidget *parent)
    : QWidget(parent),
      onOpenProfile(std::move(onOpenProfile)),
      onOpenAdmin(std::move(onOpenAdmin)),
      stack_(new QStackedWidget),
      title_(new QLabel),
      activityEntry_(new QPushButton) {
  setObjectName(QStringLiteral("settingsScreen"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack_);
  auto *hub = new QWidget;
  auto *column = new QVBoxLayout(hub);
  column->setContentsMargins(32, 28, 32, 28);
  column->setSpacing(16);
  title_->setObjectName(QStringLiteral("sectionTitle"));
  applyTextStyle(title_, &AppTypography::largeTitle);
  column->addWidget(title_);
  activityEntry_->setObjectName(QStringLiteral("activityLogEntry"));
  activityEntry_->setProperty("variant", QStringLiteral("text"));
  column->addWidget(activityEntry_, 0, Qt::AlignLeft);
  column->addStretch(1);
  stack_->addWidget(hub);
  connect(activityEntry_, &QPushButton::clicked, this, &SettingsScreen::openActivityLog);
  retranslate();
  restyle();
}

QString SettingsScreen::title() const { return title_->text(); }

void SettingsScreen::openActivityLog() {
  closeSubPage();
  subPage_ = new QWidget;
  subPage_->setObjectName(QStringLiteral("activityLogPage"));
  auto *column = new QVBoxLayout(subPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *header = new QHBoxLayout;
  header->setContentsMargins(16, 12, 16, 0);
  back_ = new QToolButton;
  back_->setObjectName(QStringLiteral("back"));
  back_->setAutoRaise(true);
  back_->setIconSize(QSize(22, 22));
  back_->setFixedSize(44, 44);
  connect(back_, &QToolButton::clicked, this, &SettingsScreen::closeSubPage);
  header->addWidget(back_);
  subTitle_ = new QLabel;
  subTitle_->setObjectName(QStringLiteral("subPageTitle"));
  applyTextStyle(subTitle_, &AppTypography::screenTitle);
  header->addWidget(subTitle_, 1);
  column->addLayout(header);
  // The page is made under the screen, so that it finds its texts and state at once.
  stack_->addWidget(subPage_);
  column->addWidget(new ActivityLogScreen(subPage_), 1);
  stack_->setCurrentWidget(subPage_);
  retranslate();
  restyle();
}

void SettingsScreen::closeSubPage() {
  if (!subPage_) return;
  stack_->removeWidget(subPage_);
  subPage_->deleteLater();
  subPage_ = nullptr;
  back_ = nullptr;
  subTitle_ = nullptr;
  stack_->setCurrentIndex(0);
}

void SettingsScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.settings());
  activityEntry_->setText(l10n.activityLog());
  activityEntry_->setAccessibleName(l10n.activityLog());
  if (back_) {
    back_->setToolTip(l10n.back());
    back_->setAccessibleName(l10n.back());
  }
  if (subTitle_) subTitle_->setText(l10n.activityLog());
}

void SettingsScreen::restyle() {
  const VemtorTheme &theme = VemtorTheme::current();
  activityEntry_->setIcon(tintedIconSet(QStringLiteral("history"), 20, theme.scheme.primary, devicePixelRatioF()));
  if (back_) back_->setIcon(tintedIconSet(QStringLiteral("arrow_back"), 22, theme.ink, devicePixelRatioF()));
}

void SettingsScreen::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) restyle();
  QWidget::changeEvent(event);
}
