/*
 * Reads the attachment cache's figures once on construction and writes them into the subtitle; a
 * click asks for confirmation, clears the cache, reads the figures again and reports success. Both
 * jobs are coroutines on the account of the shared AppState, so each checks after waiting that the
 * widget still exists. The text comes from info_ and loading_ through one method, which also
 * serves a language change. Separately, each resize or layout request decides whether the button
 * sits beside the texts or under them.
 */
#include "features/settings/chat_cache_settings.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/app_file_viewer.h"
#include "shared/busy_spinner.h"
#include "shared/confirm_dialog.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kButtonIcon = 18;
constexpr int kRowIcon = 24;
constexpr int kRowSpacing = 16;

// Called at construction and again when a clear ends, so the button gets the same icon both times.
void setCleaningIcon(QPushButton *button) {
  setThemedIcon(button, QStringLiteral("cleaning_services"), icon_colour::primary, kButtonIcon);
}
}  // namespace

ChatCacheSettings::ChatCacheSettings(QWidget *parent)
    : QWidget(parent), title_(plainLabel()), subtitle_(plainLabel()), clear_(new QPushButton) {
  setObjectName(QStringLiteral("chatCacheSettings"));
  state_ = AppState::of(this);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(4, 0, 0, 0);
  row_->setSpacing(kRowSpacing);
  row_->addWidget(new ThemedIcon(QStringLiteral("storage"), kRowIcon, icon_colour::muted), 0, Qt::AlignVCenter);
  texts_ = new QVBoxLayout;
  texts_->setSpacing(2);
  applyTextStyle(title_, &AppTypography::bodyLarge);
  applyTextWeight(title_, 600);
  title_->setWordWrap(true);
  subtitle_->setObjectName(QStringLiteral("cacheUsage"));
  applyTextStyle(subtitle_, &AppTypography::bodySmall, TextTone::muted);
  subtitle_->setWordWrap(true);
  texts_->addWidget(title_);
  texts_->addWidget(subtitle_);
  row_->addLayout(texts_, 1);
  clear_->setObjectName(QStringLiteral("clearCache"));
  setCleaningIcon(clear_);
  spinner_ = new ButtonSpinner(clear_, 16);
  connect(clear_, &QPushButton::clicked, this, [this] { runDetached(clear(), QStringLiteral("clear the cache")); });
  row_->addWidget(clear_, 0, Qt::AlignVCenter);
  retranslate();
  runDetached(refresh(), QStringLiteral("read the cache size"));
}

// The widget can be destroyed while the read is pending, so self is tested before a member is
// touched. The new figures replace the old ones in one go, after the read has succeeded.
QCoro::Task<> ChatCacheSettings::refresh() {
  QPointer<ChatCacheSettings> self(this);
  if (!state_) co_return;
  QCoro::Task<AttachmentCacheInfo> reading = state_->account().attachmentCacheInfo();
  const AttachmentCacheInfo info = co_await std::move(reading);
  if (!self) co_return;
  info_ = info;
  loading_ = false;
  retranslate();
}

// The button stays enabled during a clear, so clearing_ is what turns a second click away.
// Declining the question leaves everything as it was.
QCoro::Task<> ChatCacheSettings::clear() {
  QPointer<ChatCacheSettings> self(this);
  if (clearing_ || !state_) co_return;
  const AppLocalizations &l10n = AppLocalizations::of(this);
  QCoro::Task<bool> asking =
      confirmAction(this, l10n.clearCacheTitle(), l10n.clearCacheDescription(), l10n.clearCache(), l10n.cancel());
  const bool confirmed = co_await std::move(asking);
  // Widget and state are both checked again, since either may have gone while the question was
  // open.
  if (!self || !confirmed || !state_) co_return;
  setClearing(true);
  try {
    QCoro::Task<> clearing = state_->account().clearAttachmentCache();
    co_await std::move(clearing);
    // The figures from before stay until the new ones are read.
    QCoro::Task<> reading = refresh();
    co_await std::move(reading);
  } catch (...) {
    // Nothing is shown; the last figures stay.
    if (self) setClearing(false);
    // The failure goes on to the caller after the button is usable again, and no success message
    // is shown.
    throw;
  }
  if (!self) co_return;
  // The texts are looked up afresh, in whatever language is set by now.
  MessageBar::show(this, AppLocalizations::of(this).cacheCleared());
  setClearing(false);
}

void ChatCacheSettings::setClearing(bool clearing) {
  clearing_ = clearing;
  // Busy, it keeps the keyboard it got back from its question, shown busy: turned off, it would
  // hand it on to the next control, or to the rail.
  showBusy(clear_, clearing);
  spinner_->setSpinning(clearing);
  if (!clearing) setCleaningIcon(clear_);
}

void ChatCacheSettings::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  title_->setText(l10n.storageAndCache());
  clear_->setText(l10n.clearCache());
  subtitle_->setText(loading_ || !info_
                         ? l10n.cacheLoading()
                         : l10n.cacheUsageDescription(formatFileSize(info_->totalBytes), int(info_->fileCount)));
}

// With texts 120 wide and a button of 150 this gives 4 + 24 + 16 + 120 + 16 + 150 = 330. The
// result does not depend on where the button currently is, so moving it cannot flip the decision
// back.
int ChatCacheSettings::oneRowWidth() const {
  const QMargins margins = row_->contentsMargins();
  const int texts = qMax(title_->minimumSizeHint().width(), subtitle_->minimumSizeHint().width());
  return margins.left() + margins.right() + kRowIcon + kRowSpacing + texts + kRowSpacing + clear_->sizeHint().width();
}

void ChatCacheSettings::placeButton() {
  const bool below = width() > 0 && width() < oneRowWidth();
  // Moving the button causes another layout request, which comes back here; this return ends the
  // round.
  if (below == buttonBelow_) return;
  buttonBelow_ = below;
  if (below) {
    row_->removeWidget(clear_);
    texts_->addSpacing(8);
    texts_->addWidget(clear_, 0, Qt::AlignRight);
  } else {
    // The button goes first, which leaves the spacing as the last item. takeAt hands over
    // ownership, so the item is deleted here; left in place, each move would add another 8 pixels.
    texts_->removeWidget(clear_);
    // The spacing before it goes with it.
    delete texts_->takeAt(texts_->count() - 1);
    row_->addWidget(clear_, 0, Qt::AlignVCenter);
  }
}

void ChatCacheSettings::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeButton();
}

bool ChatCacheSettings::event(QEvent *event) {
  // A new text, language or text size changes what fits on one row.
  if (event->type() == QEvent::LayoutRequest) placeButton();
  return QWidget::event(event);
}

void ChatCacheSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
