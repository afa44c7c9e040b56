/*
 * Lays out two information rows and two clickable entries, and hands clicks on the entries to the
 * callbacks given to the constructor. The web address and the version are set once during
 * construction, while retranslate() sets the titles and entry texts, first at the end of the
 * constructor and again on each language change. The pane keeps no other state.
 */
#include "features/settings/help_settings.h"

#include "core/app_config.h"
#include "features/settings/settings_sections.h"
#include "features/settings/settings_tile.h"
#include "l10n/app_localizations.h"
#include "shared/plain_text.h"

#include <QEvent>
#include <QLabel>

namespace {
// The program's version as the help pane names it.
constexpr auto kHelpVersion = "Vemtor 1.0.0";
}  // namespace

HelpSettings::HelpSettings(std::function<void()> onOpenSupport, std::function<void()> onOpenFeedback, QWidget *parent)
    : SettingsDetail(
          QStringLiteral("help_outline"),
          [](const AppLocalizations &l10n) { return settingsMeta(SettingsSection::Help, l10n).title; }, parent),
      websiteTitle_(plainLabel()),
      website_(plainLabel()),
      versionTitle_(plainLabel()),
      version_(plainLabel()),
      support_(new SettingsTile(QStringLiteral("support_agent"), 900)),
      feedback_(new SettingsTile(QStringLiteral("feedback_outlined"), 900)) {
  setObjectName(QStringLiteral("helpSettings"));
  website_->setObjectName(QStringLiteral("helpWebsite"));
  // Read once from the configuration, so a later change of the environment does not reach an open
  // pane. A path such as /app/ is shown as /app.
  website_->setText(AppConfig::fromEnvironment().webBaseUrl.toString(QUrl::StripTrailingSlash));
  addRow(settingsInfoRow(QStringLiteral("language"), websiteTitle_, website_));
  version_->setObjectName(QStringLiteral("helpVersion"));
  version_->setText(QString::fromLatin1(kHelpVersion));
  addRow(settingsInfoRow(QStringLiteral("info_outline"), versionTitle_, version_));
  support_->setObjectName(QStringLiteral("settingsSupport"));
  // The callback moves into the lambda and lives as long as the connection. The check matters
  // because calling an empty std::function throws; without a callback the click does nothing.
  connect(support_, &SettingsTile::clicked, this, [open = std::move(onOpenSupport)] {
    if (open) open();
  });
  addRow(settingsEntryCard(support_));
  feedback_->setObjectName(QStringLiteral("settingsFeedback"));
  connect(feedback_, &SettingsTile::clicked, this, [open = std::move(onOpenFeedback)] {
    if (open) open();
  });
  addRow(settingsEntryCard(feedback_));
  retranslate();
}

QString HelpSettings::websiteText() const { return website_->text(); }
QString HelpSettings::versionText() const { return version_->text(); }

// Leaves website_ and version_ alone, since their values do not depend on the language.
void HelpSettings::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  websiteTitle_->setText(l10n.website());
  versionTitle_->setText(l10n.appVersion());
  support_->setTexts(l10n.support(), l10n.supportSubtitle());
  feedback_->setTexts(l10n.feedback(), QStringLiteral("Send ideas, report bugs and track review status"));
}

void HelpSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  SettingsDetail::changeEvent(event);
}
