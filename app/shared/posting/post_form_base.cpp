/*
 * Keeps the draft of a new post in step with typing and carries a post through sending. Edits
 * restart a countdown whose end saves what draft() returns, while submit() pauses that saving,
 * runs the derived form's request and sorts the outcome. Success closes the frame; a refusal or
 * failure leaves the form open with its input. Forms that edit an existing post neither read nor
 * write drafts.
 */
#include "shared/posting/post_form_base.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/posting/post_dialog_frame.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// One shared instance returned by reference: a changed value applies to every form from its next
// scheduled save.
PostFormBase::Timings &PostFormBase::timings() {
  static Timings t;
  return t;
}

PostFormBase::PostFormBase(PostDialogFrame *frame, QString kind, bool editing)
    : frame_(frame), kind_(std::move(kind)), editing_(editing), autosaveTimer_(new QTimer(this)) {
  autosaveTimer_->setSingleShot(true);
  connect(autosaveTimer_, &QTimer::timeout, this, &PostFormBase::saveDraftNow);
  // A change made just before closing does not reach the draft.
  connect(frame, &PostDialogFrame::closing, autosaveTimer_, &QTimer::stop);
}

AppState *PostFormBase::state() const { return AppState::of(frame_); }

const AppLocalizations &PostFormBase::l10n() const { return AppLocalizations::of(frame_->context()); }

bool PostFormBase::isShown() const { return frame_ && !frame_->isClosing(); }

void PostFormBase::scheduleAutosave() {
  if (editing_ || autosavePaused_) return;
  // Starting a running timer begins its interval again, so a burst of keystrokes gives one save
  // after the last of them.
  autosaveTimer_->start(timings().autosave);
}

void PostFormBase::watchForEdits(QLineEdit *edit) {
  connect(edit, &QLineEdit::textChanged, this, &PostFormBase::scheduleAutosave);
  // Caret and selection moves count only in the focused field; textChanged above has no such test,
  // so text set by code also schedules a save.
  connect(edit, &QLineEdit::cursorPositionChanged, this, [this, edit] {
    if (edit->hasFocus()) scheduleAutosave();
  });
  connect(edit, &QLineEdit::selectionChanged, this, [this, edit] {
    if (edit->hasFocus()) scheduleAutosave();
  });
}

void PostFormBase::saveDraftNow() {
  AppState *s = state();
  if (!isShown() || !s) return;
  // Not awaited: the local copy is written at once, the server's follows.
  runDetached(s->ownPosts().saveDraft(kind_, draft()), QStringLiteral("save the %1 draft").arg(kind_));
}

// Inside the dialog's card, above its buttons: a bar over the window would cover Publish.
void PostFormBase::showError(const QString &text) { MessageBar::show(frame_ ? frame_->card() : this, text); }

QCoro::Task<std::optional<QJsonObject>> PostFormBase::readDraft() {
  AppState *s = state();
  if (editing_ || !s) co_return std::nullopt;
  std::optional<QJsonObject> found;
  try {
    QCoro::Task<std::optional<QJsonObject>> reading = s->ownPosts().loadDraft(kind_);
    found = co_await std::move(reading);
  } catch (...) {
    // An unreadable draft leaves the form empty; nothing is shown.
    logFailure(QStringLiteral("read the %1 draft").arg(kind_), std::current_exception());
  }
  // An empty object counts as no draft, so callers get either nothing or an object with content.
  if (!found || found->isEmpty()) co_return std::nullopt;
  co_return found;
}

QCoro::Task<> PostFormBase::submit(std::function<QCoro::Task<>(AppState *)> request) {
  AppState *s = state();
  if (!s || !frame_ || frame_->isBusy()) co_return;
  // The form and frame can be deleted while the request is suspended, for instance when the
  // context widget goes away. These guarded pointers then turn null and are tested before members
  // are used again.
  QPointer<PostFormBase> self(this);
  QPointer<PostDialogFrame> frame = frame_;
  frame->setBusy(true);
  if (!editing_) {
    // The flag turns away edits made during sending; stopping the timer cancels a save already
    // counting down.
    autosavePaused_ = true;
    autosaveTimer_->stop();
  }
  // C++ forbids co_await inside a catch block, so the handlers only store the message and the
  // dialog is awaited below.
  std::optional<QString> refusal;
  std::optional<QString> failure;
  try {
    QCoro::Task<> sending = request(s);
    co_await std::move(sending);
  } catch (const ApiException &e) {
    refusal = e.message();
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (frame) frame->setBusy(false);
  // If the frame closed in the meantime, the outcome is dropped without a message.
  if (!self || !isShown()) co_return;
  if (refusal) {
    QCoro::Task<> denied = showPostingDeniedDialog(frame_->context(), *refusal);
    co_await std::move(denied);
    if (!self) co_return;
    // Lifts the pause without restarting the countdown: the next save follows the next edit.
    autosavePaused_ = false;
    co_return;
  }
  if (failure) {
    // No answer from the server: say why, and let the draft follow later edits again.
    showError(*failure);
    autosavePaused_ = false;
    co_return;
  }
  // Saving is still paused here, so clearing sends no empty draft.
  if (!editing_) clearFields();
  // Closing emits the signal that showPostLoadDialog and showPostVehicleDialog wait for, so it
  // comes last.
  if (isShown()) frame_->close();
}

void PostFormBase::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange && frame_) retranslate();
  QWidget::changeEvent(event);
}

QCoro::Task<> showPostingDeniedDialog(QWidget *context, QString message) {
  auto *dialog = new QDialog(context);
  dialog->setObjectName(QStringLiteral("postingDeniedDialog"));
  // The dialog frees itself once closed, so it must not be used after the await below.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  const QString title = QStringLiteral("Posting unavailable");
  setPlainWindowTitle(dialog, title);
  keepDialogOnScreen(dialog, DialogKind::PostingDenied);
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(16);
  auto *heading = plainLabel(title);
  applyTextStyle(heading, &AppTypography::sectionTitle);
  auto *body = plainLabel(message);
  body->setObjectName(QStringLiteral("postingDeniedMessage"));
  body->setWordWrap(true);
  body->setMinimumWidth(320);
  layout->addWidget(heading);
  layout->addWidget(body);
  // Looked up in Qt's own translation context; without a matching translation the label stays
  // "OK".
  auto *ok = new QPushButton(QCoreApplication::translate("QPlatformTheme", "OK"));
  layout->addLayout(dialogButtonRow({.primary = ok, .primaryVariant = ButtonVariant::Text}));
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QCoro::Task<bool> closed = awaitDialog(dialog);
  co_await std::move(closed);
}
