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
  list_->setUniformItemSizes(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { open(item->data(Qt::UserRole).toLongLong()); });
}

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
  const qsizetype active = activeId ? ids_.indexOf(*activeId) : -1;
  list_->setCurrentRow(int(active));
}

void ConversationList::open(qint64 chatId) {
  AppState *state = AppState::of(this);
  if (!state) return;
  state->selectChat(chatId);
  runDetached(state->markRead(chatId), QStringLiteral("mark chat read"));
}

// ---- Selection toolbar.

MessageSelectionToolbar::MessageSelectionToolbar(ChatSelectionActions actions, QWidget *parent)
    : QWidget(parent),
      count_(new QLabel),
      clear_(new QPushButton),
      copy_(new QPushButton),
      forward_(new QPushButton),
      star_(new QPushButton),
      delete_(new QPushButton) {
  setObjectName(QStringLiteral("messageSelectionToolbar"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 12);
  count_->setObjectName(QStringLiteral("selectionCount"));
  applyTextStyle(count_, &AppTypography::buttonLabel);
  row->addWidget(count_, 1);
  const std::pair<QPushButton *, std::function<void()>> buttons[] = {{clear_, actions.clear},
                                                                     {copy_, actions.copy},
                                                                     {forward_, actions.forward},
                                                                     {star_, actions.star},
                                                                     {delete_, actions.remove}};
  for (const auto &[button, action] : buttons) {
    button->setProperty("variant", QStringLiteral("text"));
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, [action] {
      if (action) action();
    });
  }
}

void MessageSelectionToolbar::setCount(int count) { count_->setText(QString::number(count)); }

QString MessageSelectionToolbar::countText() const { return count_->text(); }

void MessageSelectionToolbar::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  clear_->setText(texts.clear());
  copy_->setText(texts.copy());
  forward_->setText(texts.forward());
  star_->setText(texts.star());
  delete_->setText(texts.delete_());
}

// ---- Empty state.

ChatEmptyState::ChatEmptyState(QWidget *parent) : QWidget(parent), icon_(new QLabel), text_(new QLabel) {
  setObjectName(QStringLiteral("chatEmptyState"));
  auto *column = new QVBoxLayout(this);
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

void ChatEmptyState::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
    icon_->setPixmap(
        tintedIcon(QStringLiteral("chat_bubble_outline"), 52, VemtorTheme::current().muted, devicePixelRatioF()));
  QWidget::changeEvent(event);
}
