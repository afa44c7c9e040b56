#include "features/settings/settings_screen.h"

#include "features/activity/activity_log_screen.h"
#include "features/advertisements/advertisements_screen.h"
#include "features/feedback/feedback_screen.h"
#include "features/support/support_screen.h"
#include "l10n/app_localizations.h"
#include "shared/button_variant.h"
#include "shared/themed_icon.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

SettingsScreen::SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin, QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("settingsScreen"), [](const AppLocalizations &l) { return l.settings(); }, parent),
      onOpenProfile(std::move(onOpenProfile)),
      onOpenAdmin(std::move(onOpenAdmin)) {
  auto *column = static_cast<QBoxLayout *>(layout());
  const auto entry = [&](const QString &name, void (SettingsScreen::*open)()) {
    auto *button = new QPushButton;
    button->setObjectName(name);
    setButtonVariant(button, ButtonVariant::Text);
    connect(button, &QPushButton::clicked, this, open);
    column->insertWidget(column->count() - 1, button, 0, Qt::AlignLeft);
    return button;
  };
  support_ = entry(QStringLiteral("settingsSupport"), &SettingsScreen::openSupport);
  feedback_ = entry(QStringLiteral("settingsFeedback"), &SettingsScreen::openFeedback);
  activity_ = entry(QStringLiteral("settingsActivityLog"), &SettingsScreen::openActivityLog);
  advertising_ = entry(QStringLiteral("settingsAdvertising"), &SettingsScreen::openAdvertising);
  retranslateEntries();
}

void SettingsScreen::retranslateEntries() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  if (!support_) return;
  support_->setText(l10n.support());
  feedback_->setText(l10n.feedback());
  activity_->setText(l10n.activityLog());
  advertising_->setText(l10n.advertising());
}

void SettingsScreen::changeEvent(QEvent *event) {
  SectionPlaceholder::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslateEntries();
}

void SettingsScreen::openSupport() {
  showSubPage(new SupportScreen([this] { closeSubPage(); }, false, this));
}

void SettingsScreen::openFeedback() {
  showSubPage(new FeedbackScreen([this] { closeSubPage(); }, false, this));
}

void SettingsScreen::openAdvertising() {
  showSubPage(new AdvertisementsScreen([this] { closeSubPage(); }, false, this));
}

namespace {
// The activity log has no page header of its own: its sub-page adds the back action and title.
class ActivityLogPage : public QWidget {
 public:
  ActivityLogPage(std::function<void()> onBack, QWidget *parent)
      : QWidget(parent), back_(new QToolButton), title_(new QLabel) {
    setObjectName(QStringLiteral("activityLogPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 0);
    back_->setObjectName(QStringLiteral("back"));
    back_->setAutoRaise(true);
    back_->setIconSize(QSize(22, 22));
    back_->setFixedSize(44, 44);
    QObject::connect(back_, &QToolButton::clicked, this, std::move(onBack));
    header->addWidget(back_);
    title_->setObjectName(QStringLiteral("subPageTitle"));
    applyTextStyle(title_, &AppTypography::screenTitle);
    header->addWidget(title_, 1);
    column->addLayout(header);
    column->addWidget(new ActivityLogScreen(this), 1);
    retranslate();
    setIcons();
  }

 protected:
  void changeEvent(QEvent *event) override {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
  }

 private:
  void retranslate() {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    back_->setToolTip(l10n.back());
    back_->setAccessibleName(l10n.back());
    title_->setText(l10n.activityLog());
  }
  void setIcons() { setThemedIcon(back_, QStringLiteral("arrow_back"), icon_colour::ink, 22); }

  QToolButton *back_;
  QLabel *title_;
};
}  // namespace

void SettingsScreen::openActivityLog() {
  showSubPage(new ActivityLogPage([this] { closeSubPage(); }, this));
}

void SettingsScreen::showSubPage(QWidget *page) {
  closeSubPage();
  subPage_ = page;
  page->setAutoFillBackground(true);
  page->setGeometry(rect());
  page->show();
  page->raise();
}

void SettingsScreen::closeSubPage() {
  if (subPage_) subPage_->deleteLater();
  subPage_ = nullptr;
}

void SettingsScreen::resizeEvent(QResizeEvent *event) {
  SectionPlaceholder::resizeEvent(event);
  if (subPage_) subPage_->setGeometry(rect());
}
