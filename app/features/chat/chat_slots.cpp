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

// ---- Thread.

MessageThread::MessageThread(ChatMessageActions actions, QWidget *parent)
    : QWidget(parent), actions_(std::move(actions)), list_(new QListWidget) {
  setObjectName(QStringLiteral("messageThread"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setWordWrap(true);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  connect(list_, &QListWidget::customContextMenuRequested, this, &MessageThread::showMenu);
}

void MessageThread::setMessages(const ChatRoom &chat, const QString &search, const QSet<qint64> &starred,
                                const QSet<qint64> &selected, const QMap<qint64, QString> &notes) {
  const QString needle = search.trimmed();
  shown_.clear();
  for (const ChatMessage &m : chat.messages)
    if (needle.isEmpty() || chat_display::messagePreview(m).contains(needle, Qt::CaseInsensitive)) shown_.append(m);
  QStringList lines;
  for (const ChatMessage &m : shown_) {
    QString line = m.sender.name + QStringLiteral(": ") + chat_display::messagePreview(m);
    if (starred.contains(m.id)) line.prepend(QStringLiteral("★ "));
    if (selected.contains(m.id)) line.prepend(QStringLiteral("✓ "));
    if (notes.contains(m.id)) line += QStringLiteral("\n") + notes.value(m.id);
    lines.append(line);
  }
  // The state notifies often; the rows (and the reader's scroll position) stay unless they changed.
  if (lines == lines_) return;
  const bool atBottom =
      lines_.isEmpty() || list_->verticalScrollBar()->value() == list_->verticalScrollBar()->maximum();
  lines_ = lines;
  list_->clear();
  list_->addItems(lines);
  if (atBottom) list_->scrollToBottom();
}

void MessageThread::showMenu(const QPoint &at) {
  const int row = list_->row(list_->itemAt(at));
  if (row < 0 || row >= shown_.size()) return;
  const ChatMessage message = shown_[row];
  const AppLocalizations &texts = AppLocalizations::of(this);
  QMenu menu(this);
  const auto add = [&](const QString &label, const ChatMessageActions::Action &action) {
    if (action) menu.addAction(label, this, [action, message] { action(message); });
  };
  add(texts.reply(), actions_.reply);
  add(texts.copy(), actions_.copy);
  add(texts.forward(), actions_.forward);
  add(texts.pin(), actions_.pin);
  add(texts.star(), actions_.star);
  add(texts.note(), actions_.note);
  add(texts.select(), actions_.select);
  add(texts.report(), actions_.report);
  add(texts.delete_(), actions_.remove);
  if (message.status == QLatin1String("failed")) add(QStringLiteral("Retry"), actions_.retry);
  menu.exec(list_->viewport()->mapToGlobal(at));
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
  connect(cancelReply_, &QToolButton::clicked, this, [onCancelReply = std::move(onCancelReply)] { onCancelReply(); });
  replyRow_->hide();
}

void MessageComposer::setReplyTarget(const std::optional<ChatMessage> &target) {
  replyRow_->setVisible(target.has_value());
  reply_->setText(target ? target->sender.name + QStringLiteral(": ") + chat_display::messagePreview(target)
                         : QString());
}

QString MessageComposer::replyText() const { return replyRow_->isVisibleTo(this) ? reply_->text() : QString(); }

void MessageComposer::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  cancelReply_->setLabel(texts.cancelReply());
  hint_->setText(texts.writePrivateMessage());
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
