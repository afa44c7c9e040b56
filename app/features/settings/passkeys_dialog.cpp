/*
 * Shows the account's passkeys in a dialog and runs their creation and deletion as coroutines. The
 * constructor starts load(); each fetch() that succeeds replaces passkeys_, from which showList()
 * builds the rows and picks the page of the stack. A click goes through changes_, which runs
 * runCreate() or runDelete(): the user is asked first, then the request is sent, then the list is
 * fetched again. The dialog may be gone after any wait, so the coroutines test a QPointer to it
 * before they touch its members again. Button and spinner states are read from changes_ and not
 * stored here.
 */
#include "features/settings/passkeys_dialog.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/passkeys_client.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/busy_spinner.h"
#include "shared/confirm_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/divider.h"
#include "shared/labelled_field.h"
#include "shared/notification_avatar.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/record_focus.h"
#include "shared/round_icon_button.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kContentWidth = 520;
constexpr int kContentHeight = 390;
// Creating a passkey is the dialog's one action that is on no listed passkey.
const QString kCreateKey = QStringLiteral("create");

const QString kCreateLabel = QStringLiteral("Create passkey");

QLabel *wrapped(const QString &text, TextStyle AppTypography::*style, TextTone tone) {
  auto *label = plainLabel(text);
  label->setWordWrap(true);
  applyTextStyle(label, style, tone);
  return label;
}

QWidget *emptyState() {
  auto *state = new QWidget;
  state->setObjectName(QStringLiteral("passkeysEmpty"));
  auto *column = new QVBoxLayout(state);
  column->setContentsMargins(24, 0, 24, 24);
  column->setSpacing(10);
  // This stretch and its twin at the end share the spare height equally, which keeps the group in
  // the middle of the page.
  column->addStretch(1);
  column->addWidget(new ThemedIcon(QStringLiteral("fingerprint"), 54, icon_colour::primary), 0, Qt::AlignHCenter);
  QLabel *title = wrapped(QStringLiteral("No passkeys yet"), &AppTypography::cardTitle, TextTone::ink);
  applyTextWeight(title, 900);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  QLabel *text = wrapped(QStringLiteral("Create one on this device for faster, secure sign-in."),
                         &AppTypography::bodyMedium, TextTone::muted);
  text->setAlignment(Qt::AlignHCenter);
  column->addWidget(text);
  column->addStretch(1);
  return state;
}

}  // namespace

PasskeysDialog::PasskeysDialog(AppState *state, QWidget *parent)
    : QDialog(parent),
      state_(state),
      title_(plainLabel()),
      error_(plainLabel()),
      stack_(new QStackedWidget),
      list_(new QVBoxLayout),
      close_(new QPushButton(QStringLiteral("Close"))),
      create_(new QPushButton(kCreateLabel)),
      spinner_(new ButtonSpinner(create_, 18)) {
  setObjectName(QStringLiteral("passkeysDialog"));
  keepDialogOnScreen(this, DialogKind::Passkeys);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(12);
  applyTextStyle(title_, &AppTypography::screenTitle);
  layout->addWidget(title_);

  auto *content = new QWidget;
  // The fixed size keeps the dialog from jumping when the body turns from spinner to rows or when
  // the error label appears: the stack takes whatever height the texts above it leave.
  content->setFixedSize(kContentWidth, kContentHeight);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(wrapped(
      QStringLiteral("Use your device screen lock, fingerprint, or face authentication for passwordless sign-in."),
      &AppTypography::bodyMedium, TextTone::muted));
  error_->setObjectName(QStringLiteral("passkeysError"));
  error_->setWordWrap(true);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(error_, &AppTypography::bodyMedium, TextTone::error);
  applyTextWeight(error_, 700);
  error_->hide();
  column->addWidget(error_);

  // The pages are added in the order of Body, Loading at 0, Empty at 1 and List at 2, because
  // body() and showList() cast between the enum and the stack's index. A new page needs its enum
  // value at the same position.
  auto *waiting = new QWidget;
  auto *waitingColumn = new QVBoxLayout(waiting);
  waitingColumn->addWidget(new BusySpinner(36), 0, Qt::AlignCenter);
  stack_->addWidget(waiting);
  stack_->addWidget(emptyState());
  auto *rowsPage = new QWidget;
  auto *rowsColumn = new QVBoxLayout(rowsPage);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(0);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  rowsColumn->addLayout(list_);
  // The stretch keeps a short list at the top. It belongs to rowsColumn and not to list_, so
  // showList() can empty list_ without losing it.
  rowsColumn->addStretch(1);
  stack_->addWidget(dialogScrollBody(rowsPage, kContentWidth, 0));
  column->addWidget(stack_, 1);
  layout->addWidget(content);

  close_->setObjectName(QStringLiteral("closePasskeys"));
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  create_->setObjectName(QStringLiteral("createPasskey"));
  setThemedIcon(create_, QStringLiteral("fingerprint"), icon_colour::onPrimary, 18);
  // The reload callback can be called when the dialog is already gone, so it holds a QPointer and
  // then answers with a task that does nothing.
  QPointer<PasskeysDialog> self(this);
  // A failed change loads the list again; the dialog shows the failure itself.
  changes_ = new RecordActions(
      record_kind::kPasskey,
      {[self]() -> QCoro::Task<> { return self ? self->load() : nothingToDo(); }, {}, /*ownCopy=*/true}, this);
  connect(changes_, &RecordActions::busyChanged, this, &PasskeysDialog::showBusy);
  connect(create_, &QPushButton::clicked, this, [this] { run(create(), QStringLiteral("create a passkey")); });
  layout->addLayout(dialogButtonRow({.secondary = {close_}, .primary = create_, .primaryIsDefault = false}));

  const AppLocalizations &l10n = AppLocalizations::of(this);
  setWindowTitle(l10n.passkeys());
  title_->setText(l10n.passkeys());
  // Comes last because a QCoro task starts running as soon as it is called, and the rows that
  // load() leads to ask changes_ for their busy state, so it must exist by now.
  run(load(), QStringLiteral("load the passkeys"));
}

QCoro::Task<> PasskeysDialog::show(AppState *state, QWidget *parent) {
  // The dialog's answer is not used: whatever the user changed was sent while the dialog was open.
  QCoro::Task<bool> waiting = awaitDialog(new PasskeysDialog(state, parent));
  co_await std::move(waiting);
}

// Only the title comes from AppLocalizations. The other texts of the dialog are fixed, so a change
// of language leaves them as they are.
void PasskeysDialog::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    setWindowTitle(l10n.passkeys());
    title_->setText(l10n.passkeys());
  }
  QDialog::changeEvent(event);
}

// isHidden() tells whether the label itself was hidden. isVisible() would also be false while the
// dialog is not on screen, and an error set before then would be lost to the caller.
QString PasskeysDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

PasskeysDialog::Body PasskeysDialog::body() const { return Body(stack_->currentIndex()); }

void PasskeysDialog::run(QCoro::Task<> task, const QString &what) { runDetached(std::move(task), what); }

void PasskeysDialog::setError(const QString &text) {
  error_->setText(text);
  error_->setVisible(!text.isEmpty());
}

bool PasskeysDialog::creating() const { return changes_->runs(kCreateKey); }

// Brings every button in line with changes_: a creation turns off Close and Create, while each
// delete button follows the id of its own row. The calls with :: reach the kit's function, since
// the plain name means this method here.
void PasskeysDialog::showBusy() {
  const bool busy = creating();
  close_->setEnabled(!busy);
  ::showBusy(create_, busy);
  // Compared first because this also runs when the busy state of a deletion changes, and the icon
  // needs putting back only when the ring has just stopped.
  if (spinner_->spinning() != busy) {
    spinner_->setSpinning(busy);
    // The ring takes the icon's place; the label stays.
    if (!busy) setThemedIcon(create_, QStringLiteral("fingerprint"), icon_colour::onPrimary, 18);
  }
  for (QWidget *row : rows())
    if (QAbstractButton *remove = row->findChild<QAbstractButton *>(QStringLiteral("deletePasskey")))
      ::showBusy(remove, changes_->isBusy(row->property("passkeyId").toString()));
}

QCoro::Task<> PasskeysDialog::fetch() {
  QPointer<PasskeysDialog> self(this);
  if (!state_) co_return;
  QCoro::Task<QList<JsonObject>> request = passkeys::list(state_->api());
  QList<JsonObject> found = co_await std::move(request);
  if (!self) co_return;
  // The members change only once the answer is in, so a request that throws leaves the previous
  // list in place. A success also clears an error left by an earlier attempt.
  passkeys_ = std::move(found);
  loading_ = false;
  setError(QString());
  showList();
}

QCoro::Task<> PasskeysDialog::load() {
  QPointer<PasskeysDialog> self(this);
  std::exception_ptr failure;
  try {
    QCoro::Task<> fetching = fetch();
    co_await std::move(fetching);
  } catch (...) {
    // Held until the dialog is known to exist still. Since a failed fetch() leaves passkeys_
    // alone, the earlier rows stay under the error; when the very first load fails, the empty
    // state is shown there.
    failure = std::current_exception();
  }
  if (!self || !failure) co_return;
  loading_ = false;
  setError(::errorText(failure));
  showList();
}

QCoro::Task<> PasskeysDialog::create() {
  QPointer<PasskeysDialog> self(this);
  std::function<QCoro::Task<>()> change = [this] { return runCreate(); };
  // Failure::Throw makes a failure of the change arrive here. The end of the session is passed
  // over without a message in this dialog, and any other failure becomes the error text, reworded
  // where friendlyPasskeyError() knows its cause.
  try {
    QCoro::Task<bool> creating = changes_->run(kCreateKey, std::move(change), RecordActions::Failure::Throw);
    co_await std::move(creating);
  } catch (const SessionEnded &) {
  } catch (...) {
    if (self) setError(friendlyPasskeyError(::errorText(std::current_exception())));
  }
}

QCoro::Task<> PasskeysDialog::runCreate() {
  QPointer<PasskeysDialog> self(this);
  QCoro::Task<std::optional<QString>> asking = PasskeyNamePrompt::ask(this);
  const std::optional<QString> name = co_await std::move(asking);
  // A cancelled prompt and a blank name both arrive as no name and end the change with nothing
  // sent. An error from before is cleared only after this point, so cancelling leaves it readable.
  if (!self || !name || !state_) co_return;
  setError(QString());
  // The authenticator may be null here: passkeys::create() then throws, and create() shows that
  // like any other failure.
  QCoro::Task<> creating = passkeys::create(state_->api(), state_->session().passkeyAuthenticator(), *name);
  co_await std::move(creating);
  if (!self) co_return;
  // Reloading inside the change keeps Create busy until the new passkey is listed. fetch() is used
  // and not load(), so a failed reload is thrown on to create() and shown there.
  QCoro::Task<> reload = fetch();
  co_await std::move(reload);
}

// The id is a copy because the row whose click started this is deleted when the list is rebuilt,
// and the id captured by its click handler goes with it. The same id is the key under which
// changes_ counts the passkey as busy.
QCoro::Task<> PasskeysDialog::remove(QString id) {
  QPointer<PasskeysDialog> self(this);
  std::function<QCoro::Task<>()> change = [this, id] { return runDelete(id); };
  try {
    QCoro::Task<bool> removing = changes_->run(id, std::move(change), RecordActions::Failure::Throw);
    co_await std::move(removing);
  } catch (const SessionEnded &) {
  } catch (...) {
    if (self) setError(::errorText(std::current_exception()));
  }
}

QCoro::Task<> PasskeysDialog::runDelete(QString id) {
  QPointer<PasskeysDialog> self(this);
  // The passkey as the list holds it now.
  std::optional<JsonObject> passkey;
  // std::as_const keeps the loop from detaching the shared list.
  for (const JsonObject &listed : std::as_const(passkeys_))
    if (passkeys::field(listed, QLatin1StringView("id")) == id) passkey = listed;
  // A reload may have dropped the passkey since the click; then there is nothing to ask about and
  // nothing is sent.
  if (!passkey) co_return;
  const QString name = passkeys::field(*passkey, QLatin1StringView("name"));
  // A passkey called "Office laptop" is asked about by that name, one without a name as "this
  // passkey". There is a single arg() call, so a "%1" inside a name is not replaced.
  const QString text = QStringLiteral("You will no longer be able to sign in with \"%1\".")
                           .arg(name.isEmpty() ? QStringLiteral("this passkey") : name);
  QCoro::Task<bool> confirming =
      confirmAction(this, QStringLiteral("Delete passkey?"), text, QStringLiteral("Delete"), QStringLiteral("Cancel"));
  const bool confirmed = co_await std::move(confirming);
  if (!self || !confirmed || !state_) co_return;
  QCoro::Task<> removing = passkeys::remove(state_->api(), id);
  co_await std::move(removing);
  if (!self) co_return;
  // As in runCreate(), the delete button stays off until the list without this passkey has
  // arrived, and a failing reload is thrown on to remove().
  QCoro::Task<> reload = fetch();
  co_await std::move(reload);
}

void PasskeysDialog::showList() {
  // A handful of rows: they are made again for every load, the keyboard kept with its passkey (or,
  // the passkey deleted, on the row that took its place).
  RecordFocus focus(list_->parentWidget(), rows());
  // Deleting a layout item does not delete its widget, so both are dealt with. The widgets go by
  // deleteLater() and would stay visible on the page until the event loop runs, hence the hide()
  // first.
  while (QLayoutItem *item = list_->takeAt(0)) {
    if (item->widget()) item->widget()->hide();
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  for (qsizetype i = 0; i < passkeys_.size(); ++i) {
    if (i > 0) list_->addWidget(divider(Qt::Horizontal));
    list_->addWidget(passkeyRow(passkeys_[i]));
  }
  // Loading is tested before the empty list: until the first answer passkeys_ is empty too, and
  // "No passkeys yet" would be a false claim then.
  stack_->setCurrentIndex(int(loading_ ? Body::Loading : passkeys_.isEmpty() ? Body::Empty : Body::List));
  focus.restore(rows());
}

QWidget *PasskeysDialog::passkeyRow(const JsonObject &passkey) {
  const QString id = passkeys::field(passkey, QLatin1StringView("id"));
  const QString name = passkeys::field(passkey, QLatin1StringView("name"));
  auto *row = new QWidget;
  // This property is what makes a widget a row for rows(), and showBusy() and deleteButton() find
  // the passkey by it. Even an empty id makes the property valid, so such a row still counts.
  row->setProperty("passkeyId", id);
  RecordFocus::markRow(row, id);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(4, 10, 0, 10);
  line->setSpacing(16);
  auto *avatar = new CategoryIconCircle(QStringLiteral("fingerprint"), CategoryIconCircle::Tone::Primary);
  avatar->setFixedSize(40, 40);
  line->addWidget(avatar, 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel *title = wrapped(name.isEmpty() ? QStringLiteral("Passkey") : name, &AppTypography::bodyLarge, TextTone::ink);
  applyTextWeight(title, 900);
  title->setObjectName(QStringLiteral("passkeyName"));
  QLabel *subtitle = wrapped(passkeys::rowSubtitle(passkey), &AppTypography::bodySmall, TextTone::muted);
  subtitle->setObjectName(QStringLiteral("passkeySubtitle"));
  texts->addWidget(title);
  texts->addWidget(subtitle);
  line->addLayout(texts, 1);
  row->setAccessibleName(title->text());
  // The button takes its busy state when it is made, because the list is rebuilt while the change
  // that asked for it is still running.
  QToolButton *button = roundIconButton(QStringLiteral("delete_outline"), 22, icon_colour::muted);
  button->setObjectName(QStringLiteral("deletePasskey"));
  button->setToolTip(QStringLiteral("Delete passkey"));
  button->setAccessibleName(QStringLiteral("Delete passkey"));
  ::showBusy(button, changes_->isBusy(id));
  connect(button, &QToolButton::clicked, this, [this, id] { run(remove(id), QStringLiteral("delete a passkey")); });
  line->addWidget(button, 0, Qt::AlignVCenter);
  return row;
}

// Walks the layout and not the page's children: old rows waiting for deleteLater() are still
// children but have left the layout. Dividers carry no "passkeyId" and are passed over.
QList<QWidget *> PasskeysDialog::rows() const {
  QList<QWidget *> found;
  for (int i = 0; i < list_->count(); ++i)
    if (QWidget *widget = list_->itemAt(i)->widget(); widget && widget->property("passkeyId").isValid())
      found << widget;
  return found;
}

// Null when no row shows this id. The pointer holds only until the next showList(), which makes
// all rows again.
QAbstractButton *PasskeysDialog::deleteButton(const QString &id) const {
  for (QWidget *row : rows())
    if (row->property("passkeyId").toString() == id)
      return row->findChild<QAbstractButton *>(QStringLiteral("deletePasskey"));
  return nullptr;
}

PasskeyNamePrompt::PasskeyNamePrompt(QWidget *parent)
    : QDialog(parent),
      field_(plainField(QStringLiteral("My device"))),
      counter_(plainLabel()),
      continue_(new QPushButton(QStringLiteral("Continue"))) {
  setObjectName(QStringLiteral("passkeyNamePrompt"));
  setWindowTitle(QStringLiteral("Name this passkey"));
  auto *content = new QWidget;
  // The heading is taken from windowTitle(), so the title has to be set before this call.
  QVBoxLayout *column = dialogFormColumn(content, 400, windowTitle());
  field_->setObjectName(QStringLiteral("passkeyName"));
  field_->setAccessibleName(QStringLiteral("Passkey name"));
  field_->setPlaceholderText(QStringLiteral("Office laptop"));
  field_->setMaxLength(kMaxLength);
  column->addWidget(labelledField(field_->accessibleName(), field_));
  counter_->setObjectName(QStringLiteral("passkeyNameCounter"));
  counter_->setAlignment(Qt::AlignRight);
  applyTextStyle(counter_, &AppTypography::captionText, TextTone::muted);
  // Counts the text as typed, before ask() trims it, in the UTF-16 units that setMaxLength() also
  // uses: "My device" shows "9/120", and most emoji add two.
  const auto count = [this] { counter_->setText(QStringLiteral("%1/%2").arg(field_->text().size()).arg(kMaxLength)); };
  connect(field_, &QLineEdit::textChanged, this, count);
  // The prefilled text was set before the connection, so no signal reports it and the first count
  // is made by hand.
  count();
  column->addWidget(counter_);
  connect(continue_, &QPushButton::clicked, this, &QDialog::accept);
  // The height is read from the content's size hint, so this has to follow the last widget added
  // to the column.
  formDialogLayout(this, DialogKind::PasskeyName, dialogScrollBody(content, 404, content->sizeHint().height()),
                   continue_);
  // With the whole text selected, the first key typed replaces the suggested name, while Continue
  // alone accepts it.
  field_->selectAll();
  field_->setFocus();
}

QCoro::Task<std::optional<QString>> PasskeyNamePrompt::ask(QWidget *parent) {
  auto *dialog = new PasskeyNamePrompt(parent);
  // A name of nothing but spaces trims to empty and is answered like a cancel, which leaves
  // runCreate() one case to test.
  auto read = [](const PasskeyNamePrompt *d) {
    const QString name = d->field()->text().trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
  };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
