#include "features/chat/composer/message_composer.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/platform/image_upload_normalizer.h"
#include "core/platform/picked_file_data.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/composer/composer_attachments.h"
#include "features/chat/composer/composer_reply_bar.h"
#include "features/chat/composer/location_share_dialog.h"
#include "l10n/app_localizations.h"
#include "platform/file_panels.h"
#include "shared/busy_spinner.h"
#include "shared/composer_emoji_picker.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/keyboard_dismiss_scope.h"
#include "shared/message_bar.h"
#include "shared/plain_text_height.h"
#include "shared/popup_placement.h"
#include "shared/press_burst.h"
#include "shared/session_follower.h"
#include "theme/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

namespace {

constexpr int kMaxLines = 5;
constexpr int kEmojiInset = 40;  // room for the emoji button at the field's start
const QString kOctetStream = QStringLiteral("application/octet-stream");

// The filled round send button; a click leaves the focus in the field, Tab reaches it.
class SendButton : public QAbstractButton {
 public:
  SendButton() {
    setObjectName(QStringLiteral("composerSend"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(44, 44);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    const ColorScheme &s = VemtorTheme::current().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor fill = !isEnabled()   ? withOpacity(s.onSurface, 0.12)
                        : isDown()     ? blend(s.primary, s.onPrimary, 0.12)
                        : underMouse() ? blend(s.primary, s.onPrimary, 0.08)
                                       : s.primary;
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    const QColor ink = isEnabled() ? s.onPrimary : withOpacity(s.onSurface, 0.38);
    const QPixmap icon = tintedIcon(QStringLiteral("send"), 22, ink, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - 22) / 2.0 + 1, (height() - 22) / 2.0), icon);
    if (focus_ring::shows(this)) {
      const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
      focus_ring::paintInside(painter, disc, disc.height() / 2, ink);
    }
  }
  void enterEvent(QEnterEvent *event) override {
    update();
    QAbstractButton::enterEvent(event);
  }
  void leaveEvent(QEvent *event) override {
    update();
    QAbstractButton::leaveEvent(event);
  }
};

}  // namespace

// ---- Text field.

ComposerTextField::ComposerTextField(std::function<void(const QString &)> onEmoji, QWidget *parent)
    : PlainEditor(parent), emoji_(new ComposerEmojiButton(std::move(onEmoji), this)) {
  setObjectName(QStringLiteral("composerField"));
  applyTextStyle(this, &AppTypography::composerText);
  setTabChangesFocus(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setViewportMargins(kEmojiInset, 0, 0, 0);
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          &ComposerTextField::fitHeight);
}

QSize ComposerTextField::sizeHint() const { return QSize(240, height()); }
QSize ComposerTextField::minimumSizeHint() const { return QSize(120, height()); }

void ComposerTextField::fitHeight() {
  // The plain text layout measures its document in lines.
  const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), 1, kMaxLines);
  const int height = plainTextHeight(this, lines);
  if (height != this->height()) {
    setFixedHeight(height);
    updateGeometry();
  }
  setVerticalScrollBarPolicy(lines >= kMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  placeEmojiButton();
}

void ComposerTextField::placeEmojiButton() {
  // At the start of the last line, where the caret of a one-line message is.
  const QRect inner = contentsRect();
  const int y =
      inner.bottom() - int(document()->documentMargin()) - fontMetrics().lineSpacing() / 2 - emoji_->height() / 2 + 1;
  emoji_->move(inner.left() + 2, std::max(inner.top(), y));
}

void ComposerTextField::resizeEvent(QResizeEvent *event) {
  QPlainTextEdit::resizeEvent(event);
  placeEmojiButton();
}

void ComposerTextField::showEvent(QShowEvent *event) {
  QPlainTextEdit::showEvent(event);
  fitHeight();
}

void ComposerTextField::changeEvent(QEvent *event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) fitHeight();
}

// ---- Composer.

MessageComposer::Timings &MessageComposer::timings() {
  static Timings timings;
  return timings;
}

MessageComposer::MessageComposer(std::function<void()> onCancelReply, std::function<void()> onSent, QWidget *parent)
    : QWidget(parent),
      onCancelReply_(std::move(onCancelReply)),
      onSent_(std::move(onSent)),
      replyBar_(new ComposerReplyBar([this] {
        if (onCancelReply_) onCancelReply_();
      })),
      attach_(new QToolButton),
      field_(new ComposerTextField([this](const QString &emoji) { insertEmoji(emoji); })),
      send_(new SendButton),
      typingTimer_(new QTimer(this)),
      draftTimer_(new QTimer(this)),
      session_(new SessionFollower(this, {})) {
  setObjectName(QStringLiteral("messageComposer"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  replyBar_->hide();
  column->addWidget(replyBar_);

  auto *row = new QWidget;
  auto *rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(6);
  attach_->setObjectName(QStringLiteral("composerAttach"));
  attach_->setFixedSize(42, 42);
  attach_->setIconSize(QSize(22, 22));
  attach_->setAutoRaise(true);
  attach_->setCursor(Qt::PointingHandCursor);
  // Reached by Tab, as the attachments need no mouse; a click leaves the focus in the field.
  attach_->setFocusPolicy(Qt::TabFocus);
  auto *menu = new QMenu(attach_);
  menu->setObjectName(QStringLiteral("composerAttachMenu"));
  for (const composer_attachments::Entry &entry : composer_attachments::entries()) {
    QAction *action =
        menu->addAction(themedIcon(entry.icon, 20, icon_colour::role(&ColorScheme::onSurfaceVariant)), QString());
    action->setData(entry.value);
    const QString value = entry.value;
    connect(action, &QAction::triggered, this,
            [this, value] { runDetached(pickAttachment(value), QStringLiteral("send attachment")); });
  }
  attachMenu_ = menu;
  // The composer sits at the bottom of the window, so the menu opens above the button (below
  // only when there is no room above on the screen); a tool button's own menu would open below.
  connect(attach_, &QToolButton::clicked, this, [this] {
    const QSize size = attachMenu_->sizeHint();
    QPoint at = attach_->mapToGlobal(QPoint(0, -size.height()));
    const QScreen *screen = attach_->screen();
    if (screen && at.y() < screen->availableGeometry().top()) at = attach_->mapToGlobal(attach_->rect().bottomLeft());
    popup_placement::popupInsideWindow(attachMenu_, at, this);
  });
  attachSpinner_ = new ButtonSpinner(attach_, 18);
  rowLayout->addWidget(attach_, 0, Qt::AlignBottom);
  rowLayout->addWidget(field_, 1, Qt::AlignBottom);
  rowLayout->addWidget(send_, 0, Qt::AlignBottom);
  // Tab reads the row as it is laid out.
  QWidget::setTabOrder(attach_, field_);
  QWidget::setTabOrder(field_, send_);
  // Presses on the row (the send button among them) keep the focus in the field.
  column->addWidget(new KeyboardKeepFocusRegion(row));

  typingTimer_->setSingleShot(true);
  draftTimer_->setSingleShot(true);
  connect(typingTimer_, &QTimer::timeout, this, [this] { sendTyping(false); });
  connect(draftTimer_, &QTimer::timeout, this, &MessageComposer::syncDraft);
  // Every change of the field's value counts: its text, its caret and its selection.
  connect(field_, &QPlainTextEdit::textChanged, this, &MessageComposer::handleTextChanged);
  connect(field_, &QPlainTextEdit::cursorPositionChanged, this, &MessageComposer::handleTextChanged);
  connect(field_, &QPlainTextEdit::selectionChanged, this, &MessageComposer::handleTextChanged);
  connect(send_, &QAbstractButton::clicked, this, &MessageComposer::send);
  // A switch of session begins: the draft goes now, with this session's token; the typing
  // signal is let expire.
  connect(session_, &SessionFollower::ending, this, [this] {
    typingTimer_->stop();
    isTyping_ = false;
    flushDraft();
  });
  field_->installEventFilter(this);
  setAttachIcon();
}

MessageComposer::~MessageComposer() {
  // A pending draft is saved at once; no typing-off is sent: the receivers let the signal expire.
  flushDraft();
  quiet_ = true;
  typingTimer_->stop();
  draftTimer_->stop();
  field_->disconnect(this);
  field_->removeEventFilter(this);
}

AppState *MessageComposer::state() const { return AppState::of(this); }

ComposerEmojiButton *MessageComposer::emojiButton() const { return field_->emojiButton(); }

void MessageComposer::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  attach_->setToolTip(texts.attach());
  attach_->setAccessibleName(texts.attach());
  field_->setPlaceholderText(texts.writePrivateMessage());
  field_->setAccessibleName(texts.writePrivateMessage());
  send_->setToolTip(texts.send());
  send_->setAccessibleName(texts.send());
  for (QAction *action : attachMenu_->actions())
    action->setText(composer_attachments::label(action->data().toString(), texts));
  replyBar_->retranslate();
}

void MessageComposer::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void MessageComposer::setAttachIcon() {
  // While sending, the spinner draws the button's icon.
  if (!sending_) attach_->setIcon(themedIcon(QStringLiteral("attach_file"), 22, icon_colour::ink));
}

// ---- Conversation and reply target.

void MessageComposer::setChat(const std::optional<ChatRoom> &chat) {
  const std::optional<qint64> id = chat ? std::optional<qint64>(chat->id) : std::nullopt;
  if (id == chatId_) return;
  typingTimer_->stop();
  // Another conversation: the previous one hears that the typing stopped. Letting go of every
  // conversation sends nothing; the receivers let the signal expire on their own.
  if (isTyping_ && chatId_ && id)
    if (AppState *st = state())
      runDetached(st->chats().sendTyping(*chatId_, false), QStringLiteral("send typing signal"));
  isTyping_ = false;
  // What was typed into the previous conversation goes with the switch.
  flushDraft();
  draftChatId_.reset();
  chatId_ = id;
  if (id) {
    knownState_ = state();
    session_->markCurrent();
  }
  refill(chat && chat->draft ? chat->draft->body.value_or(QString()) : QString());
  if (!id) field_->emojiButton()->hidePicker();
}

void MessageComposer::setReplyTarget(const std::optional<ChatMessage> &target) {
  replyTarget_ = target;
  replyBar_->setVisible(target.has_value());
  if (target) replyBar_->setMessage(*target);
}

QString MessageComposer::replyText() const {
  if (!replyTarget_) return QString();
  return replyBar_->senderText() + QStringLiteral(": ") + replyBar_->previewText();
}

std::optional<qint64> MessageComposer::replyTargetId() const {
  return replyTarget_ ? std::optional<qint64>(replyTarget_->id) : std::nullopt;
}

void MessageComposer::refill(const QString &text) {
  quiet_ = true;
  field_->setHeldText(text);
  field_->moveCursor(QTextCursor::End);
  quiet_ = false;
}

// ---- Typing signal and draft.

void MessageComposer::handleTextChanged() {
  if (quiet_) return;
  if (!field_->toPlainText().trimmed().isEmpty()) {
    sendTyping(true);
    typingTimer_->start(timings().typingStop);
  } else {
    sendTyping(false);
  }
  scheduleDraftSave();
}

void MessageComposer::sendTyping(bool typing) {
  if (typing == isTyping_) return;
  isTyping_ = typing;
  if (!typing) typingTimer_->stop();
  if (!chatId_ || !session_->isCurrent()) return;
  if (AppState *st = state())
    runDetached(st->chats().sendTyping(*chatId_, typing), QStringLiteral("send typing signal"));
}

void MessageComposer::scheduleDraftSave() {
  draftChatId_ = chatId_;
  draftTimer_->start(timings().draftSync);
}

namespace {

void keepDraft(AppState &state, qint64 chatId, const QString &text, std::optional<qint64> replyTo) {
  if (!text.trimmed().isEmpty())
    runDetached(state.chats().saveChatDraft(chatId, text, replyTo), QStringLiteral("save chat draft"));
  else
    runDetached(state.chats().deleteChatDraft(chatId), QStringLiteral("delete chat draft"));
}

}  // namespace

void MessageComposer::syncDraft() {
  AppState *st = state();
  if (!draftChatId_ || !st || !session_->isCurrent()) return;
  keepDraft(*st, *draftChatId_, field_->toPlainText(), replyTargetId());
}

void MessageComposer::flushDraft() {
  if (!draftTimer_->isActive() || !draftChatId_) return;
  draftTimer_->stop();
  QPointer<AppState> st = knownState_;
  // A draft of another session's conversation never goes out with this one's token.
  if (!st || !session_->isCurrent()) return;
  const qint64 chatId = *draftChatId_;
  const QString text = field_->toPlainText();
  const std::optional<qint64> replyTo = replyTargetId();
  // On the next turn: the save announces the room's new draft, and the screen that announces
  // it may be in the middle of its own switch now.
  QTimer::singleShot(0, st, [st, chatId, text, replyTo, current = session_->currentLater()] {
    if (st && current()) keepDraft(*st, chatId, text, replyTo);
  });
}

// ---- Sending text.

namespace {

QCoro::Task<> deliverText(QPointer<MessageComposer> composer, QPointer<AppState> state, qint64 chatId, QString text,
                          std::optional<qint64> replyTo) {
  try {
    QCoro::Task<> sending = state->chats().sendMessage(chatId, text, replyTo);
    co_await std::move(sending);
  } catch (...) {
    // The message stays in the thread as failed, with its retry.
    if (composer) MessageBar::show(composer, errorText(std::current_exception()));
  }
}

}  // namespace

void MessageComposer::send() {
  const QString text = field_->toPlainText().trimmed();
  if (text.isEmpty() || !chatId_ || !session_->isCurrent()) return;
  const bool hadFocus = field_->hasFocus();
  const qint64 chatId = *chatId_;
  const std::optional<qint64> replyTo = replyTargetId();
  // The send is the press's intent: the rest of its burst, a held Return's repeats among them,
  // types nothing into the emptied field.
  press_burst::spend();
  sendTyping(false);
  draftTimer_->stop();
  // Itself a change: the draft sync it schedules deletes the draft once more.
  field_->clear();
  restoreFocus(hadFocus);
  QPointer<MessageComposer> self(this);
  if (onSent_) onSent_();
  if (!self) return;
  QPointer<AppState> st = state();
  if (st) {
    runDetached(st->chats().deleteChatDraft(chatId), QStringLiteral("delete chat draft"));
    runDetached(deliverText(this, st, chatId, text, replyTo), QStringLiteral("send message"));
  }
  if (self) restoreFocus(hadFocus);
}

void MessageComposer::restoreFocus(bool hadFocus) {
  if (!hadFocus) return;
  field_->setFocus();
  QPointer<ComposerTextField> field = field_;
  QTimer::singleShot(0, field_, [field] {
    if (field && field->isVisible()) field->setFocus();
  });
}

bool MessageComposer::eventFilter(QObject *watched, QEvent *event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    const AppState *st = state();
    const bool enterIsSend = st ? st->preferences().current().enterIsSend : true;
    // The keypad's Enter is Qt::Key_Enter, another key: it never sends.
    if (!enterIsSend || key->isAutoRepeat() || key->key() != Qt::Key_Return ||
        key->modifiers().testFlag(Qt::ShiftModifier))
      return false;
    // Also for a blank field and while files upload: nothing is inserted either way.
    send();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MessageComposer::insertEmoji(const QString &emoji) {
  insertAtCurrentSelection(field_, emoji);
  field_->setFocus();
}

// ---- Attachments and places.

void MessageComposer::setSending(bool sending) {
  sending_ = sending;
  attach_->setEnabled(!sending);
  send_->setEnabled(!sending);
  attachSpinner_->setSpinning(sending);
  setAttachIcon();
}

QCoro::Task<> MessageComposer::pickAttachment(QString value) {
  if (sending_) co_return;
  if (value == composer_attachments::kLocation) {
    co_await shareLocation();
    co_return;
  }
  const composer_attachments::Entry *entry = composer_attachments::entryFor(value);
  if (!entry || !chatId_) co_return;
  QPointer<MessageComposer> self(this);
  const QString title = composer_attachments::label(value, AppLocalizations::of(this));
  const QList<PickedFile> picked = FilePanels::instance()->chooseFilesToOpen(
      title, composer_attachments::nameFilter(entry->mimePrefix, title), entry->multiple);
  // The panel runs its own event loop: the composer may have gone meanwhile.
  if (!self || picked.isEmpty() || !chatId_) co_return;
  QPointer<AppState> state = this->state();
  if (!state) co_return;
  const qint64 chatId = *chatId_;
  std::optional<qint64> replyTo = replyTargetId();
  setSending(true);
  sendTyping(false);
  const QString caption = field_->toPlainText().trimmed();
  draftTimer_->stop();
  field_->clear();

  bool captionCarried = false;
  std::exception_ptr failure;
  std::vector<QCoro::Task<>> uploads;
  try {
    QCoro::Task<> deleting = state->chats().deleteChatDraft(chatId);
    co_await std::move(deleting);
    for (qsizetype i = 0; i < picked.size(); ++i) {
      const PickedFile &file = picked[i];
      if (value == QLatin1String("video") && file.size > composer_attachments::kMaxVideoBytes)
        throw AppError(QStringLiteral("Videos may not be larger than 100 MB."));
      const PickedFileData data = PickedFileData::read(file);
      // A place that reports no size is measured once read.
      if (value == QLatin1String("video") && file.size < 0 && data.bytes.size() > composer_attachments::kMaxVideoBytes)
        throw AppError(QStringLiteral("Videos may not be larger than 100 MB."));
      if (data.bytes.isEmpty()) continue;
      ApiUpload upload{.name = QStringLiteral("attachment"), .filename = data.filename, .bytes = data.bytes};
      QString mediaType = kOctetStream;
      if (value == QLatin1String("image")) {
        const NormalizedImageUpload image = ImageUploadNormalizer::normalize(data.bytes, data.filename);
        upload.filename = image.filename;
        upload.bytes = image.bytes;
        mediaType = image.mimeType;
      }
      std::optional<QString> body;
      if (i == 0 && !caption.isEmpty()) {
        body = caption;
        captionCarried = true;
      }
      if (self) replyTo = self->replyTargetId();
      if (!state) throw AppError(QStringLiteral("Request failed"));
      uploads.push_back(state->chats().sendAttachment(chatId, std::move(upload), mediaType, body, value, replyTo));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Uploads already under way carry on; their failures show in the thread.
    for (QCoro::Task<> &upload : uploads) runDetached(std::move(upload), QStringLiteral("upload attachment"));
  } else {
    for (QCoro::Task<> &upload : uploads) {
      try {
        co_await std::move(upload);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (!failure && self && self->onSent_) self->onSent_();
  }
  if (!self) co_return;
  if (failure) MessageBar::show(self, errorText(failure));
  // No upload took the caption along (a refused, unreadable or empty first file, or the draft
  // could not be deleted): it goes back into the field rather than being lost.
  if (!caption.isEmpty() && !captionCarried && self->chatId_ == chatId && self->field_->toPlainText().isEmpty())
    self->refill(caption);
  self->setSending(false);
}

QCoro::Task<> MessageComposer::shareLocation() {
  if (sending_ || !chatId_) co_return;
  QPointer<MessageComposer> self(this);
  const std::optional<LocationOption> place = co_await LocationShareDialog::ask(this);
  if (!self || !place || !place->latitude || !place->longitude || !self->chatId_) co_return;
  QPointer<AppState> state = self->state();
  if (!state) co_return;
  const qint64 chatId = *self->chatId_;
  const std::optional<qint64> replyTo = self->replyTargetId();
  self->setSending(true);
  self->sendTyping(false);
  std::exception_ptr failure;
  try {
    const QString label = place->name;
    const QString address = !place->displayName.isEmpty()
                                ? place->displayName
                                : QString(place->name + QStringLiteral(", ") + place->countryName);
    QCoro::Task<> sending =
        state->chats().sendLocation(chatId, address, label, replyTo, *place->latitude, *place->longitude);
    co_await std::move(sending);
    if (self && self->onSent_) self->onSent_();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) MessageBar::show(self, errorText(failure));
  self->setSending(false);
}
