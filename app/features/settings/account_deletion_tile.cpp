/*
 * Shows in one row whether the account has a pending deletion request, and sends or withdraws one.
 * request_ holds the last known request, and show() derives the icon, texts, button and spinner
 * from it together with the loader's and the running change's state. load() fills request_ through
 * the loader, while requestDeletion() and cancelRequest() run as steps of changes_, asking the
 * user first and calling the server after. As the tile may be destroyed or the session may change
 * during any wait, both check for this again after each one.
 */
#include "features/settings/account_deletion_tile.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/confirm_dialog.h"
#include "shared/date_skeleton.h"
#include "shared/dialog_layout.h"
#include "shared/fixed_date_format.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/plain_text_height.h"
#include "shared/record_actions.h"
#include "shared/screen_loader.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One path serves the whole exchange: GET reads the request, POST sends one and DELETE withdraws
// it.
const QString kPath = QStringLiteral("/account/deletion-request");
// Sending and withdrawing share this key, so they count as changes of the same object and busy()
// covers both.
const QString kRequestKey = QStringLiteral("request");

QCoro::Task<JsonObject> fetch(QPointer<ApiClient> api) {
  // Reached when the tile found no AppState or the client is gone. Thrown inside a coroutine, the
  // error is kept in the task and comes out where that is awaited, so it takes the same way as a
  // failed request.
  if (!api) throw AppError(QStringLiteral("Unable to load the account deletion request."));
  QCoro::Task<JsonObject> request = api->get(kPath);
  co_return co_await std::move(request);
}

constexpr int kIcon = 26;
constexpr int kBusyCircle = 22;

// The accents of the two states, bright enough on either theme.
QColor orangeAccent() { return QColor(0xFF, 0xAB, 0x40); }
QColor redAccent() { return QColor(0xFF, 0x52, 0x52); }

// The request an answer carries in "data" when that is an object; none otherwise.
std::optional<AccountDeletionRequestEntry> requestOf(const JsonObject &answer) {
  // A missing "data" or a null one means there is no request. An object is taken whatever its
  // status; whether it counts as pending is decided later by isPending().
  const JsonValue data = answer.value(QStringLiteral("data"));
  if (!data.isMap()) return std::nullopt;
  return AccountDeletionRequestEntry::fromJson(data.toMap());
}

// The request dialog: the consequences, an optional reason and the two buttons.
class DeletionRequestDialog : public QDialog {
 public:
  explicit DeletionRequestDialog(QWidget *parent) : QDialog(parent), reason_(plainEditor()) {
    setObjectName(QStringLiteral("deletionRequestDialog"));
    setWindowTitle(QStringLiteral("Request account deletion"));
    QVBoxLayout *column = dialogColumn(this, DialogKind::AccountDeletion, plainLabel(windowTitle()));
    auto *text = plainLabel(QStringLiteral(
        "This sends a real deletion request to Vemtor support. When approved, your account is anonymized, sessions "
        "are revoked, device tokens and preferences are removed, and company access is removed."));
    text->setWordWrap(true);
    applyTextStyle(text, &AppTypography::bodyMedium);
    column->addWidget(text);
    reason_->setObjectName(QStringLiteral("deletionReason"));
    reason_->setPlaceholderText(QStringLiteral("Reason (optional)"));
    reason_->setAccessibleName(QStringLiteral("Reason (optional)"));
    // Tab would otherwise type a tab character and keep keyboard users from leaving the field.
    reason_->setTabChangesFocus(true);
    reason_->setFixedHeight(plainTextHeight(reason_, 3));
    column->addWidget(reason_);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    auto *send = new QPushButton(QStringLiteral("Send request"));
    // Enter in the reason field starts a new line; sending stays a deliberate press.
    column->addLayout(dialogButtonRow({.secondary = {cancel}, .primary = send, .primaryIsDefault = false}));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(send, &QPushButton::clicked, this, &QDialog::accept);
    setFixedWidth(480);
  }
  // Spaces alone come out as an empty text, which is still a reason to send: only a dialog closed
  // without accepting yields no value at all.
  QString reason() const { return reason_->toPlainText().trimmed(); }

 private:
  QPlainTextEdit *reason_;
};

}  // namespace

// Builds the row, then the loader, then the changes, and starts loading last. loader_ and changes_
// are null until their turn, which loading() and busy() allow for, so show() can run at any point
// in between.
AccountDeletionTile::AccountDeletionTile(QWidget *parent)
    : RoundedPanel([](const VemtorTheme &theme) { return theme.scheme.surface; }, parent),
      icon_(new ThemedIcon(QStringLiteral("delete_forever"), kIcon, redAccent)),
      title_(plainLabel()),
      subtitle_(plainLabel()),
      progress_(new QProgressBar),
      action_(new QPushButton),
      spinner_(new BusySpinner(kBusyCircle)) {
  setObjectName(QStringLiteral("accountDeletionTile"));
  AppState *state = AppState::of(parent ? static_cast<QObject *>(parent) : this);
  // Without an AppState the tile still works as a row: the client stays null and the first load
  // fails with the message from fetch().
  api_ = state ? state->api() : nullptr;
  auto *content = new QWidget;
  auto *row = new QHBoxLayout(content);
  row->setContentsMargins(16, 14, 14, 14);
  row->setSpacing(14);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  applyTextStyle(title_, &AppTypography::bodyLarge);
  applyTextWeight(title_, 900);
  title_->setWordWrap(true);
  texts->addWidget(title_);
  subtitle_->setWordWrap(true);
  applyTextStyle(subtitle_, &AppTypography::bodySmall, TextTone::muted);
  texts->addWidget(subtitle_);
  progress_->setObjectName(QStringLiteral("deletionLoading"));
  // A range of 0 to 0 turns the bar into a moving one without a percentage, as the length of the
  // load is unknown.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(2);
  texts->addSpacing(8);
  texts->addWidget(progress_);
  row->addLayout(texts, 1);
  action_->setObjectName(QStringLiteral("deletionAction"));
  setButtonVariant(action_, ButtonVariant::Text);
  row->addWidget(action_, 0, Qt::AlignVCenter);
  spinner_->setFixedSize(kBusyCircle, kBusyCircle);
  row->addWidget(spinner_, 0, Qt::AlignVCenter);
  pages_ = new LoadStatePages(content, QStringLiteral("deletionError"));
  auto *frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(pages_);
  // The row stays while its request loads, with the thin bar under the title in place of the
  // subtitle; a failed load shows its text with Retry, never an offer as if nothing were pending.
  loader_ = new ScreenLoader(
      pages_, [this] { return load(); }, QStringLiteral("load the account deletion request"),
      ScreenLoader::WhileLoading::KeepContent);
  connect(loader_, &ScreenLoader::stateChanged, this, &AccountDeletionTile::show);
  connect(loader_, &ScreenLoader::sessionChanged, this, [this] {
    // The request shown was the old session's, and so was a question about it still open.
    request_.reset();
    // Both questions are opened with the tile as parent, so they are found here. Rejecting one
    // resumes the change that waits for it, which then ends without sending anything.
    for (QDialog *dialog : findChildren<QDialog *>()) dialog->reject();
    show();
  });
  // The callbacks below hold this guarded pointer instead of the tile, so a call that comes after
  // its destruction does nothing.
  QPointer<AccountDeletionTile> self(this);
  // The request is the tile's one object: one change of it at a time, from its question until
  // the answer shows; after a failure it is loaded again, as the server may have taken it.
  changes_ = new RecordActions(record_kind::kAccountDeletion,
                               {[self]() -> QCoro::Task<> { return self ? self->load() : nothingToDo(); },
                                [self](const QString &text) {
                                  if (self) MessageBar::show(self, text);
                                },
                                /*ownCopy=*/true},
                               this);
  connect(changes_, &RecordActions::busyChanged, this, &AccountDeletionTile::show);
  connect(action_, &QPushButton::clicked, this, [this] {
    // The button is only shown busy and not disabled, so presses still arrive during a load. They
    // are dropped here, as request_ may be about to change and with it what the button means.
    if (loading()) return;
    // The choice is made at the moment of the press, from the same pending() that gave the button
    // its label.
    if (pending())
      changes_->start(
          kRequestKey, [this] { return cancelRequest(); }, QStringLiteral("cancel the account deletion request"));
    else
      changes_->start(
          kRequestKey, [this] { return requestDeletion(); }, QStringLiteral("request the account deletion"));
  });
  show();
  loader_->start();
}

QString AccountDeletionTile::title() const { return title_->text(); }
QString AccountDeletionTile::subtitle() const { return subtitle_->text(); }
// Counts as loading while there is no loader yet, so the row makes no offer before it knows the
// state.
bool AccountDeletionTile::loading() const { return !loader_ || loader_->isLoading(); }

// The result is put after "Scheduled for review before ", so each fallback has to read well there:
// null or empty text gives "admin review", and text such as "soon" that is no timestamp is shown
// as it stands. The day is the local one: 23:30 UTC on March 5 is March 6 two hours further east.
QString AccountDeletionTile::scheduledDate(const std::optional<QString> &scheduledAt, const QString &languageCode) {
  if (!scheduledAt || scheduledAt->isEmpty()) return QStringLiteral("admin review");
  const QDateTime at = serverTimeToLocal(*scheduledAt);
  if (!at.isValid()) return *scheduledAt;
  return formatSkeleton(languageCode, "yMMMd", at);
}

// Redraws the row from the current state and may be called as often as needed. It hides
// QWidget::show(), so inside this class a plain show() refreshes the contents and does not make
// the widget visible.
void AccountDeletionTile::show() {
  const bool isPending = pending();
  const bool isLoading = loading();
  icon_->setIcon(isPending ? QStringLiteral("schedule") : QStringLiteral("delete_forever"),
                 isPending ? IconColour(orangeAccent) : IconColour(redAccent));
  title_->setText(isPending ? QStringLiteral("Account deletion pending") : QStringLiteral("Delete account and data"));
  // request_ is read only in the pending case, where pending() has already established that it
  // holds a value.
  subtitle_->setText(isPending
                         ? QStringLiteral("Scheduled for review before ") +
                               scheduledDate(request_->scheduledDeletionAt, AppLocalizations::of(this).languageCode()) +
                               QStringLiteral(". You can cancel while it is pending.")
                         : QStringLiteral("Request removal of your account, sessions, devices, preferences, "
                                          "and associated personal data."));
  subtitle_->setVisible(!isLoading);
  progress_->setVisible(isLoading);
  action_->setText(isPending ? QStringLiteral("Cancel") : QStringLiteral("Request"));
  action_->setAccessibleName(action_->text());
  // Loading or busy, the button stays in its place, shown busy: hidden or off, it would hand the
  // keyboard that pressed it to the next control of the page.
  showBusy(action_, isLoading || busy());
  // The circle stands for a change only; a plain load has the thin bar instead.
  spinner_->setVisible(busy());
}

void AccountDeletionTile::changeEvent(QEvent *event) {
  // The scheduled day is written in the language shown.
  if (event->type() == QEvent::LanguageChange) show();
  RoundedPanel::changeEvent(event);
}

bool AccountDeletionTile::busy() const { return changes_ && changes_->runs(kRequestKey); }

// Hands the request and the step that stores its answer to the loader. Nothing is caught here, so
// an error travels inside the task to the loader. An answer without a request clears the one held.
QCoro::Task<> AccountDeletionTile::load() {
  QCoro::Task<JsonObject> request = fetch(api_);
  std::function<void(JsonObject)> take = [this](JsonObject answer) { request_ = requestOf(answer); };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(take));
  co_await std::move(loading);
}

// Asks for a reason, posts the request and keeps the entry the server returns. Errors are not
// caught here: they leave through the task to changes_, which was given the reload and the message
// callback.
QCoro::Task<> AccountDeletionTile::requestDeletion() {
  // Each co_await returns to the event loop, where the tile can be deleted. This pointer lives in
  // the coroutine's own frame and can still be tested afterwards.
  QPointer<AccountDeletionTile> self(this);
  // The request goes only with the token of the session whose state the row shows.
  const std::function<bool()> sameSession = loader_->currentLater();
  auto *dialog = new DeletionRequestDialog(this);
  QCoro::Task<std::optional<QString>> asking =
      awaitDialog(dialog, [](DeletionRequestDialog *d) { return std::optional<QString>(d->reason()); });
  const std::optional<QString> reason = co_await std::move(asking);
  // The order matters: self comes first, since api_ is a member of the tile. An empty reason
  // passes, because only a missing value means the user backed out.
  if (!self || !reason || !api_ || !sameSession()) co_return;
  // With "moving away" typed in, the body is {"confirm": true, "reason": "moving away"}; with
  // nothing typed, the reason is sent as an empty text.
  const QJsonObject body{{QStringLiteral("confirm"), true}, {QStringLiteral("reason"), *reason}};
  QCoro::Task<JsonObject> request = api_->post(kPath, body);
  const JsonObject answer = co_await std::move(request);
  // The request has gone out by now, but its answer belongs to the session that sent it and must
  // not be written into another one's row.
  if (!self || !sameSession()) co_return;
  // An answer that carries no request leaves the held one as it was. Storing a new one does not
  // redraw by itself; the row follows through busyChanged, which is connected to show().
  if (std::optional<AccountDeletionRequestEntry> sent = requestOf(answer)) request_ = std::move(sent);
  MessageBar::show(this, QStringLiteral("Account deletion request submitted."));
}

// The counterpart of requestDeletion(), with the same guards around a yes-or-no question. It
// relies on changes_ in the same way for errors and for the redraw.
QCoro::Task<> AccountDeletionTile::cancelRequest() {
  QPointer<AccountDeletionTile> self(this);
  const std::function<bool()> sameSession = loader_->currentLater();
  QCoro::Task<bool> asking =
      confirmAction(this, QStringLiteral("Cancel deletion request?"),
                    QStringLiteral("Your account will stay active and support will no longer process this request."),
                    QStringLiteral("Cancel request"), QStringLiteral("Keep request"));
  const bool yes = co_await std::move(asking);
  // Another session's Cancel would withdraw nothing of the request shown, and report success.
  if (!self || !yes || !api_ || !sameSession()) co_return;
  QCoro::Task<JsonObject> request = api_->del(kPath);
  // The content of the answer is not used: an error would have been thrown here, so getting past
  // this line means the server accepted the withdrawal.
  co_await std::move(request);
  if (!self || !sameSession()) co_return;
  // With no request held, pending() turns false and the next show() offers a new one.
  request_.reset();
  MessageBar::show(this, QStringLiteral("Account deletion request cancelled."));
}
