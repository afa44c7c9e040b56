/*
 * Turns messages into a user's decision and then, for forwarding and sharing, into requests. The
 * two dialogs only hold an answer: their coroutines open them through awaitDialog with a small
 * reader function, and the caller acts on the optional value that comes back. Forwarding picks
 * targets first and then starts one task for each; sharing downloads the attachment before handing
 * it on. Both may outlive the widget that started them, so QPointer guards are tested after a wait
 * before that widget is used again. Errors arrive as exceptions and end as text in the message
 * bar.
 */
#include "features/chat/actions/message_operations.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/platform/vemtor_share_service.h"
#include "core/state/app_state.h"
#include "features/chat/actions/forward_chat_picker.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/plain_text_height.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

// Walks the loaded messages rather than the set, so an id without a loaded message adds nothing
// and the order of selection plays no part: ids 12, -3 and 7 come out as -3, 7, 12.
QList<ChatMessage> selectedMessages(const ChatRoom &chat, const QSet<qint64> &ids) {
  QList<ChatMessage> out;
  for (const ChatMessage &m : chat.messages)
    if (ids.contains(m.id)) out.append(m);
  // A stable sort keeps messages with equal ids in the conversation's order.
  std::stable_sort(out.begin(), out.end(), [](const ChatMessage &a, const ChatMessage &b) { return a.id < b.id; });
  return out;
}

bool isLocalOnlyMessage(const ChatMessage &message) { return message.id < 0; }

// ---- Delete chooser.

namespace {

// The placeholder case is tested first, so it wins whatever the count: three messages with one
// placeholder get the placeholder text, not "these 3 messages". It matches canDeleteForEveryone,
// which refuses such a selection.
QString deleteExplanation(const QList<ChatMessage> &messages) {
  const bool someDeleted =
      std::any_of(messages.cbegin(), messages.cend(), [](const ChatMessage &m) { return m.isDeletedForEveryone; });
  if (someDeleted) return QStringLiteral("Deleted-message placeholders can only be removed for you.");
  if (messages.size() == 1) return QStringLiteral("Choose how to delete this message.");
  return QStringLiteral("Choose how to delete these %1 messages.").arg(messages.size());
}

// The empty test is needed because all_of is true for an empty range. The user test comes before
// the lambda, which reads the id without checking it.
bool canDeleteForEveryone(const QList<ChatMessage> &messages, std::optional<qint64> userId) {
  return !messages.isEmpty() && userId && std::all_of(messages.cbegin(), messages.cend(), [&](const ChatMessage &m) {
    return m.sender.id == *userId && !m.isDeletedForEveryone;
  });
}

// None stands for both a missing state and a missing user; the delete chooser then keeps "Delete
// for everyone" disabled.
std::optional<qint64> signedInUserId(const QWidget *context) {
  const AppState *state = AppState::of(context);
  if (!state || !state->session().user()) return std::nullopt;
  return state->session().user()->id;
}

}  // namespace

DeleteMessageDialog::DeleteMessageDialog(const QList<ChatMessage> &messages, std::optional<qint64> userId,
                                         QWidget *parent)
    : QDialog(parent),
      text_(plainLabel(deleteExplanation(messages))),
      cancel_(new QPushButton),
      forMe_(new QPushButton(QStringLiteral("Delete for me"))),
      forEveryone_(new QPushButton(QStringLiteral("Delete for everyone"))) {
  setObjectName(QStringLiteral("deleteMessageDialog"));
  const AppLocalizations &texts = AppLocalizations::of(parent);
  setWindowTitle(texts.deleteMessageQuestion());
  setModal(true);
  auto *title = plainLabel(texts.deleteMessageQuestion());
  QVBoxLayout *column = dialogColumn(this, DialogKind::DeleteMessage, title);
  text_->setWordWrap(true);
  applyTextStyle(text_, &AppTypography::bodyMedium, TextTone::muted);
  column->addWidget(text_);
  cancel_->setText(texts.cancel());
  forMe_->setObjectName(QStringLiteral("deleteForMe"));
  forEveryone_->setObjectName(QStringLiteral("deleteForEveryone"));
  // The button stays visible but disabled, so the explanation above it has something to refer to.
  forEveryone_->setEnabled(canDeleteForEveryone(messages, userId));
  // Deleting cannot be undone, so Enter presses nothing.
  column->addLayout(
      dialogButtonRow({.secondary = {cancel_, forMe_}, .primary = forEveryone_, .primaryIsDefault = false}));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // The choice is stored before accept(), because accept() finishes the dialog and whoever waits
  // for it may read the choice from then on. Cancel and Escape go through reject() and leave it
  // empty.
  connect(forMe_, &QPushButton::clicked, this, [this] {
    choice_ = MessageDeleteAction::me;
    accept();
  });
  connect(forEveryone_, &QPushButton::clicked, this, [this] {
    choice_ = MessageDeleteAction::everyone;
    accept();
  });
  // At least 420 wide: a hint of 380 becomes 420, while 510 stays 510.
  resize(std::max(420, sizeHint().width()), sizeHint().height());
}

QString DeleteMessageDialog::explanation() const { return text_->text(); }

// The list is taken by value because a coroutine keeps its parameters in its frame; a reference
// could dangle once the caller has moved on.
QCoro::Task<std::optional<MessageDeleteAction>> chooseDeleteAction(QWidget *context, QList<ChatMessage> messages) {
  auto *dialog = new DeleteMessageDialog(messages, signedInUserId(context), context);
  auto read = [](DeleteMessageDialog *d) { return d->choice(); };
  QCoro::Task<std::optional<MessageDeleteAction>> choice = awaitDialog(dialog, read);
  co_return co_await std::move(choice);
}

// ---- Editing.

bool canEditMessage(const ChatMessage &message, const chat_display::ChatClock &clock) {
  if (message.isDeletedForEveryone || message.messageType != QLatin1String("text")) return false;
  // A missing deadline and a blank one both end as an empty string and forbid editing; no deadline
  // does not mean unlimited time.
  const QString until = message.canEditUntil.value_or(QString()).trimmed();
  if (until.isEmpty()) return false;
  const QDateTime deadline = chat_display::parseChatTimestamp(until, clock.zone);
  // An unreadable deadline parses as invalid and is refused too. With a deadline of 10:15:00,
  // editing is allowed at 10:15:00 and refused at 10:15:01.
  return deadline.isValid() && clock.now <= deadline;
}

// The original text is declared before the field, so it is initialised first and can fill it. It
// is trimmed here because result() compares it with trimmed text; otherwise outer spaces alone
// would count as an edit.
EditMessageDialog::EditMessageDialog(const ChatMessage &message, QWidget *parent)
    : QDialog(parent),
      original_(message.body.value_or(QString()).trimmed()),
      field_(plainEditor(original_)),
      cancel_(new QPushButton),
      save_(new QPushButton) {
  setObjectName(QStringLiteral("editMessageDialog"));
  const AppLocalizations &texts = AppLocalizations::of(parent);
  setWindowTitle(QStringLiteral("Edit message"));
  setModal(true);
  auto *title = plainLabel(QStringLiteral("Edit message"));
  QVBoxLayout *column = dialogColumn(this, DialogKind::EditMessage, title);
  auto *label = plainLabel(QStringLiteral("Message"));
  applyTextStyle(label, &AppTypography::fieldLabel, TextTone::muted);
  label->setBuddy(field_);
  column->addWidget(label);
  field_->setAccessibleName(QStringLiteral("Message"));
  field_->setTabChangesFocus(true);
  field_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  column->addWidget(field_);
  cancel_->setText(texts.cancel());
  save_->setText(texts.save());
  column->addLayout(dialogButtonRow({.secondary = {cancel_}, .primary = save_}));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  connect(field_, &QPlainTextEdit::textChanged, this, &EditMessageDialog::fitHeight);
  // Runs once before the resize, since the field's fixed height goes into the size hint. Later
  // calls come from textChanged.
  fitHeight();
  resize(440, sizeHint().height());
  // Editing goes on from the end of the text, where a correction or an addition usually goes.
  field_->moveCursor(QTextCursor::End);
  field_->setFocus();
}

// The document of a QPlainTextEdit measures its height in lines, not pixels, so it can be clamped
// directly: an empty text gives 1, three lines give 3 and seven give 5.
void EditMessageDialog::fitHeight() {
  // One to five lines; longer texts scroll.
  const int lines = std::clamp(int(field_->document()->size().height()), 1, 5);
  field_->setFixedHeight(plainTextHeight(field_, lines));
  // Below five lines the whole text fits, so the bar is switched off; from five on Qt shows it
  // when it is needed.
  field_->setVerticalScrollBarPolicy(lines >= 5 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// With "Hello" as the original, " Hello " and an emptied field both give none, while "Hello! "
// gives "Hello!". Saving without a real change therefore looks the same to the caller as
// cancelling.
std::optional<QString> EditMessageDialog::result() const {
  const QString text = field_->value().trimmed();
  if (text.isEmpty() || text == original_) return std::nullopt;
  return text;
}

QCoro::Task<std::optional<QString>> showEditMessageDialog(QWidget *context, ChatMessage message) {
  auto *dialog = new EditMessageDialog(message, context);
  auto read = [](EditMessageDialog *d) { return d->result(); };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  // QCoro tasks start when they are created, so awaitDialog has already begun with the dialog
  // here, and the focus is set before this coroutine waits for the answer.
  dialog->field()->setFocus();
  co_return co_await std::move(answer);
}

// ---- Forwarding.

QCoro::Task<bool> forwardChatMessages(QWidget *context, QList<ChatMessage> messages) {
  QPointer<QWidget> guard(context);
  QPointer<AppState> state = AppState::of(context);
  if (!state) co_return false;
  QList<qint64> ids;
  // Keeps the first occurrence and the given order: ids 5, -2, 5, 8 become 5, 8. If nothing
  // remains, the picker is not opened.
  for (const ChatMessage &m : messages)
    if (!m.isDeletedForEveryone && !isLocalOnlyMessage(m) && !ids.contains(m.id)) ids.append(m.id);
  if (ids.isEmpty()) co_return false;

  QList<ChatRoom> candidates;
  for (const ChatRoom &chat : state->chats().list())
    if (!chat.isArchived) candidates.append(chat);
  const std::optional<qint64> userId = signedInUserId(context);
  const std::optional<QList<ChatRoom>> targets = co_await showForwardChatPicker(context, candidates, userId);
  // The widget and the state may both have been destroyed while the picker was open. A cancelled
  // picker and an empty pick end the same way.
  if (!guard || !state || !targets || targets->isEmpty()) co_return false;

  // Every target its own chain, all at once; within a chain the messages go in order.
  std::vector<QCoro::Task<>> chains;
  for (const ChatRoom &target : *targets) {
    // The call starts the work at once, up to its first suspension. Awaiting inside this loop
    // would run the targets one after another, so the tasks are collected first.
    QCoro::Task<> chain = state->chats().forwardMessages(target.id, ids);
    chains.push_back(std::move(chain));
  }
  std::optional<QString> failure;
  for (QCoro::Task<> &chain : chains) {
    // The try is inside the loop so that one failed target does not end the wait for the rest.
    // Only the first error is kept: if the second and third of three fail, the second's text is
    // shown.
    try {
      co_await std::move(chain);
    } catch (const std::exception &error) {
      if (!failure) failure = errorText(error);
    }
  }
  if (!guard) co_return false;
  if (failure) {
    MessageBar::show(guard, *failure);
    co_return false;
  }
  MessageBar::show(guard, targets->size() == 1 ? AppLocalizations::of(guard).messageForwarded()
                                               : QStringLiteral("Forwarded to %1 chats").arg(targets->size()));
  co_return true;
}

// The result is dropped because the message bar has already reported success or failure.
QCoro::Task<> forwardChatMessage(QWidget *context, ChatMessage message) {
  const QList<ChatMessage> messages{message};
  co_await forwardChatMessages(context, messages);
}

// ---- Sharing.

QCoro::Task<> shareChatMessage(QWidget *context, ChatMessage message) {
  QPointer<QWidget> guard(context);
  // One handler serves the error thrown below as well as a failed download or share.
  try {
    const QString url = message.attachmentUrl.value_or(QString());
    // An attachment without a URL cannot be downloaded, so it takes the other branch and goes to
    // shareMessage.
    if (message.hasAttachment() && !url.isEmpty()) {
      AppState *state = AppState::of(context);
      if (!state || !state->api()) throw AppError(QStringLiteral("Unable to download this file."));
      // A fresh download with the session's token, not the cached copy.
      const QByteArray bytes = co_await state->api()->getBytes(url);
      // The download can outlast the widget; nothing is shared then.
      if (!guard) co_return;
      // A missing name and an empty one both get the fallback, so the dereference is reached only
      // with a non-empty name.
      const QString name = message.attachmentName.value_or(QString()).isEmpty() ? QStringLiteral("message-attachment")
                                                                                : *message.attachmentName;
      co_await VemtorShareService::shareAttachment(bytes, name, message.attachmentMime.value_or(QString()),
                                                   QStringLiteral("Vemtor attachment from ") + message.sender.name);
    } else {
      co_await VemtorShareService::shareMessage(message);
    }
  } catch (const std::exception &error) {
    if (guard) MessageBar::show(guard, errorText(error));
  }
}
