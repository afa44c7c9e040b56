/*
 * Shows the settings as a fixed-width list on the left and a stack on the right. The stack has
 * three levels: a sub-page covers the pane of the chosen section, which covers the empty state.
 * Clicks in the list or a pane lead to openSection or openSubPage, which change the pointers to
 * those levels, and showDetail then brings the topmost one to the front. The list's texts come
 * from retranslate, while the user's card and the administration row come from sync, so both run
 * once after the widgets are built and again on a language or session change.
 */
#include "features/settings/settings_screen.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/account_settings.h"
#include "features/settings/business_tools_settings.h"
#include "features/settings/chat_settings.h"
#include "features/settings/company_team_settings.h"
#include "features/settings/general_settings.h"
#include "features/settings/help_settings.h"
#include "features/settings/notification_settings.h"
#include "features/settings/privacy_settings.h"
#include "features/settings/profile_summary.h"
#include "features/settings/settings_detail.h"
#include "features/settings/settings_tile.h"
#include "features/settings/verification_documents_settings.h"
#include "l10n/app_localizations.h"
#include "shared/button_variant.h"
#include "shared/content_scroll_area.h"
#include "shared/divider.h"
#include "shared/find_shortcut.h"
#include "shared/icons.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/rounded_panel.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int kListWidth = 392;
constexpr int kListInset = 16;

// A tile of the list: a section, a shortcut or log out.
SettingsTile *listTile(const QString &name, const QString &icon, int weight) {
  auto *tile = new SettingsTile(icon, weight);
  tile->setObjectName(name);
  return tile;
}

}  // namespace

SettingsScreen::SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin,
                               SettingsSubPageFactory makeSubPage, QWidget *parent)
    : QWidget(parent),
      onOpenProfile_(std::move(onOpenProfile)),
      onOpenAdmin_(std::move(onOpenAdmin)),
      makeSubPage_(std::move(makeSubPage)),
      state_(AppState::of(parent)) {
  setObjectName(QStringLiteral("settingsScreen"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(buildList());
  row->addWidget(divider(Qt::Vertical));
  auto *detail = new QWidget;
  detail->setObjectName(QStringLiteral("settingsDetailPane"));
  detail_ = new QStackedLayout(detail);
  detail_->setContentsMargins(0, 0, 0, 0);
  empty_ = buildEmptyState();
  // The first widget added to a stacked layout becomes the current one, so the empty state shows
  // until a section or sub-page is opened.
  detail_->addWidget(empty_);
  row->addWidget(detail, 1);
  // The list follows the signed-in user (its card, the administration row).
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Session)) sync();
    });
  // Both calls write to widgets made by buildList and buildEmptyState, so they have to come after
  // those.
  retranslate();
  sync();
}

QWidget *SettingsScreen::buildList() {
  auto *scroll = contentScrollArea();
  scroll->setObjectName(QStringLiteral("settingsList"));
  scroll->setFixedWidth(kListWidth);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(kListInset, 20, kListInset, 20);
  column->setSpacing(6);

  title_ = plainLabel();
  title_->setObjectName(QStringLiteral("settingsTitle"));
  applyTextStyle(title_, &AppTypography::screenTitle);
  applyTextWeight(title_, 900);
  title_->setContentsMargins(4, 0, 0, 6);
  column->addWidget(title_);

  search_ = plainField();
  search_->setObjectName(QStringLiteral("settingsSearch"));
  focusOnFind(search_);
  search_->setClearButtonEnabled(true);
  search_->addAction(themedIcon(QStringLiteral("search"), 20, icon_colour::muted), QLineEdit::LeadingPosition);
  // The clear button changes the text as well, so it runs the filter again without a handler of
  // its own.
  connect(search_, &QLineEdit::textChanged, this, &SettingsScreen::applySearch);
  column->addWidget(search_);
  column->addSpacing(6);

  column->addWidget(buildPrompt());
  column->addSpacing(4);

  profile_ = new ProfileSummary;
  connect(profile_, &ProfileSummary::clicked, this, [this] {
    // The callback may be empty, and then a click on the card does nothing.
    if (onOpenProfile_) onOpenProfile_();
  });
  column->addWidget(profile_);
  column->addWidget(divider(Qt::Horizontal));

  activity_ = listTile(QStringLiteral("settingsActivityLog"), QStringLiteral("history"), 600);
  connect(activity_, &SettingsTile::clicked, this, [this] { openSubPage(SettingsSubPage::ActivityLog); });
  column->addWidget(activity_);
  admin_ = listTile(QStringLiteral("settingsAdministration"), QStringLiteral("admin_panel_settings"), 600);
  connect(admin_, &SettingsTile::clicked, this, [this] {
    if (onOpenAdmin_) onOpenAdmin_();
  });
  column->addWidget(admin_);
  column->addWidget(divider(Qt::Horizontal));

  const AppLocalizations &l10n = AppLocalizations::of(this);
  // Tiles are appended in the order of kSettingsSections, so index i means the same section in
  // both lists. The selection, the search, the lookup and the translation rely on this, so a tile
  // must not be added or moved in one of them alone. Just the icon is taken from the meta here,
  // since retranslate sets the texts.
  for (SettingsSection section : kSettingsSections) {
    auto *tile = listTile(QStringLiteral("settingsSection%1").arg(int(section)), settingsMeta(section, l10n).icon, 900);
    connect(tile, &SettingsTile::clicked, this, [this, section] { openSection(section); });
    sections_.append(tile);
    column->addWidget(tile);
  }
  column->addWidget(divider(Qt::Horizontal));

  logOut_ = listTile(QStringLiteral("settingsLogOut"), QStringLiteral("logout"), 800);
  logOut_->setTone(SettingsTile::Tone::Alert);
  // Through the kit's step, as the account pane's: one log-out per press.
  auto *logOuts = new RecordActions(record_kind::kAccount, {}, this);
  connect(logOut_, &SettingsTile::clicked, this, [this, logOuts] {
    // The step holds its own guarded pointer instead of reaching through the screen, and it turns
    // into a task with nothing to do if the state is gone by the time it runs.
    QPointer<AppState> state = state_;
    logOuts->start(
        QStringLiteral("logout"), [state] { return state ? state->session().logout() : nothingToDo(); },
        QStringLiteral("log out"));
  });
  column->addWidget(logOut_);
  column->addStretch(1);
  scroll->setWidget(content);
  return scroll;
}

// Makes the card that invites the user to choose notifications. Its button goes through
// openSection like the section's own tile, so that tile is marked as selected too.
QWidget *SettingsScreen::buildPrompt() {
  auto *card = new RoundedPanel([](const VemtorTheme &theme) { return theme.cardBackground; });
  card->setObjectName(QStringLiteral("notificationPrompt"));
  auto *row = new QHBoxLayout(card);
  row->setContentsMargins(14, 12, 14, 6);
  row->setSpacing(12);
  row->addWidget(new ThemedIcon(QStringLiteral("notifications_active"), 24, icon_colour::primary), 0, Qt::AlignTop);
  // The button goes under the text, so that a long text in a large size never squeezes it.
  auto *column = new QVBoxLayout;
  column->setSpacing(0);
  promptText_ = plainLabel();
  promptText_->setWordWrap(true);
  applyTextStyle(promptText_, &AppTypography::bodySmall);
  column->addWidget(promptText_);
  chooseNow_ = new QPushButton;
  chooseNow_->setObjectName(QStringLiteral("chooseNow"));
  setButtonVariant(chooseNow_, ButtonVariant::Text);
  connect(chooseNow_, &QPushButton::clicked, this, [this] { openSection(SettingsSection::Notifications); });
  column->addWidget(chooseNow_, 0, Qt::AlignLeft);
  row->addLayout(column, 1);
  prompt_ = card;
  return card;
}

QWidget *SettingsScreen::buildEmptyState() {
  auto *box = new QWidget;
  box->setObjectName(QStringLiteral("settingsEmptyState"));
  auto *column = new QVBoxLayout(box);
  column->addStretch(1);
  column->addWidget(new ThemedIcon(QStringLiteral("settings_outlined"), 56, icon_colour::role(&ColorScheme::outline)),
                    0, Qt::AlignHCenter);
  emptyTitle_ = plainLabel();
  applyTextStyle(emptyTitle_, &AppTypography::screenTitle);
  column->addWidget(emptyTitle_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return box;
}

QWidget *SettingsScreen::makePane(SettingsSection section) {
  // Makes a callback for a given page: open(page) does nothing yet but returns a function that
  // remembers the page by value and opens it when the pane calls it.
  const auto open = [this](SettingsSubPage page) { return [this, page] { openSubPage(page); }; };
  // Made inside the detail pane, where they find the state and the texts.
  QWidget *holder = detail_->parentWidget();
  // There is no default case, so a compiler that checks enum switches can point out a section
  // added later without a pane.
  switch (section) {
    case SettingsSection::General:
      return new GeneralSettings(holder);
    case SettingsSection::Chats:
      return new ChatSettings(holder);
    case SettingsSection::BusinessTools:
      return new BusinessToolsSettings(open(SettingsSubPage::CompanyTeam), open(SettingsSubPage::VerificationDocuments),
                                       open(SettingsSubPage::Advertising), holder);
    case SettingsSection::Help:
      return new HelpSettings(open(SettingsSubPage::Support), open(SettingsSubPage::Feedback), holder);
    case SettingsSection::Account:
      return new AccountSettings(holder);
    case SettingsSection::Notifications:
      return new NotificationSettings(holder);
    case SettingsSection::Privacy:
      return new PrivacySettings(holder);
  }
  return nullptr;
}

// Leaves an open sub-page and shows the section's pane. The pane is rebuilt when another section
// is chosen or none exists yet; otherwise the same widget comes back with its state. With Chats
// open under the activity log, a click on Chats just drops the log and reveals the pane that was
// there.
void SettingsScreen::openSection(SettingsSection section) {
  dropSubPage();
  if (selected_ != section || !pane_) {
    if (pane_) pane_->deleteLater();
    selected_ = section;
    pane_ = makePane(section);
    detail_->addWidget(pane_);
  }
  // Runs over hidden tiles too, since the prompt can open Notifications while the search has
  // filtered its tile out.
  for (qsizetype i = 0; i < sections_.size(); ++i) sections_[i]->setSelected(kSettingsSections[i] == section);
  showDetail();
}

void SettingsScreen::openSubPage(SettingsSubPage page) {
  const bool own = page == SettingsSubPage::VerificationDocuments || page == SettingsSubPage::CompanyTeam;
  // Two pages are built here and the others need the factory. Returning before anything is dropped
  // leaves the current view as it was when there is no factory.
  if (!own && !makeSubPage_) return;
  // Just the previous sub-page is replaced. The section's pane stays alive underneath, and
  // closeSubPage returns to it, or to the empty state if the page was opened from the list with no
  // section chosen.
  if (subPage_) subPage_->deleteLater();
  subPageKind_ = page;
  // The page calls this to go back, so closeSubPage usually runs while a handler of that same page
  // is still on the stack.
  std::function<void()> onBack = [this] { closeSubPage(); };
  QWidget *holder = detail_->parentWidget();
  if (page == SettingsSubPage::VerificationDocuments)
    subPage_ = new VerificationDocumentsSettings(std::move(onBack), false, holder);
  else if (page == SettingsSubPage::CompanyTeam)
    subPage_ = new CompanyTeamSettings(std::move(onBack), false, holder);
  else
    subPage_ = makeSubPage_(page, std::move(onBack), holder);
  detail_->addWidget(subPage_);
  showDetail();
}

void SettingsScreen::closeSubPage() {
  dropSubPage();
  showDetail();
}

void SettingsScreen::dropSubPage() {
  // Deletion waits for the event loop, because the page may be in the middle of its own back
  // handler and must outlive it.
  if (subPage_) subPage_->deleteLater();
  // Cleared by hand, as the widget still exists until the event loop deletes it and showDetail
  // would otherwise pick the page that is going away.
  subPage_ = nullptr;
  subPageKind_.reset();
}

QWidget *SettingsScreen::detailShown() const { return detail_->currentWidget(); }

void SettingsScreen::showDetail() {
  // The order of the tests is the order of the levels: with both a sub-page and a pane the
  // sub-page wins, with a pane alone the pane, and with neither the empty state.
  QWidget *shown = subPage_ ? subPage_.data() : pane_ ? pane_.data() : empty_;
  detail_->setCurrentWidget(shown);
}

SettingsTile *SettingsScreen::sectionTile(SettingsSection section) const {
  for (qsizetype i = 0; i < sections_.size(); ++i)
    if (kSettingsSections[i] == section) return sections_[i];
  // Reached when the section has no tile, so a caller has to be ready for null.
  return nullptr;
}

// Asks isHidden rather than isVisible, because a tile counts as not visible while the screen
// itself is not shown, and the list would then come out empty.
QList<SettingsSection> SettingsScreen::listedSections() const {
  QList<SettingsSection> listed;
  for (qsizetype i = 0; i < sections_.size(); ++i)
    if (!sections_[i]->isHidden()) listed.append(kSettingsSections[i]);
  return listed;
}

// Filters the section tiles alone: the shortcuts and log out stay, and so do the open pane and the
// selection, even when the selected tile is hidden.
void SettingsScreen::applySearch() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  const QString query = search_->text();
  for (qsizetype i = 0; i < sections_.size(); ++i)
    sections_[i]->setHidden(!settingsMeta(kSettingsSections[i], l10n).matches(query));
}

void SettingsScreen::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.settings());
  emptyTitle_->setText(l10n.settings());
  search_->setPlaceholderText(l10n.searchSettings());
  search_->setAccessibleName(l10n.searchSettings());
  promptText_->setText(l10n.chooseNotifications());
  chooseNow_->setText(l10n.chooseNow());
  chooseNow_->setAccessibleName(l10n.chooseNow());
  activity_->setTexts(l10n.activityLog(), l10n.activityLogSubtitle());
  admin_->setTexts(l10n.administration(), l10n.administrationSubtitle());
  for (qsizetype i = 0; i < sections_.size(); ++i) {
    const SettingsMeta meta = settingsMeta(kSettingsSections[i], l10n);
    sections_[i]->setTexts(meta.title, meta.subtitle);
  }
  logOut_->setTexts(l10n.logOut(), QString());
  // The search compares against texts of the current language, so a query already typed has to be
  // applied again and may now match other sections.
  applySearch();
}

void SettingsScreen::sync() {
  // No state and no signed-in user both end up as an empty optional, which hides the card and the
  // administration row below.
  const std::optional<UserProfile> user = state_ ? state_->session().user() : std::nullopt;
  profile_->setVisible(user.has_value());
  if (user) profile_->setUser(*user);
  // The row is shown to administrators alone, and the test for a user comes first because the
  // optional must not be read when empty.
  admin_->setVisible(user && user->isAdministrator());
}

void SettingsScreen::changeEvent(QEvent *event) {
  // Covers the texts this screen set itself; an open pane or sub-page is not touched here.
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
