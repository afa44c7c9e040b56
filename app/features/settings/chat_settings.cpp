/*
 * Builds the pane's four cards and ties them to the stored preferences in both directions. A
 * user's change goes out to the preferences, through a shared RecordActions for the switches and
 * as a detached task for the wallpaper. The state's change signal then brings the stored values
 * back through sync(), which sets the controls. The cache card works on its own and takes no part
 * in this.
 */
#include "features/settings/chat_settings.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/chat_cache_settings.h"
#include "features/settings/chat_wallpaper_picker.h"
#include "l10n/app_localizations.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"
#include "shared/toggle_switch.h"

#include <QEvent>
#include <QVBoxLayout>

// The order of the addRow calls is the order of the cards. The texts and the first values are
// filled in at the end, once the controls exist.
ChatSettings::ChatSettings(QWidget *parent)
    : SettingsDetail(
          QStringLiteral("chat_bubble_outline"), [](const AppLocalizations &l10n) { return l10n.chats(); }, parent),
      state_(AppState::of(this)),
      enterIsSend_(new SettingsSwitchRow(QStringLiteral("keyboard_return"), this)),
      wallpaper_(new ChatWallpaperPicker(this)),
      readReceipts_(new SettingsSwitchRow(QStringLiteral("done_all"), this)),
      cache_(new ChatCacheSettings(this)) {
  setObjectName(QStringLiteral("chatSettings"));
  enterIsSend_->setObjectName(QStringLiteral("enterIsSend"));
  readReceipts_->setObjectName(QStringLiteral("readReceipts"));
  addRow(new SoftPanel(enterIsSend_));
  auto *wallpaperCard = new SoftPanel(wallpaper_);
  wallpaperCard->column()->setContentsMargins(2, 2, 2, 2);
  addRow(wallpaperCard);
  addRow(new SoftPanel(readReceipts_));
  addRow(new SoftPanel(cache_));

  // The switches' changes go through the kit's step: a double-click toggles once.
  auto *changes = new RecordActions(record_kind::kPreferences, {}, this);
  // Both switches share one RecordActions under separate keys. The lambda holds its own QPointer
  // to the state, so a change asked for after the state has gone becomes nothingToDo().
  changeThroughStep(
      enterIsSend_->switchButton(), changes, QStringLiteral("enter_is_send"),
      [state = state_](bool on) { return state ? state->preferences().setEnterIsSend(on) : nothingToDo(); },
      QStringLiteral("change Enter is send"));
  changeThroughStep(
      readReceipts_->switchButton(), changes, QStringLiteral("read_receipts"),
      [state = state_](bool on) { return state ? state->preferences().setReadReceiptsEnabled(on) : nothingToDo(); },
      QStringLiteral("change read receipts"));
  // The picker only reports the key clicked. Its swatch becomes selected when the changed
  // preference returns through sync().
  wallpaper_->onKeyChosen = [this](QString key) {
    if (state_)
      runDetached(state_->preferences().setChatWallpaperKey(std::move(key)),
                  QStringLiteral("change the chat wallpaper"));
  };
  wallpaper_->onDoodlesChosen = [this](bool on) {
    if (state_)
      runDetached(state_->preferences().setChatWallpaperDoodles(on), QStringLiteral("change the wallpaper doodles"));
  };
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      // Changes in other areas of the state are ignored, so they do not reset the controls.
      if (changes.touches(StateArea::Preferences)) sync();
    });
  retranslate();
  sync();
}

ToggleSwitch *ChatSettings::enterIsSendSwitch() const { return enterIsSend_->switchButton(); }
ToggleSwitch *ChatSettings::readReceiptsSwitch() const { return readReceipts_->switchButton(); }

// Covers the two switch rows only; the wallpaper picker and the cache card handle the language
// change themselves.
void ChatSettings::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  enterIsSend_->setTexts(l10n.enterIsSend(), l10n.enterIsSendSubtitle());
  readReceipts_->setTexts(l10n.readReceipts(), l10n.readReceiptsSubtitle());
}

void ChatSettings::sync() {
  if (!state_) return;
  const AppPreferences &prefs = state_->preferences().current();
  enterIsSend_->switchButton()->setOn(prefs.enterIsSend);
  readReceipts_->switchButton()->setOn(prefs.readReceiptsEnabled);
  // This does not call onKeyChosen or onDoodlesChosen, which answer to clicks alone, so showing a
  // stored value does not save it again.
  wallpaper_->showChoice(prefs.chatWallpaperKey, prefs.chatWallpaperDoodles);
}

void ChatSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  SettingsDetail::changeEvent(event);
}
