/*
 * Builds the pane's controls once in the constructor, after which retranslate() fills in the
 * translated texts and sync() the values from the preferences. A choice by the user runs from the
 * control's signal to a preferences setter; the state's changed signal leads back to sync(), which
 * shows what is stored. Lists and controls are tied by position: an entry's index in themeModes(),
 * languageCodes() or fontScales() is also its index in the control. Start at login takes a longer
 * way, because its outcome is compared with the request afterwards.
 */
#include "features/settings/general_settings.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/segmented_selector.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "shared/toggle_switch.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Without an AppState, state_ is null: the controls are still built and labelled, but sync()
// leaves them alone and no change is stored.
GeneralSettings::GeneralSettings(QWidget *parent)
    : SettingsDetail(
          QStringLiteral("computer"), [](const AppLocalizations &l10n) { return l10n.general(); }, parent),
      appearance_(settingsHeader()),
      theme_(new SegmentedSelector),
      languageLabel_(plainLabel()),
      language_(new QComboBox),
      fontSizeLabel_(plainLabel()),
      fontSize_(new QComboBox),
      startup_(settingsHeader()),
      startAtLogin_(new SettingsSwitchRow),
      keepRunning_(new SettingsSwitchRow) {
  setObjectName(QStringLiteral("generalSettings"));
  state_ = AppState::of(this);
  addRow(appearance_);
  theme_->setObjectName(QStringLiteral("themeSelector"));
  // The order follows themeModes(): 0 is system, 1 light, 2 dark. Segment 0 has its final text
  // here, while retranslate() names 1 and 2 by index, so a moved or added segment needs a matching
  // change there.
  theme_->addSegment(QStringLiteral("Auto"), QStringLiteral("brightness_auto"));
  theme_->addSegment(QString(), QStringLiteral("light_mode"));
  theme_->addSegment(QString(), QStringLiteral("dark_mode"));
  addRow(new SoftPanel(theme_));
  language_->setObjectName(QStringLiteral("languageBox"));
  // The code is stored as item data, so the handler reads "de" from the entry itself and does not
  // depend on the shown name. The text stays empty until retranslate() sets it at the same index.
  for (qsizetype i = 0; i < languageCodes().size(); ++i) language_->addItem(QString(), languageCodes()[i]);
  addRow(fieldCard(QStringLiteral("language"), languageLabel_, language_));
  fontSize_->setObjectName(QStringLiteral("fontSizeBox"));
  for (int percent : fontScales()) fontSize_->addItem(QString(), percent);
  addRow(fieldCard(QStringLiteral("text_fields"), fontSizeLabel_, fontSize_));
  addRow(startup_);
  startAtLogin_->setObjectName(QStringLiteral("startAtLogin"));
  addRow(new SoftPanel(startAtLogin_));
  keepRunning_->setObjectName(QStringLiteral("keepRunning"));
  addRow(new SoftPanel(keepRunning_));
  // The texts of the desktop part read the same in every language.
  startup_->setText(QStringLiteral("Startup and close"));
  startAtLogin_->setTexts(QStringLiteral("Start Vemtor at login"),
                          QStringLiteral("Uses your desktop's autostart entries when available."));
  keepRunning_->setTexts(
      QStringLiteral("Keep Vemtor running after closing"),
      QStringLiteral("Closing the window keeps Vemtor running in the background instead of quitting."));

  // value() gives an empty string for an index outside the list instead of failing.
  connect(theme_, &SegmentedSelector::selectedChanged, this, [this](int index) {
    if (state_)
      runDetached(state_->preferences().setThemeMode(themeModes().value(index)), QStringLiteral("change the theme"));
  });
  // QComboBox::activated reports the user's choice, not a call of setCurrentIndex(), and it also
  // comes when the current entry is picked again. The comparison drops that case: picking "de"
  // while "de" is stored starts no task.
  connect(language_, &QComboBox::activated, this, [this](int index) {
    const QString code = language_->itemData(index).toString();
    if (state_ && code != state_->preferences().current().language)
      runDetached(state_->preferences().setLanguage(code), QStringLiteral("change the language"));
  });
  connect(fontSize_, &QComboBox::activated, this, [this](int index) {
    const int percent = fontSize_->itemData(index).toInt();
    if (state_ && percent != state_->preferences().current().fontScale)
      runDetached(state_->preferences().setFontScale(percent), QStringLiteral("change the font size"));
  });
  // The switches' changes go through the kit's step: a double-click toggles once.
  auto *changes = new RecordActions(record_kind::kPreferences, {}, this);
  changeThroughStep(
      startAtLogin_->switchButton(), changes, QStringLiteral("start_at_login"),
      [this](bool on) { return changeStartAtLogin(on); }, QStringLiteral("change start at login"));
  // The lambda keeps its own QPointer to the state, which turns null when the state is destroyed.
  // A task has to be returned either way, so nothingToDo() takes the setter's place then.
  changeThroughStep(
      keepRunning_->switchButton(), changes, QStringLiteral("minimize_to_system_tray"),
      [state = state_](bool on) { return state ? state->preferences().setMinimizeToSystemTray(on) : nothingToDo(); },
      QStringLiteral("change keep running"));
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Preferences)) sync();
    });
  retranslate();
  sync();
}

const QList<QString> &GeneralSettings::themeModes() {
  static const QList<QString> modes{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")};
  return modes;
}

// The position ties a code to its name in retranslate(): index 2 is "de" here and german() there.
// A code added or moved on one side only would make an entry show one language and select another.
const QList<QString> &GeneralSettings::languageCodes() {
  static const QList<QString> codes{QStringLiteral("en"), QStringLiteral("sq"), QStringLiteral("de"),
                                    QStringLiteral("sr"), QStringLiteral("fr")};
  return codes;
}

const QList<int> &GeneralSettings::fontScales() {
  static const QList<int> scales{90, 100, 110, 125};
  return scales;
}

// 100 takes the localised text for the default size; 110 reads "110%".
QString GeneralSettings::fontScaleLabel(int percent, const AppLocalizations &l10n) {
  return percent == 100 ? l10n.defaultPercent(percent) : QStringLiteral("%1%").arg(percent);
}

ToggleSwitch *GeneralSettings::startAtLoginSwitch() const { return startAtLogin_->switchButton(); }
ToggleSwitch *GeneralSettings::keepRunningSwitch() const { return keepRunning_->switchButton(); }

QWidget *GeneralSettings::fieldCard(const QString &icon, QLabel *label, QComboBox *box) {
  auto *column = new QVBoxLayout;
  column->setSpacing(6);
  applyTextStyle(label, &AppTypography::fieldLabel, TextTone::muted);
  label->setBuddy(box);
  column->addWidget(label);
  column->addWidget(box);
  return new SoftPanel(settingsIconRow(icon, column));
}

// Judges the outcome by the stored preference, not by a result of the setter. If on is true and
// startAtLogin still reads false after the wait, the message says that adding failed; if they
// agree, nothing is shown.
QCoro::Task<> GeneralSettings::changeStartAtLogin(bool on) {
  QPointer<GeneralSettings> self(this);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  QCoro::Task<> change = state->preferences().setStartAtLogin(on);
  co_await std::move(change);
  // The pane or the state can be destroyed while the change runs. Both are checked before the
  // preferences are read and before this is used for the message.
  if (!self || !state) co_return;
  // The desktop may not have taken the change: the switch shows what it did.
  if (state->preferences().current().startAtLogin == on) co_return;
  MessageBar::show(this, on ? QStringLiteral("Vemtor could not be added to the programs that start at login.")
                            : QStringLiteral("Vemtor could not be removed from the programs that start at login."));
}

void GeneralSettings::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  appearance_->setText(l10n.appearance());
  theme_->setSegmentText(1, l10n.light());
  theme_->setSegmentText(2, l10n.dark());
  languageLabel_->setText(l10n.language());
  language_->setAccessibleName(l10n.language());
  // Same order as languageCodes(), since the loop below writes each name to the entry at its own
  // index.
  const QStringList languages{l10n.english(), l10n.albanian(), l10n.german(), l10n.serbian(), l10n.french()};
  for (int i = 0; i < languages.size(); ++i) language_->setItemText(i, languages[i]);
  fontSizeLabel_->setText(l10n.fontSize());
  fontSize_->setAccessibleName(l10n.fontSize());
  for (int i = 0; i < fontScales().size(); ++i) fontSize_->setItemText(i, fontScaleLabel(fontScales()[i], l10n));
}

void GeneralSettings::sync() {
  if (!state_) return;
  const AppPreferences &prefs = state_->preferences().current();
  // The blockers last until the function returns. Without them, setting a control from the
  // preferences could emit its change signal and send the value just read back to the setter.
  const QSignalBlocker themeBlock(theme_);
  // indexOf() gives -1 for a mode that is not in the list; max() turns that into 0, so an unknown
  // mode shows as Auto.
  theme_->setSelected(std::max<qsizetype>(0, themeModes().indexOf(prefs.themeMode)));
  const QSignalBlocker languageBlock(language_);
  // Here -1 is passed on: a language outside the list leaves the box with no entry selected. The
  // font size box does the same, for instance with a stored 105.
  language_->setCurrentIndex(int(languageCodes().indexOf(prefs.language)));
  const QSignalBlocker fontBlock(fontSize_);
  fontSize_->setCurrentIndex(int(fontScales().indexOf(prefs.fontScale)));
  startAtLogin_->switchButton()->setOn(prefs.startAtLogin);
  keepRunning_->switchButton()->setOn(prefs.minimizeToSystemTray);
}

void GeneralSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  SettingsDetail::changeEvent(event);
}
