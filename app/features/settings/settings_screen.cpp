#include "features/settings/settings_screen.h"

#include "features/feedback/feedback_screen.h"
#include "features/support/support_screen.h"
#include "l10n/app_localizations.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPushButton>
#include <QResizeEvent>

SettingsScreen::SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin, QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("settingsScreen"), [](const AppLocalizations &l) { return l.settings(); }, parent),
      onOpenProfile(std::move(onOpenProfile)),
      onOpenAdmin(std::move(onOpenAdmin)) {
  auto *column = static_cast<QBoxLayout *>(layout());
  const auto entry = [&](const QString &name, void (SettingsScreen::*open)()) {
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("text"));
    connect(button, &QPushButton::clicked, this, open);
    column->insertWidget(column->count() - 1, button, 0, Qt::AlignLeft);
    return button;
  };
  support_ = entry(QStringLiteral("settingsSupport"), &SettingsScreen::openSupport);
  feedback_ = entry(QStringLiteral("settingsFeedback"), &SettingsScreen::openFeedback);
  retranslateEntries();
}

void SettingsScreen::retranslateEntries() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  if (!support_) return;
  support_->setText(l10n.support());
  feedback_->setText(l10n.feedback());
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
