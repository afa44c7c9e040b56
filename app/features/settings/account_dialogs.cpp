/*
 * Builds two account dialogs out of plain Qt widgets. The password dialog collects three obscured
 * texts and hands them back unchecked through a coroutine, so judging them is the caller's part.
 * The sessions dialog mirrors the state's list: an account change leads to sync(), which makes the
 * rows again, while a click goes through revoke() to the RecordActions, whose busy signal comes
 * back to showBusy(). Each session row carries its session's id as a property, and that id ties
 * together the row, its button and the running request.
 */
#include "features/settings/account_dialogs.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/settings_detail.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/divider.h"
#include "shared/labelled_field.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/record_focus.h"
#include "shared/round_icon_button.h"
#include "shared/session_follower.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name is stored as the accessible name only; the constructor reads it back for the visible
// label, so the label and what a screen reader says cannot drift apart.
QLineEdit *passwordField(const QString &name) {
  auto *field = plainField();
  field->setEchoMode(QLineEdit::Password);
  field->setAccessibleName(name);
  return field;
}

// "linux | 127.0.0.1 | Prishtinë | XK | This device": what is known, in this order.
QString sessionDetails(const DeviceSession &session) {
  QStringList parts;
  // Absent and empty values are skipped alike, so no separator is left dangling: platform "linux",
  // no address, an empty city and country "XK" give "linux | XK".
  for (const std::optional<QString> &part : {session.platform, session.ipAddress, session.city, session.country})
    if (part && !part->isEmpty()) parts << *part;
  if (session.isCurrent) parts << QStringLiteral("This device");
  return parts.join(QStringLiteral(" | "));
}

// Takes the guarded pointer by value, so the coroutine keeps its own copy in its frame. A null
// state, as when the dialog has gone, ends it without a request.
QCoro::Task<> reloadSessions(QPointer<AppState> state) {
  if (!state) co_return;
  QCoro::Task<> reloading = state->account().refreshSessions();
  co_await std::move(reloading);
}

}  // namespace

PasswordDialog::PasswordDialog(QWidget *parent)
    : QDialog(parent),
      current_(passwordField(QStringLiteral("Current password"))),
      next_(passwordField(QStringLiteral("New password"))),
      confirm_(passwordField(QStringLiteral("Confirm password"))),
      update_(new QPushButton(QStringLiteral("Update"))) {
  setObjectName(QStringLiteral("passwordDialog"));
  setWindowTitle(QStringLiteral("Update password"));
  auto *content = new QWidget;
  QVBoxLayout *column = dialogFormColumn(content, 420, windowTitle());
  column->addWidget(labelledField(current_->accessibleName(), current_));
  column->addWidget(labelledField(next_->accessibleName(), next_));
  column->addWidget(labelledField(confirm_->accessibleName(), confirm_));
  // Accepts whatever the fields hold, empty ones included: nothing is compared or refused here.
  connect(update_, &QPushButton::clicked, this, &QDialog::accept);
  // The content's height is asked for only now that the three fields are in the column; asked
  // earlier, the hint would leave them out.
  formDialogLayout(this, DialogKind::Password, dialogScrollBody(content, 424, content->sizeHint().height()), update_);
  // The dialog is not on screen yet. Qt remembers this choice and gives the field the focus once
  // the window becomes active.
  current_->setFocus();
}

// Opens the dialog and waits for it without blocking the event loop. The reader turns the dialog's
// fields into an Answer; a caller must be ready for an empty optional as well.
QCoro::Task<std::optional<PasswordDialog::Answer>> PasswordDialog::ask(QWidget *parent) {
  auto *dialog = new PasswordDialog(parent);
  auto read = [](const PasswordDialog *d) {
    // The braces fill Answer by position, so this order has to follow the struct's: with two
    // entries swapped, the new password would be handed on as the current one.
    return std::optional<Answer>(Answer{d->current_->text(), d->next_->text(), d->confirm_->text()});
  };
  QCoro::Task<std::optional<Answer>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

SessionsDialog::SessionsDialog(AppState *state, QWidget *parent)
    : QDialog(parent), state_(state), list_(new QVBoxLayout), revokeOthers_(new QPushButton) {
  setObjectName(QStringLiteral("sessionsDialog"));
  setWindowTitle(QStringLiteral("Where you're logged in"));
  keepDialogOnScreen(this, DialogKind::Devices);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(12);
  auto *title = plainLabel(windowTitle());
  applyTextStyle(title, &AppTypography::screenTitle);
  layout->addWidget(title);
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  column->addLayout(list_);
  // The stretch takes up the spare height, so one or two rows stay at the top instead of spreading
  // over the body.
  column->addStretch(1);
  QScrollArea *body = dialogScrollBody(content, 620, 420);
  // One size whatever the number of rows, so a list that is loaded again does not make the dialog
  // jump; a longer list scrolls.
  body->setFixedSize(620, 420);
  layout->addWidget(body);

  revokeOthers_->setText(QStringLiteral("Log out other devices"));
  revokeOthers_->setObjectName(QStringLiteral("revokeOtherSessions"));
  setThemedIcon(revokeOthers_, QStringLiteral("logout"), icon_colour::primary, 18);
  // The callbacks below may run after the dialog has been destroyed. The guarded pointer is null
  // by then, so a late one reloads nothing and shows no message.
  QPointer<SessionsDialog> self(this);
  // A failed log-out loads the list again: the server may have ended the session after all.
  changes_ = new RecordActions(record_kind::kSession,
                               {[self]() -> QCoro::Task<> { return reloadSessions(self ? self->state_ : nullptr); },
                                [self](const QString &text) {
                                  if (self) MessageBar::show(self, text);
                                }},
                               this);
  connect(changes_, &RecordActions::busyChanged, this, &SessionsDialog::showBusy);
  // Every other device's session goes: no row's own log-out runs beside it.
  connect(revokeOthers_, &QPushButton::clicked, this, [this] { revoke(RecordActions::kWholeList); });
  auto *done = new QPushButton(QStringLiteral("Done"));
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  layout->addLayout(dialogButtonRow({.secondary = {revokeOthers_}, .primary = done}));

  if (state_) {
    // The devices shown were loaded for the session signed in now. Another account signed in:
    // the switch has emptied the list, and the new account's own are loaded.
    auto *follower = new SessionFollower(
        this, [this] { run(state_->account().refreshSessions(), QStringLiteral("load the sessions")); }, state_);
    follower->markCurrent();
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Account)) sync();
    });
  }
  // Comes last because sessionRow() asks changes_ whether a row is busy, and changes_ is null
  // until it is made above.
  sync();
}

// The result of the wait is dropped: each log-out took effect when its button was clicked, so Done
// and closing the window mean the same.
QCoro::Task<> SessionsDialog::show(AppState *state, QWidget *parent) {
  QCoro::Task<bool> waiting = awaitDialog(new SessionsDialog(state, parent));
  co_await std::move(waiting);
}

void SessionsDialog::sync() {
  // The whole list is compared, so an account change that leaves the sessions alone keeps the rows
  // and the focus as they are. An empty list at the start equals the empty shown_ and builds
  // nothing.
  if (!state_ || state_->account().sessions() == shown_) return;
  shown_ = state_->account().sessions();
  // Made while the old rows still stand, since it is given them to look at; restore() is then
  // given the new ones.
  RecordFocus focus(list_->parentWidget(), rows());
  // A handful of rows: they are made again when the list changes.
  while (QLayoutItem *item = list_->takeAt(0)) {
    // Gone from sight at once: the rows may be another account's.
    if (item->widget()) item->widget()->hide();
    // Deferred, so that a row whose own button led here outlives that button's signal handler. The
    // layout item is deleted on its own: takeAt() gives it up, and deleting it leaves the widget
    // alone.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  for (qsizetype i = 0; i < shown_.size(); ++i) {
    // A divider goes before every row but the first, so three sessions make five layout items.
    if (i > 0) list_->addWidget(divider(Qt::Horizontal));
    list_->addWidget(sessionRow(shown_[i]));
  }
  focus.restore(rows());
}

QWidget *SessionsDialog::sessionRow(const DeviceSession &session) {
  auto *row = new QWidget;
  row->setObjectName(QStringLiteral("session:") + session.id);
  // This property is what rows() tells a row from a divider by, and what revokeButton() and
  // showBusy() read to find the session. A row without it would be passed over by all three.
  row->setProperty("sessionId", session.id);
  RecordFocus::markRow(row, session.id);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(8, 10, 8, 10);
  line->setSpacing(16);
  line->addWidget(new ThemedIcon(session.isCurrent ? QStringLiteral("devices") : QStringLiteral("computer"), 24,
                                 icon_colour::muted),
                  0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *name = plainLabel(session.deviceName);
  applyTextStyle(name, &AppTypography::bodyLarge);
  applyTextWeight(name, 900);
  name->setWordWrap(true);
  auto *details = plainLabel(sessionDetails(session));
  applyTextStyle(details, &AppTypography::bodySmall, TextTone::muted);
  details->setWordWrap(true);
  texts->addWidget(name);
  texts->addWidget(details);
  line->addLayout(texts, 1);
  row->setAccessibleName(long_text::lineOf(session.deviceName));
  // The session of this device gets a check mark and leaves here without a button, so findChild()
  // finds none in its row and showBusy() skips it.
  if (session.isCurrent) {
    line->addWidget(new ThemedIcon(QStringLiteral("check_circle"), 24, icon_colour::primary), 0, Qt::AlignVCenter);
    return row;
  }
  // A row may be made again while its log-out still runs. The fresh button knows nothing of that,
  // so its busy look is read from changes_ below.
  QToolButton *button = roundIconButton(QStringLiteral("logout"), 22, icon_colour::muted);
  button->setObjectName(QStringLiteral("revokeSession"));
  button->setToolTip(QStringLiteral("Log out this device"));
  button->setAccessibleName(QStringLiteral("Log out this device"));
  ::showBusy(button, changes_->isBusy(session.id));
  // The id is copied into the handler, because `session` refers to an element of shown_, which the
  // next sync() replaces.
  connect(button, &QToolButton::clicked, this, [this, id = session.id] { revoke(id); });
  line->addWidget(button, 0, Qt::AlignVCenter);
  return row;
}

// Read off the layout each time rather than kept in a list, so the result cannot hold rows that
// sync() has taken out.
QList<QWidget *> SessionsDialog::rows() const {
  QList<QWidget *> found;
  for (int i = 0; i < list_->count(); ++i)
    if (QWidget *widget = list_->itemAt(i)->widget(); widget && widget->property("sessionId").isValid())
      found << widget;
  return found;
}

QAbstractButton *SessionsDialog::revokeButton(const QString &id) const {
  for (QWidget *row : rows())
    if (row->property("sessionId").toString() == id)
      return row->findChild<QAbstractButton *>(QStringLiteral("revokeSession"));
  return nullptr;
}

void SessionsDialog::run(QCoro::Task<> task, const QString &what) { runShowingFailure(this, std::move(task), what); }

// The id does double duty: it picks the request, and it is the key the change runs under. A
// session id "a1" calls revokeSession("a1") under "a1"; kWholeList calls revokeOtherSessions()
// under kWholeList.
void SessionsDialog::revoke(const QString &id) {
  QPointer<AppState> state = state_;
  if (!state) return;
  const bool others = id == RecordActions::kWholeList;
  std::function<QCoro::Task<>()> change = [state, id, others] {
    return others ? state->account().revokeOtherSessions() : state->account().revokeSession(id);
  };
  // showBusy() asks about these same keys. Started under another one, the change would run while
  // its button stayed on.
  changes_->start(id, std::move(change),
                  others ? QStringLiteral("log out other devices") : QStringLiteral("log out a device"));
}

// Asks changes_ about each button anew instead of switching the one that changed, so the signal
// needs to carry no id and the buttons follow a single source.
void SessionsDialog::showBusy() {
  ::showBusy(revokeOthers_, changes_->isBusy(RecordActions::kWholeList));
  for (QWidget *row : rows())
    if (auto *button = row->findChild<QAbstractButton *>(QStringLiteral("revokeSession")))
      ::showBusy(button, changes_->isBusy(row->property("sessionId").toString()));
}
