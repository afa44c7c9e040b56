/*
 * Drives the preference switches from one table, flags(): the constructor adds a row per entry,
 * and retranslate(), sync() and flagSwitch() find the row again by the same index. A flipped
 * switch sends a changed copy of the whole record, and the state's changed signal brings the
 * stored values back through sync(). The device card runs apart from this: its button starts a
 * registration through changes_, whose busy signal drives the spinner, and the outcome appears in
 * the message bar.
 */
#include "features/settings/notification_settings.h"

#include "core/notifications/notification_service.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "shared/toggle_switch.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// start() and busy() have to use the same key; with different ones the button would not show that
// a registration runs.
const QString kDeviceKey = QStringLiteral("device");
// The switches before the "Channels" header, and before the "Business updates" one.
constexpr int kChannelsAt = 5;
// Both constants are indices into flags(): 0 to 4 stand above the first header, 5 to 7 (push,
// email, inbox) under "Channels", 8 to 13 under "Business updates". Inserting or removing an entry
// before one of these points means moving the constant too.
constexpr int kBusinessAt = 8;
}  // namespace

const QList<NotificationSettings::Flag> &NotificationSettings::flags() {
  using N = NotificationPreferences;
  using L = AppLocalizations;
  // The key serves as the row's object name, as the key of its change step and for lookup in
  // flagSwitch(). Titles are held as member functions rather than strings, so retranslate() can
  // call them on the current language. Reordering entries reorders the switches.
  static const QList<Flag> table{
      {"new_messages", &N::newMessages, &L::newMessages, &L::newMessagesSubtitle},
      {"load_matches", &N::loadMatches, &L::matchingLoads, &L::matchingLoadsSubtitle},
      {"load_status_updates", &N::loadStatusUpdates, &L::loadStatusUpdates, &L::loadStatusUpdatesSubtitle},
      {"safety_alerts", &N::safetyAlerts, &L::safetyAlerts, &L::safetyAlertsSubtitle},
      {"sound_enabled", &N::soundEnabled, &L::sounds, &L::soundsSubtitle},
      {"push_enabled", &N::pushEnabled, &L::pushNotifications, &L::pushNotificationsSubtitle},
      {"email_enabled", &N::emailEnabled, &L::emailNotifications, &L::emailNotificationsSubtitle},
      {"inbox_enabled", &N::inboxEnabled, &L::inAppInbox, &L::inAppInboxSubtitle},
      {"verification_updates", &N::verificationUpdates, &L::verification, &L::verificationSubtitle},
      {"expiry_updates", &N::expiryUpdates, &L::postExpiry, &L::postExpirySubtitle},
      {"support_updates", &N::supportUpdates, &L::support, &L::supportSubtitle},
      {"billing_updates", &N::billingUpdates, &L::billing, &L::billingSubtitle},
      {"advertising_updates", &N::advertisingUpdates, &L::advertising, &L::advertisingSubtitle},
      {"security_updates", &N::securityUpdates, &L::security, &L::securitySubtitle},
  };
  return table;
}

// state_ is set in the initialiser list because deviceCard(), called in the body, already needs it
// to find the notification service. That call also creates the labels and the button that
// retranslate() writes to at the end.
NotificationSettings::NotificationSettings(QWidget *parent)
    : SettingsDetail(
          QStringLiteral("notifications_none"), [](const AppLocalizations &l10n) { return l10n.notifications(); },
          parent),
      state_(AppState::of(this)) {
  setObjectName(QStringLiteral("notificationSettings"));
  addRow(deviceCard());
  channels_ = settingsHeader();
  business_ = settingsHeader();
  // Each switch's change goes through the kit's step: a double-click flips it once.
  auto *flips = new RecordActions(record_kind::kNotificationPreferences, {}, this);
  for (int i = 0; i < flags().size(); ++i) {
    if (i == kChannelsAt) addRow(channels_);
    if (i == kBusinessAt) addRow(business_);
    auto *row = new SettingsSwitchRow;
    row->setObjectName(QString::fromLatin1(flags()[i].key));
    const auto member = flags()[i].member;
    // The lambda keeps its own copy of the member pointer, so it still names this row's flag after
    // the loop. It ignores the switch's new position because flip() inverts the stored value.
    changeThroughStep(
        row->switchButton(), flips, QString::fromLatin1(flags()[i].key), [this, member](bool) { return flip(member); },
        QStringLiteral("save the notification settings"));
    rows_.append(row);
    addRow(new SoftPanel(row));
  }
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Preferences)) sync();
    });
  retranslate();
  sync();
}

QWidget *NotificationSettings::deviceCard() {
  auto *card = new QWidget;
  card->setObjectName(QStringLiteral("notificationDeviceCard"));
  auto *row = new QHBoxLayout(card);
  row->setContentsMargins(4, 0, 0, 0);
  row->setSpacing(16);
  row->addWidget(new ThemedIcon(QStringLiteral("phonelink_ring"), 28, icon_colour::primary), 0, Qt::AlignTop);
  auto *column = new QVBoxLayout;
  column->setSpacing(4);
  deviceTitle_ = plainLabel();
  applyTextStyle(deviceTitle_, &AppTypography::bodyLarge);
  applyTextWeight(deviceTitle_, 900);
  deviceTitle_->setWordWrap(true);
  deviceText_ = plainLabel();
  applyTextStyle(deviceText_, &AppTypography::bodySmall, TextTone::muted);
  deviceText_->setWordWrap(true);
  enable_ = new QPushButton;
  enable_->setObjectName(QStringLiteral("enableNotifications"));
  setButtonVariant(enable_, ButtonVariant::Filled);
  spinner_ = new ButtonSpinner(enable_, 18);
  // Registering this device is the pane's one change: one at a time, through the kit's step.
  changes_ = new RecordActions(record_kind::kPushDevice, {}, this);
  connect(changes_, &RecordActions::busyChanged, this, &NotificationSettings::showBusy);
  connect(enable_, &QPushButton::clicked, this, [this] {
    changes_->start(
        kDeviceKey, [this] { return enableForCurrentDevice(); }, QStringLiteral("enable notifications"));
  });
  column->addWidget(deviceTitle_);
  column->addWidget(deviceText_);
  column->addSpacing(6);
  column->addWidget(enable_, 0, Qt::AlignLeft);
  row->addLayout(column, 1);
  // Where push cannot work the card says so before anything is pressed. The push client of a
  // computer without a push service answers at once.
  if (NotificationService *service = state_ ? NotificationService::of(state_) : nullptr) {
    // showDeviceSupport() writes to deviceText_ and enable_, so both are created before this
    // point. Connecting before the check starts means an answer given at once is not missed.
    connect(service, &NotificationService::pushSupportKnown, this, &NotificationSettings::showDeviceSupport);
    if (!service->pushSupported()) runDetached(service->checkPushSupport(), QStringLiteral("check push support"));
  }
  return new SoftPanel(card);
}

// Without a state or a service the result is false, so the card keeps its ordinary text and its
// button.
bool NotificationSettings::pushUnavailable() const {
  const NotificationService *service = state_ ? NotificationService::of(state_) : nullptr;
  return service && service->pushSupported() == false;
}

// Runs from retranslate() and again when the support answer arrives. Where push is unavailable the
// button is hidden, leaving the explanation as the card's only content below the title.
void NotificationSettings::showDeviceSupport() {
  const bool unavailable = pushUnavailable();
  deviceText_->setText(unavailable ? NotificationService::kNotAvailableHere
                                   : QStringLiteral("Grant system permission and securely register this device for "
                                                    "push notifications."));
  enable_->setVisible(!unavailable);
}

// Compares the characters of the key, not the pointers, so a key from another string works as
// well. An unknown key gives nullptr, which the caller has to expect.
ToggleSwitch *NotificationSettings::flagSwitch(const char *key) const {
  for (int i = 0; i < flags().size(); ++i)
    if (qstrcmp(flags()[i].key, key) == 0) return rows_[i]->switchButton();
  return nullptr;
}

void NotificationSettings::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  // The device card's texts read the same in every language.
  deviceTitle_->setText(QStringLiteral("Enable notifications on this device"));
  showDeviceSupport();
  // During a registration the button's look belongs to showBusy(), which passes the label along
  // itself, so the text is not overwritten here. The accessible name is set regardless and stays
  // the same throughout.
  if (!busy()) enable_->setText(QStringLiteral("Enable"));
  enable_->setAccessibleName(QStringLiteral("Enable"));
  channels_->setText(l10n.channels());
  business_->setText(l10n.businessUpdates());
  for (int i = 0; i < flags().size(); ++i)
    rows_[i]->setTexts((l10n.*flags()[i].title)(), (l10n.*flags()[i].subtitle)());
}

// Without a state the switches show the values of a default-constructed record.
void NotificationSettings::sync() {
  const NotificationPreferences record =
      state_ ? state_->preferences().notificationPreferences() : NotificationPreferences{};
  for (int i = 0; i < flags().size(); ++i) rows_[i]->switchButton()->setOn(record.*(flags()[i].member));
}

// An ordinary function that returns the setter's task, so the record is copied and changed before
// any waiting. If soundEnabled is stored as true, the copy carries false there and the other
// thirteen flags as they were. Starting from the stored record rather than from the switches keeps
// another switch's unsaved position out of the request.
QCoro::Task<> NotificationSettings::flip(bool NotificationPreferences::*member) {
  if (!state_) return nothingToDo();
  // The preferences as the state holds them when the change begins.
  NotificationPreferences next = state_->preferences().notificationPreferences();
  next.*member = !(next.*member);
  // A refused save puts the switch back through the state; the pane says nothing more.
  return state_->preferences().updateNotificationPreferences(next);
}

// changes_ is null until deviceCard() has run; until then nothing counts as busy.
bool NotificationSettings::busy() const { return changes_ && changes_->runs(kDeviceKey); }

// Called at each busyChanged, so it handles both the start and the end of a registration. The
// leading :: reaches the shared function of the same name, which this method would otherwise hide.
void NotificationSettings::showBusy() {
  ::showBusy(enable_, busy());
  showButtonBusy(enable_, spinner_, busy(), QStringLiteral("Enable"));
}

// With no state or service, nothing is requested and the user gets the general failure message.
QCoro::Task<> NotificationSettings::enableForCurrentDevice() {
  QPointer<NotificationSettings> self(this);
  QPointer<AppState> state = state_;
  NotificationService *service = state ? NotificationService::of(state) : nullptr;
  // The service can go away during the wait, so lastError() is later read through this guarded
  // pointer and not through service.
  QPointer<NotificationService> guarded(service);
  bool enabled = false;
  if (service) {
    // service is only non-null when state is, so state->api() needs no check of its own.
    QCoro::Task<bool> enabling = service->enableForCurrentDevice(state->api());
    enabled = co_await std::move(enabling);
  }
  // this is used for the message below, so a pane closed during the wait ends here without showing
  // the outcome.
  if (!self) co_return;
  const std::optional<QString> reason = guarded ? guarded->lastError() : std::nullopt;
  // Success comes first, then the service's own reason if it has a non-empty one, then the general
  // advice. A lost service counts as having no reason.
  MessageBar::show(this, enabled ? QStringLiteral("Notifications are enabled on this device.")
                         : reason && !reason->isEmpty()
                             ? *reason
                             : QStringLiteral("Notifications could not be enabled. Allow them in your browser or "
                                              "system settings, then try again."));
}

void NotificationSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  SettingsDetail::changeEvent(event);
}
