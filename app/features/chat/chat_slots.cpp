/*
 * Provides the conversation list, the composer with its reply row, and the view for when no chat
 * is selected. Data comes in through setters, while a click in the list goes straight to the
 * application state, which selects the chat and marks it read. Texts that depend on the language
 * are set by retranslate() rather than in the constructors, so the owner has to call it before
 * they appear.
 */
#include "features/chat/chat_slots.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/chat_display.h"
#include "features/chat/chat_widgets.h"
#include "l10n/app_localizations.h"
#include "shared/icons.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// ---- Conversation list.

ConversationList::ConversationList(QWidget *parent) : QWidget(parent), list_(new QListWidget) {
  setObjectName(QStringLiteral("conversationList"));
  list_->setFrameShape(QFrame::NoFrame);
  // Lets Qt measure one row for all, which holds because setChats gives each row the same height
  // of 48.
  list_->setUniformItemSizes(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  // itemClicked fires for the user's clicks only, so setCurrentRow in setChats does not lead back
  // into open().
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { open(item->data(Qt::UserRole).toLongLong()); });
}

// Titles are worked out before the comparison, so a renamed participant or a new language rebuilds
// the rows even when the ids are the same.
void ConversationList::setChats(const QList<ChatRoom> &chats, std::optional<qint64> activeId, qint64 userId) {
  QList<qint64> ids;
  QStringList titles;
  const AppLocalizations &texts = AppLocalizations::of(this);
  for (const ChatRoom &chat : chats) {
    ids.append(chat.id);
    titles.append(chat_display::chatDisplayTitle(chat_display::chatOtherParticipant(chat, userId), texts));
  }
  // The state notifies often; rows are made again only when the list itself changed.
  if (ids != ids_ || titles != titles_) {
    ids_ = ids;
    titles_ = titles;
    list_->clear();
    for (qsizetype i = 0; i < ids.size(); ++i) {
      auto *item = new QListWidgetItem(titles[i], list_);
      item->setData(Qt::UserRole, ids[i]);
      item->setSizeHint(QSize(0, 48));
    }
  }
  // With ids 4, 9, 2 and 9 active this is row 1. No active chat, or one not in the list, gives -1,
  // which clears the current row.
  const qsizetype active = activeId ? ids_.indexOf(*activeId) : -1;
  list_->setCurrentRow(int(active));
}

void ConversationList::open(qint64 chatId) {
  AppState *state = AppState::of(this);
  if (!state) return;
  state->selectChat(chatId);
  // Runs without being awaited, so opening a chat does not wait for the request.
  runDetached(state->markRead(chatId), QStringLiteral("mark chat read"));
}

// ---- Composer.

MessageComposer::MessageComposer(std::function<void()> onCancelReply, QWidget *parent)
    : QWidget(parent),
      replyRow_(new QWidget),
      reply_(new QLabel),
      cancelReply_(new ChatIconButton(QStringLiteral("close"))),
      hint_(new QLabel) {
  setObjectName(QStringLiteral("messageComposer"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 12);
  auto *replyLayout = new QHBoxLayout(replyRow_);
  replyLayout->setContentsMargins(0, 0, 0, 0);
  reply_->setObjectName(QStringLiteral("composerReply"));
  applyTextStyle(reply_, &AppTypography::bodySmall, TextTone::muted);
  replyLayout->addWidget(reply_, 1);
  cancelReply_->setObjectName(QStringLiteral("composerCancelReply"));
  replyLayout->addWidget(cancelReply_);
  column->addWidget(replyRow_);
  applyTextStyle(hint_, &AppTypography::composerText, TextTone::muted);
  column->addWidget(hint_);
  // The callback is moved into the connection and lives as long as it does; it must hold a
  // function, since it is called without a test.
  connect(cancelReply_, &QToolButton::clicked, this, [onCancelReply = std::move(onCancelReply)] { onCancelReply(); });
  replyRow_->hide();
}

// Without a target the row is hidden and its text cleared, so no old reply remains in the label.
void MessageComposer::setReplyTarget(const std::optional<ChatMessage> &target) {
  replyRow_->setVisible(target.has_value());
  reply_->setText(target ? target->sender.name + QStringLiteral(": ") + chat_display::messagePreview(target)
                         : QString());
}

// Visibility is asked relative to the composer, so the answer is right even while the composer or
// its window is not shown.
QString MessageComposer::replyText() const { return replyRow_->isVisibleTo(this) ? reply_->text() : QString(); }

void MessageComposer::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  cancelReply_->setLabel(texts.cancelReply());
  hint_->setText(texts.writePrivateMessage());
}

// ---- Empty state.

ChatEmptyState::ChatEmptyState(QWidget *parent) : QWidget(parent), icon_(new QLabel), text_(new QLabel) {
  setObjectName(QStringLiteral("chatEmptyState"));
  auto *column = new QVBoxLayout(this);
  // This stretch and the equal one at the end centre the icon and text vertically.
  column->addStretch(1);
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  applyTextStyle(text_, &AppTypography::bodyLarge, TextTone::muted);
  column->addWidget(text_);
  column->addStretch(1);
  icon_->setPixmap(
      tintedIcon(QStringLiteral("chat_bubble_outline"), 52, VemtorTheme::current().muted, devicePixelRatioF()));
}

void ChatEmptyState::retranslate() { text_->setText(AppLocalizations::of(this).selectPrivateChat()); }

// The icon's colour is fixed in its pixmap, so a theme change needs a newly tinted one; a repaint
// would keep the old colour.
void ChatEmptyState::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
    icon_->setPixmap(
        tintedIcon(QStringLiteral("chat_bubble_outline"), 52, VemtorTheme::current().muted, devicePixelRatioF()));
  QWidget::changeEvent(event);
}
