#include "features/settings/chat_cache_settings.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/app_file_viewer.h"
#include "shared/busy_spinner.h"
#include "shared/confirm_dialog.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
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

void setCleaningIcon(QPushButton *button) {
  setThemedIcon(button, QStringLiteral("cleaning_services"), icon_colour::primary, kButtonIcon);
}
}  // namespace

ChatCacheSettings::ChatCacheSettings(QWidget *parent)
    : QWidget(parent), title_(plainLabel()), subtitle_(plainLabel()), clear_(new QPushButton) {
  setObjectName(QStringLiteral("chatCacheSettings"));
  state_ = AppState::of(this);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 0, 0);
  row->setSpacing(16);
  row->addWidget(new ThemedIcon(QStringLiteral("storage"), 24, icon_colour::muted), 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  applyTextStyle(title_, &AppTypography::bodyLarge);
  applyTextWeight(title_, 600);
  title_->setWordWrap(true);
  subtitle_->setObjectName(QStringLiteral("cacheUsage"));
  applyTextStyle(subtitle_, &AppTypography::bodySmall, TextTone::muted);
  subtitle_->setWordWrap(true);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);
  clear_->setObjectName(QStringLiteral("clearCache"));
  setCleaningIcon(clear_);
  spinner_ = new ButtonSpinner(clear_, 16);
  connect(clear_, &QPushButton::clicked, this, [this] { runDetached(clear(), QStringLiteral("clear the cache")); });
  row->addWidget(clear_, 0, Qt::AlignVCenter);
  retranslate();
  runDetached(refresh(), QStringLiteral("read the cache size"));
}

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

QCoro::Task<> ChatCacheSettings::clear() {
  QPointer<ChatCacheSettings> self(this);
  if (clearing_ || !state_) co_return;
  const AppLocalizations &l10n = AppLocalizations::of(this);
  QCoro::Task<bool> asking =
      confirmAction(this, l10n.clearCacheTitle(), l10n.clearCacheDescription(), l10n.clearCache(), l10n.cancel());
  const bool confirmed = co_await std::move(asking);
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
    throw;
  }
  if (!self) co_return;
  MessageBar::show(this, AppLocalizations::of(this).cacheCleared());
  setClearing(false);
}

void ChatCacheSettings::setClearing(bool clearing) {
  clearing_ = clearing;
  clear_->setEnabled(!clearing);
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

void ChatCacheSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
