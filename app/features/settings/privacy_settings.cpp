/*
 * Builds the privacy pane: a drop-down for each visibility setting, the blocked users with their
 * Unblock buttons, and the tile for deleting the account. AppState holds the values and the
 * widgets mirror them: its changed signal leads to syncVisibilities() or syncBlocked(), depending
 * on the area touched. A choice in a box goes straight to the preferences, while an unblock runs
 * through unblocks_ under the user's id as key. Texts are set in retranslate(), which the
 * constructor and a language change both call and which ends with both syncs.
 */
#include "features/settings/privacy_settings.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/account_deletion_tile.h"
#include "l10n/app_localizations.h"
#include "shared/brand_views.h"
#include "shared/button_variant.h"
#include "shared/elided_text.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/record_focus.h"
#include "shared/step_controls.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The values of every visibility choice, in the order the boxes offer them.
const QStringList &visibilityValues() {
  // The position in this list is also the item's index in each box, so retranslate() must name the
  // choices in the same order.
  static const QStringList values{QStringLiteral("everyone"), QStringLiteral("contacts"), QStringLiteral("nobody")};
  return values;
}

QString currentValue(const AppPreferences &preferences, PrivacySettings::Visibility which) {
  // There is no default case, so a compiler that checks switches over enums can point out a
  // Visibility added without its preference.
  switch (which) {
    case PrivacySettings::Visibility::LastSeen:
      return preferences.lastSeenVisibility;
    case PrivacySettings::Visibility::ProfilePicture:
      return preferences.profilePictureVisibility;
    case PrivacySettings::Visibility::About:
      return preferences.aboutVisibility;
  }
  return {};
}

// A card of a blocked user: the company's avatar, the name over the company and Unblock beside
// them, or under them where the card is too narrow to show a useful part of the name beside it.
class BlockedCard : public SoftPanel {
 public:
  BlockedCard(const UserProfile &user, const QString &unblockText, std::function<void()> unblock)
      : row_(new QHBoxLayout), below_(new QHBoxLayout), button_(new QPushButton(unblockText)) {
    setObjectName(QStringLiteral("blockedUser%1").arg(user.id));
    row_->setSpacing(kSpacing);
    row_->addWidget(new CompanyAvatar(user.company, kAvatarRadius), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Names of any length: cut to the card's width, whole on hover and to screen readers.
    auto *name = new ElidedText(1);
    name->setObjectName(QStringLiteral("blockedName"));
    name->setText(user.name);
    setPlainToolTip(name, user.name);
    applyTextStyle(name, &AppTypography::bodyLarge);
    applyTextWeight(name, 900);
    texts->addWidget(name);
    auto *company = new ElidedText(1);
    company->setObjectName(QStringLiteral("blockedCompany"));
    company->setText(user.company.companyName);
    setPlainToolTip(company, user.company.companyName);
    applyTextStyle(company, &AppTypography::bodySmall, TextTone::muted);
    texts->addWidget(company);
    row_->addLayout(texts, 1);
    button_->setObjectName(QStringLiteral("unblock"));
    button_->setAccessibleName(unblockText);
    setButtonVariant(button_, ButtonVariant::Text);
    QObject::connect(button_, &QPushButton::clicked, this, std::move(unblock));
    // The button starts beside the name. below_ holds only a stretch until resizeEvent() moves the
    // button there, and that stretch keeps it at the right edge.
    row_->addWidget(button_, 0, Qt::AlignVCenter);
    below_->addStretch(1);
    column()->addLayout(row_);
    column()->addLayout(below_);
  }

 protected:
  void resizeEvent(QResizeEvent *event) override {
    SoftPanel::resizeEvent(event);
    const QMargins margins = column()->contentsMargins();
    const int inner = width() - margins.left() - margins.right();
    // What is left for the name after the avatar (twice its radius, 44), the two gaps around the
    // texts (28) and the button. With a button 80 wide, an inner width of 292 leaves exactly 140
    // and keeps it beside; 291 sends it below.
    const int besideRoom = inner - 2 * kAvatarRadius - 2 * kSpacing - button_->sizeHint().width();
    const bool beside = besideRoom >= kNameRoom;
    // Where the button is now is read from row_ itself. When the place already fits, nothing is
    // touched, so the resize that a move may cause ends here instead of moving the button again.
    if (beside == (row_->indexOf(button_) >= 0)) return;
    if (beside) {
      below_->removeWidget(button_);
      row_->addWidget(button_, 0, Qt::AlignVCenter);
    } else {
      row_->removeWidget(button_);
      below_->addWidget(button_);
    }
  }

 private:
  static constexpr int kSpacing = 14;
  static constexpr int kAvatarRadius = 22;
  // The room a name needs beside Unblock to read as more than a few letters.
  static constexpr int kNameRoom = 140;

  QHBoxLayout *row_;
  QHBoxLayout *below_;
  QPushButton *button_;
};

QWidget *blockedCard(const UserProfile &user, const QString &unblockText, std::function<void()> unblock) {
  return new BlockedCard(user, unblockText, std::move(unblock));
}

// The arguments are copies, so a running request depends neither on the pane nor on the lambda
// that started it. If the state is already gone, nothing is sent.
QCoro::Task<> unblockUser(QPointer<AppState> state, qint64 id) {
  if (!state) co_return;
  QCoro::Task<> unblocking = state->account().unblockUser(id);
  co_await std::move(unblocking);
}

}  // namespace

PrivacySettings::PrivacySettings(QWidget *parent)
    : SettingsDetail(
          QStringLiteral("lock"), [](const AppLocalizations &l10n) { return l10n.privacy(); }, parent),
      whoCanSee_(settingsHeader()),
      blockedHeader_(settingsHeader()),
      blocked_(new QWidget),
      blockedColumn_(new QVBoxLayout(blocked_)) {
  setObjectName(QStringLiteral("privacySettings"));
  state_ = AppState::of(this);
  // Long headers (German, large text) wrap instead of widening the pane past its window.
  whoCanSee_->setWordWrap(true);
  blockedHeader_->setWordWrap(true);
  addRow(whoCanSee_);
  // The index is the Visibility value itself: choose(), syncVisibilities() and retranslate() find
  // the box and label of a setting by casting between the two.
  for (size_t i = 0; i < boxes_.size(); ++i) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 0, 0, 0);
    labels_[i] = plainLabel();
    applyTextStyle(labels_[i], &AppTypography::bodyLarge);
    applyTextWeight(labels_[i], 900);
    // A long title (German, large text) wraps beside its drop-down instead of widening the pane.
    labels_[i]->setWordWrap(true);
    line->addWidget(labels_[i], 1);
    boxes_[i] = new QComboBox;
    boxes_[i]->setObjectName(QStringLiteral("visibility%1").arg(i));
    boxes_[i]->setMinimumWidth(160);
    // The items start without text and carry the server's value as data; retranslate() fills in
    // the names, so a change of language never touches the values.
    for (const QString &value : visibilityValues()) boxes_[i]->addItem(QString(), value);
    // activated comes only from a choice by the user. currentIndexChanged would also fire when
    // syncVisibilities() sets the box, and a value just received would go through choose() again.
    connect(boxes_[i], &QComboBox::activated, this, [this, i](int index) { choose(Visibility(i), index); });
    line->addWidget(boxes_[i]);
    addRow(new SoftPanel(row));
  }
  addRow(blockedHeader_);
  blocked_->setObjectName(QStringLiteral("blockedUsers"));
  blockedColumn_->setContentsMargins(0, 0, 0, 0);
  blockedColumn_->setSpacing(0);
  addRow(blocked_);
  deletion_ = new AccountDeletionTile(this);
  addRow(deletion_);
  // The unblocks go through the kit's step: one request per blocked user, whose button is off
  // until the answer is in the list. After a failure the blocked users load again (with the full
  // refresh, which holds them): the server may have unblocked after all.
  QPointer<PrivacySettings> self(this);
  unblocks_ = new RecordActions(record_kind::kBlockedUser,
                                {[state = state_] { return refreshAllOf(state); },
                                 [self](const QString &text) {
                                   if (self) MessageBar::show(self, text);
                                 }},
                                this);
  // Any change of the busy state goes over all Unblock buttons, each of which finds its user by
  // the "userKey" that syncBlocked() put on it.
  connect(unblocks_, &RecordActions::busyChanged, this, [this] {
    for (QPushButton *button : blocked_->findChildren<QPushButton *>(QStringLiteral("unblock")))
      showBusy(button, unblocks_->isBusy(button->property("userKey").toString()));
  });
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Preferences)) syncVisibilities();
      if (changes.touches(StateArea::Account)) syncBlocked();
    });
  // Gives the widgets their first texts and, through the two syncs, their first values. The boxes,
  // the labels and unblocks_ are all used on the way, so they must exist before this call.
  retranslate();
}

void PrivacySettings::choose(Visibility which, int index) {
  if (!state_ || index < 0) return;
  const QString value = boxes_[size_t(which)]->itemData(index).toString();
  // Choosing the value that is already set sends nothing, since activated also comes when the user
  // picks the same item again.
  if (value == currentValue(state_->preferences().current(), which)) return;
  // Only the chosen field is named; the other two stay as they are.
  std::optional<QString> about, lastSeen, picture;
  if (which == Visibility::About) about = value;
  if (which == Visibility::LastSeen) lastSeen = value;
  if (which == Visibility::ProfilePicture) picture = value;
  runDetached(state_->preferences().setPrivacy(about, lastSeen, picture), QStringLiteral("change a privacy setting"));
}

void PrivacySettings::syncVisibilities() {
  if (!state_) return;
  // indexOf() gives -1 for a value that is not among the choices. Raised to 0, it selects the
  // first item, where -1 would leave the box blank.
  for (size_t i = 0; i < boxes_.size(); ++i)
    boxes_[i]->setCurrentIndex(std::max<qsizetype>(
        0, visibilityValues().indexOf(currentValue(state_->preferences().current(), Visibility(i)))));
}

void PrivacySettings::syncBlocked() {
  // The cards are gathered before they are removed because RecordFocus needs the old rows to note
  // where the keyboard is. The notice for an empty list has no "userKey" and so is not taken for a
  // card.
  QList<QWidget *> rows;
  for (int i = 0; i < blockedColumn_->count(); ++i)
    if (QWidget *row = blockedColumn_->itemAt(i)->widget(); row && row->property("userKey").isValid()) rows.append(row);
  RecordFocus focus(blocked_, rows);
  // These pointers are about to dangle; from here on the list gathers the new cards for restore().
  rows.clear();
  while (QLayoutItem *item = blockedColumn_->takeAt(0)) {
    // The layout item does not own its widget, so both are deleted, the widget first while the
    // item can still name it. Deleting at once means the busyChanged handler's findChildren()
    // meets no button of the old list.
    delete item->widget();
    delete item;
  }
  const AppLocalizations &l10n = AppLocalizations::of(this);
  const QList<UserProfile> users = state_ ? state_->account().blockedUsers() : QList<UserProfile>();
  // Also the case without a state. The restore() here gets an empty list, as no card is left to
  // take the keyboard.
  if (users.isEmpty()) {
    auto *none = plainLabel(l10n.noBlockedUsers());
    none->setObjectName(QStringLiteral("noBlockedUsers"));
    applyTextStyle(none, &AppTypography::bodyMedium, TextTone::muted);
    blockedColumn_->addWidget(new SoftPanel(none));
    focus.restore(rows);
    return;
  }
  for (const UserProfile &user : users) {
    // The key is the id as text, since unblocks_ and the row marks work with strings; user 42
    // becomes "42", and the change turns it back into a number for the request.
    const QString key = QString::number(user.id);
    QWidget *card = blockedCard(user, l10n.unblock(), [this, key] {
      // The change captures copies of the state pointer and the key and not the pane, so it can
      // still run when the pane has been closed.
      std::function<QCoro::Task<>()> change = [state = state_, key] { return unblockUser(state, key.toLongLong()); };
      unblocks_->start(key, std::move(change), QStringLiteral("unblock a user"));
    });
    // The key goes on the button for the busyChanged handler and on the card for the gathering of
    // rows at the top of this method; leaving out either breaks that lookup.
    auto *button = card->findChild<QPushButton *>(QStringLiteral("unblock"));
    button->setProperty("userKey", key);
    showBusy(button, unblocks_->isBusy(key));
    card->setProperty("userKey", key);
    RecordFocus::markRow(card, key);
    blockedColumn_->addWidget(card);
    rows.append(card);
  }
  focus.restore(rows);
}

void PrivacySettings::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  whoCanSee_->setText(l10n.whoCanSeeInfo());
  labels_[size_t(Visibility::LastSeen)]->setText(l10n.lastSeenAndOnline());
  labels_[size_t(Visibility::ProfilePicture)]->setText(l10n.profilePicture());
  labels_[size_t(Visibility::About)]->setText(l10n.about());
  // An item's index ties its name to its value. If this order left that of visibilityValues(), a
  // box would show one choice and send another.
  const QStringList names{l10n.everyone(), l10n.contacts(), l10n.nobody()};
  for (size_t i = 0; i < boxes_.size(); ++i) {
    for (int v = 0; v < names.size(); ++v) boxes_[i]->setItemText(v, names[v]);
    boxes_[i]->setAccessibleName(labels_[i]->text());
  }
  blockedHeader_->setText(l10n.blockedContacts());
  syncVisibilities();
  // The cards and the empty notice get their texts when they are made, so a new language needs the
  // whole list built again.
  syncBlocked();
}

void PrivacySettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  SettingsDetail::changeEvent(event);
}
