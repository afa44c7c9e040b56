#include "features/settings/account_deletion_tile.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "shared/await_dialog.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/confirm_dialog.h"
#include "shared/date_skeleton.h"
#include "shared/dialog_layout.h"
#include "shared/fixed_date_format.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/plain_text_height.h"
#include "shared/record_actions.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kPath = QStringLiteral("/account/deletion-request");
const QString kRequestKey = QStringLiteral("request");

constexpr int kIcon = 26;
constexpr int kBusyCircle = 22;

// The accents of the two states, bright enough on either theme.
QColor orangeAccent() { return QColor(0xFF, 0xAB, 0x40); }
QColor redAccent() { return QColor(0xFF, 0x52, 0x52); }

// The request an answer carries in "data" when that is an object; none otherwise.
std::optional<AccountDeletionRequestEntry> requestOf(const JsonObject &answer) {
  const JsonValue data = answer.value(QStringLiteral("data"));
  if (!data.isMap()) return std::nullopt;
  return AccountDeletionRequestEntry::fromJson(data.toMap());
}

// The request dialog: the consequences, an optional reason and the two buttons.
class DeletionRequestDialog : public QDialog {
 public:
  explicit DeletionRequestDialog(QWidget *parent) : QDialog(parent), reason_(new QPlainTextEdit) {
    setObjectName(QStringLiteral("deletionRequestDialog"));
    setWindowTitle(QStringLiteral("Request account deletion"));
    QVBoxLayout *column = dialogColumn(this, plainLabel(windowTitle()));
    auto *text = plainLabel(QStringLiteral(
        "This sends a real deletion request to Vemtor support. When approved, your account is anonymized, sessions "
        "are revoked, device tokens and preferences are removed, and company access is removed."));
    text->setWordWrap(true);
    applyTextStyle(text, &AppTypography::bodyMedium);
    column->addWidget(text);
    reason_->setObjectName(QStringLiteral("deletionReason"));
    reason_->setPlaceholderText(QStringLiteral("Reason (optional)"));
    reason_->setAccessibleName(QStringLiteral("Reason (optional)"));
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
  QString reason() const { return reason_->toPlainText().trimmed(); }

 private:
  QPlainTextEdit *reason_;
};

}  // namespace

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
  api_ = state ? state->api() : nullptr;
  auto *row = new QHBoxLayout(this);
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
  QPointer<AccountDeletionTile> self(this);
  // The request is the tile's one object: one change of it at a time, from its question until
  // the answer shows; after a failure it is loaded again, as the server may have taken it.
  changes_ = new RecordActions(record_kind::kAccountDeletion,
                               {[self]() -> QCoro::Task<> { return self ? self->load(false) : nothingToDo(); },
                                [self](const QString &text) {
                                  if (self) MessageBar::show(self, text);
                                },
                                /*ownCopy=*/true},
                               this);
  connect(changes_, &RecordActions::busyChanged, this, &AccountDeletionTile::show);
  connect(action_, &QPushButton::clicked, this, [this] {
    if (loading_) return;
    if (pending())
      changes_->start(
          kRequestKey, [this] { return cancelRequest(); }, QStringLiteral("cancel the account deletion request"));
    else
      changes_->start(
          kRequestKey, [this] { return requestDeletion(); }, QStringLiteral("request the account deletion"));
  });
  show();
  runDetached(load(), QStringLiteral("load the account deletion request"));
}

QString AccountDeletionTile::title() const { return title_->text(); }
QString AccountDeletionTile::subtitle() const { return subtitle_->text(); }

QString AccountDeletionTile::scheduledDate(const std::optional<QString> &scheduledAt) {
  if (!scheduledAt || scheduledAt->isEmpty()) return QStringLiteral("admin review");
  const QDateTime at = serverTimeToLocal(*scheduledAt);
  if (!at.isValid()) return *scheduledAt;
  // The formatting locale is never set, so the form is the English one in every language.
  return formatSkeleton(QStringLiteral("en-US"), "yMMMd", at);
}

void AccountDeletionTile::show() {
  const bool isPending = pending();
  icon_->setIcon(isPending ? QStringLiteral("schedule") : QStringLiteral("delete_forever"),
                 isPending ? IconColour(orangeAccent) : IconColour(redAccent));
  title_->setText(isPending ? QStringLiteral("Account deletion pending") : QStringLiteral("Delete account and data"));
  subtitle_->setText(isPending ? QStringLiteral("Scheduled for review before ") +
                                     scheduledDate(request_->scheduledDeletionAt) +
                                     QStringLiteral(". You can cancel while it is pending.")
                               : QStringLiteral("Request removal of your account, sessions, devices, preferences, "
                                                "and associated personal data."));
  subtitle_->setVisible(!loading_);
  progress_->setVisible(loading_);
  action_->setText(isPending ? QStringLiteral("Cancel") : QStringLiteral("Request"));
  action_->setAccessibleName(action_->text());
  action_->setEnabled(!loading_);
  action_->setVisible(!busy());
  spinner_->setVisible(busy());
}

bool AccountDeletionTile::busy() const { return changes_->runs(kRequestKey); }

QCoro::Task<> AccountDeletionTile::load(bool tellFailure) {
  QPointer<AccountDeletionTile> self(this);
  try {
    if (!api_) throw AppError(QStringLiteral("Unable to load the account deletion request."));
    QCoro::Task<JsonObject> request = api_->get(kPath);
    const JsonObject answer = co_await std::move(request);
    if (!self) co_return;
    request_ = requestOf(answer);
  } catch (const std::exception &error) {
    if (!self) co_return;
    // After a failed change the change's own failure is what the user reads.
    if (tellFailure)
      MessageBar::show(this, errorText(error));
    else
      qDebug().noquote() << QStringLiteral("Unable to load the account deletion request: %1").arg(errorText(error));
  }
  loading_ = false;
  show();
}

QCoro::Task<> AccountDeletionTile::requestDeletion() {
  QPointer<AccountDeletionTile> self(this);
  auto *dialog = new DeletionRequestDialog(this);
  QCoro::Task<std::optional<QString>> asking =
      awaitDialog(dialog, [](DeletionRequestDialog *d) { return std::optional<QString>(d->reason()); });
  const std::optional<QString> reason = co_await std::move(asking);
  if (!self || !reason || !api_) co_return;
  const QJsonObject body{{QStringLiteral("confirm"), true}, {QStringLiteral("reason"), *reason}};
  QCoro::Task<JsonObject> request = api_->post(kPath, body);
  const JsonObject answer = co_await std::move(request);
  if (!self) co_return;
  if (std::optional<AccountDeletionRequestEntry> sent = requestOf(answer)) request_ = std::move(sent);
  MessageBar::show(this, QStringLiteral("Account deletion request submitted."));
}

QCoro::Task<> AccountDeletionTile::cancelRequest() {
  QPointer<AccountDeletionTile> self(this);
  QCoro::Task<bool> asking =
      confirmAction(this, QStringLiteral("Cancel deletion request?"),
                    QStringLiteral("Your account will stay active and support will no longer process this request."),
                    QStringLiteral("Cancel request"), QStringLiteral("Keep request"));
  const bool yes = co_await std::move(asking);
  if (!self || !yes || !api_) co_return;
  QCoro::Task<JsonObject> request = api_->del(kPath);
  co_await std::move(request);
  if (!self) co_return;
  request_.reset();
  MessageBar::show(this, QStringLiteral("Account deletion request cancelled."));
}
