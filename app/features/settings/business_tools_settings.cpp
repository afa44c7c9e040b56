/*
 * Fills the business tools pane with three tiles, which call functions handed in by the owner, and
 * a card for each saved load filter. A session change rewrites the team tile, a boards change the
 * cards. A click on a card's switch or delete button starts a change in the RecordActions under
 * the filter's id, the change calls the state's exchange, and the busy signal returns through
 * showBusy(). The click handlers keep only the filter's id, not the filter, so they stay right
 * when the record behind a card changes.
 */
#include "features/settings/business_tools_settings.h"

#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/settings_sections.h"
#include "features/settings/settings_tile.h"
#include "l10n/app_localizations.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "shared/toggle_switch.h"
#include "theme/text_style_rules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The most of a filter's name its card shows: more than any name a user gives a filter.
constexpr int kNameChars = 80;

// Takes the id rather than a filter and looks the record up when the change runs. An id the state
// no longer holds ends it without a request.
QCoro::Task<> changePush(QPointer<AppState> state, qint64 id, bool on) {
  if (!state) co_return;
  // The filter as the state holds it now, so that a rename elsewhere is kept.
  for (const SavedLoadFilter &held : state->exchange().savedLoadFilters())
    if (held.id == id) {
      QCoro::Task<> changing = state->exchange().updateSavedLoadFilterPush(held, on);
      co_await std::move(changing);
      // Leaves at once: the state's filters may have been replaced during the wait, so the loop
      // must not take another step over them.
      co_return;
    }
}

// Needs no lookup, unlike the push change: the id is all that the deletion is given.
QCoro::Task<> deleteFilter(QPointer<AppState> state, qint64 id) {
  if (!state) co_return;
  QCoro::Task<> deleting = state->exchange().deleteSavedLoadFilter(id);
  co_await std::move(deleting);
}

}  // namespace

// Puts the filter's entries on one line, in the order the object yields them. Underscores in a key
// become blanks, so "pickup_city" reads "pickup city: " followed by its value, and " - " stands
// between entries. An empty object gets words of its own, so the card's second line is not blank.
QString savedFilterSummary(const JsonObject &filters) {
  if (filters.isEmpty()) return QStringLiteral("No filters");
  QStringList parts;
  for (auto it = filters.constBegin(); it != filters.constEnd(); ++it)
    parts.append(it.key().toString().replace(QLatin1Char('_'), QLatin1Char(' ')) + QStringLiteral(": ") +
                 json_read::textForm(it.value()));
  return parts.join(QStringLiteral(" - "));
}

// Builds the widgets once and leaves everything that depends on the filter's values to show(). The
// two callbacks are moved into connections that end with the card, and stay the same for its whole
// life.
SavedFilterCard::SavedFilterCard(const SavedLoadFilter &filter, std::function<void(bool)> onPush,
                                 std::function<void()> onDelete)
    : name_(plainLabel()), summary_(plainLabel()), push_(new ToggleSwitch), delete_(new QToolButton) {
  // The id makes the name unique among the cards: filter 7 is "savedFilter7".
  setObjectName(QStringLiteral("savedFilter%1").arg(filter.id));
  auto *row = new QHBoxLayout;
  row->setContentsMargins(4, 0, 0, 0);
  row->setSpacing(16);
  // The controls stay at the card's top, beside the name, however many lines the summary takes.
  row->addWidget(new ThemedIcon(QStringLiteral("tune"), 24, icon_colour::muted), 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  name_->setObjectName(QStringLiteral("savedFilterName"));
  name_->setWordWrap(true);
  applyTextStyle(name_, &AppTypography::bodyLarge);
  applyTextWeight(name_, 900);
  summary_->setObjectName(QStringLiteral("savedFilterSummary"));
  summary_->setWordWrap(true);
  applyTextStyle(summary_, &AppTypography::bodySmall, TextTone::muted);
  texts->addWidget(name_);
  texts->addWidget(summary_);
  // Only the texts have a stretch factor, so they take the spare width and the switch and delete
  // button keep theirs.
  row->addLayout(texts, 1);
  push_->setObjectName(QStringLiteral("savedFilterPush"));
  connect(push_, &ToggleSwitch::toggleRequested, this, std::move(onPush));
  row->addWidget(push_, 0, Qt::AlignTop);
  delete_->setObjectName(QStringLiteral("savedFilterDelete"));
  delete_->setAutoRaise(true);
  delete_->setFixedSize(40, 40);
  delete_->setIconSize(QSize(22, 22));
  setThemedIcon(delete_, QStringLiteral("delete_outline"), icon_colour::muted, 22);
  delete_->setToolTip(QStringLiteral("Delete filter"));
  delete_->setAccessibleName(QStringLiteral("Delete filter"));
  connect(delete_, &QToolButton::clicked, this, std::move(onDelete));
  row->addWidget(delete_, 0, Qt::AlignTop);
  column()->addLayout(row);
  // Comes last, since it writes to the labels and the switch; a later refresh of the card takes
  // the same way.
  show(filter);
}

// Also called for a card already on screen. It leaves the callbacks alone, which is right only as
// long as a card keeps standing for the same filter id.
void SavedFilterCard::show(const SavedLoadFilter &filter) {
  // A name wraps within a narrow card, and a longer one than a name needs shows its beginning:
  // the card stays a few lines tall beside its switch and delete button.
  name_->setText(long_text::beginningOf(filter.name, kNameChars, long_text::kTitleLines).text);
  // A summary of values from the server reads as a title does: a few lines at most.
  summary_->setText(
      long_text::beginningOf(savedFilterSummary(filter.filters), long_text::kTitleChars, long_text::kTitleLines).text);
  // The position is set from the record on every call, so after a refresh the switch stands as the
  // state has it, whatever was clicked.
  push_->setOn(filter.pushEnabled);
  push_->setAccessibleName(long_text::lineOf(filter.name));
}

// Gives the text on the card, which may be shortened, and not the record's full name.
QString SavedFilterCard::name() const { return name_->text(); }
QString SavedFilterCard::summary() const { return summary_->text(); }

BusinessToolsSettings::BusinessToolsSettings(std::function<void()> onOpenCompanyTeam,
                                             std::function<void()> onOpenVerificationDocuments,
                                             std::function<void()> onOpenAdvertisements, QWidget *parent)
    : SettingsDetail(
          QStringLiteral("storefront"),
          [](const AppLocalizations &l10n) { return settingsMeta(SettingsSection::BusinessTools, l10n).title; },
          parent),
      state_(AppState::of(this)),
      filtersHeader_(settingsHeader()),
      filters_(new QWidget),
      cards_(new QVBoxLayout(filters_)),
      empty_(new SoftPanel),
      emptyText_(plainLabel()) {
  setObjectName(QStringLiteral("businessToolsSettings"));
  team_ = entry(QStringLiteral("settingsCompanyTeam"), QStringLiteral("people_outline"), std::move(onOpenCompanyTeam));
  documents_ = entry(QStringLiteral("settingsVerificationDocuments"), QStringLiteral("verified_user"),
                     std::move(onOpenVerificationDocuments));
  advertising_ = entry(QStringLiteral("settingsAdvertising"), QStringLiteral("campaign_outlined"),
                       std::move(onOpenAdvertisements));

  addRow(filtersHeader_);
  // cards_ is a keeper of rows and not the layout itself, so the layout is fetched from its
  // widget. The cast holds because cards_ was given a QVBoxLayout on filters_ above.
  auto *cards = static_cast<QVBoxLayout *>(filters_->layout());
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(10);
  addRow(filters_);
  empty_->setObjectName(QStringLiteral("savedFiltersEmpty"));
  emptyText_->setWordWrap(true);
  applyTextStyle(emptyText_, &AppTypography::bodyMedium, TextTone::muted);
  static_cast<SoftPanel *>(empty_)->column()->addWidget(emptyText_);
  addRow(empty_);

  // A filter's change goes through the kit's step: one at a time per filter, its controls off
  // until the state holds the answer; a failure is only logged, and the filters are loaded again
  // with the full refresh that holds them.
  QPointer<AppState> state = state_;
  // The reload captures the guarded state and not the pane, so it does not need the pane to be
  // alive.
  changes_ = new RecordActions(record_kind::kSavedLoadFilter, {[state] { return refreshAllOf(state); }, {}}, this);
  connect(changes_, &RecordActions::busyChanged, this, &BusinessToolsSettings::showBusy);
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      // The team tile depends on the signed-in user and the cards on the boards, so each is redone
      // only for its own area; a change that touches both runs both.
      if (changes.touches(StateArea::Session)) syncTeam();
      if (changes.touches(StateArea::Boards)) syncFilters();
    });
  setFixedTexts();
  syncTeam();
  // Ends in showBusy(), which uses changes_ unchecked, so it must come after changes_ has been
  // made.
  syncFilters();
}

// Makes a tile without texts and wires it to `open`. An empty function is allowed: the tile is
// still shown, and a click does nothing.
SettingsTile *BusinessToolsSettings::entry(const QString &name, const QString &icon, std::function<void()> open) {
  auto *tile = new SettingsTile(icon, 900);
  tile->setObjectName(name);
  connect(tile, &SettingsTile::clicked, this, [open = std::move(open)] {
    if (open) open();
  });
  addRow(settingsEntryCard(tile));
  return tile;
}

QList<SavedFilterCard *> BusinessToolsSettings::filterCards() const { return cards_.rows(); }
// isHidden() tells whether the card itself was hidden. isVisible() would also be false whenever
// the pane around it is not on screen.
bool BusinessToolsSettings::showsEmptyCard() const { return !empty_->isHidden(); }

// No user, no role label and an empty label all fall back to "Company member". With the label
// "Dispatcher" the subtitle reads "Dispatcher · invite operators and manage roles".
void BusinessToolsSettings::syncTeam() {
  const std::optional<UserProfile> user = state_ ? state_->session().user() : std::nullopt;
  const QString role = user ? user->companyRoleLabel.value_or(QString()) : QString();
  team_->setTexts(QStringLiteral("Company team"), (role.isEmpty() ? QStringLiteral("Company member") : role) +
                                                      QStringLiteral(" · invite operators and manage roles"));
}

void BusinessToolsSettings::syncFilters() {
  const QList<SavedLoadFilter> filters = state_ ? state_->exchange().savedLoadFilters() : QList<SavedLoadFilter>();
  QPointer<BusinessToolsSettings> self(this);
  // The lambdas give the key of a filter, make a card for it, and write a filter into a card that
  // exists already.
  cards_.show(
      filters, [](const SavedLoadFilter &filter) { return QString::number(filter.id); },
      [this, self](const SavedLoadFilter &filter) {
        // Copied out, as the callbacks outlive the reference to the filter.
        const qint64 id = filter.id;
        // A failure leaves the card as it was and is only logged.
        auto onPush = [self, id](bool on) {
          // Tested at the click, not when the card is made: the callback may be called long after.
          if (!self || !self->state_) return;
          // The change gets a guarded state of its own, so once started it needs neither the card
          // nor the pane.
          QPointer<AppState> state = self->state_;
          self->changes_->start(
              QString::number(id), [state, id, on] { return changePush(state, id, on); },
              QStringLiteral("change a saved filter's alerts"));
        };
        auto onDelete = [self, id] {
          if (!self || !self->state_) return;
          QPointer<AppState> state = self->state_;
          // The same key as for the switch: while the alerts of filter 7 change under "7", a
          // deletion of filter 7 is not started beside it, but one of filter 8 is free to run.
          self->changes_->start(
              QString::number(id), [state, id] { return deleteFilter(state, id); },
              QStringLiteral("delete a saved filter"));
        };
        auto *card = new SavedFilterCard(filter, std::move(onPush), std::move(onDelete));
        // Must be the same text that start() is given above, since showBusy() asks changes_ about
        // it; with any other form the card's controls would stay on during a change.
        card->setProperty("filterKey", QString::number(id));
        return card;
      },
      [](SavedFilterCard *card, const SavedLoadFilter &filter) {
        card->show(filter);
        return true;
      });
  // Stands in for the list when there are no filters, which includes having no state at all.
  empty_->setVisible(filters.isEmpty());
  // Cards made just now do not know of a change that is already running, so the busy look is set
  // again for all of them.
  showBusy();
}

// Both controls of a card go off together, because switching the alerts and deleting share one
// key.
void BusinessToolsSettings::showBusy() {
  for (SavedFilterCard *card : cards_.rows()) {
    const bool busy = changes_->isBusy(card->property("filterKey").toString());
    ::showBusy(card->pushSwitch(), busy);
    ::showBusy(card->deleteButton(), busy);
  }
}

// Holds the texts that depend on no state and are written once, from the constructor. The team
// tile is left out: its subtitle contains the user's role, so syncTeam() writes it.
void BusinessToolsSettings::setFixedTexts() {
  documents_->setTexts(QStringLiteral("Verification documents"),
                       QStringLiteral("View uploads, review decisions, expiry dates and resubmit files"));
  advertising_->setTexts(QStringLiteral("Advertisements"),
                         QStringLiteral("Sponsor a load or vehicle, or submit a banner campaign"));
  filtersHeader_->setText(QStringLiteral("Saved load filters"));
  emptyText_->setText(QStringLiteral("No saved load filters yet. Save filters from the exchange board."));
}
