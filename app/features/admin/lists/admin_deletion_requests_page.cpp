#include "features/admin/lists/admin_deletion_requests_page.h"
#include "features/admin/console/admin_search_field.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/lists/admin_list_body.h"
#include "shared/await_dialog.h"
#include "shared/labelled_field.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"
#include "shared/round_icon_button.h"
#include "shared/screen_loader.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRequestsPath = QStringLiteral("/admin/account-deletion-requests");
const QStringList kRequestStatuses{QStringLiteral("pending"), QStringLiteral("rejected"), QStringLiteral("cancelled"),
                                   QStringLiteral("completed"), QStringLiteral("all")};

bool hasText(const std::optional<QString> &text) { return text.has_value() && !text->isEmpty(); }

}  // namespace

QColor deletionStatusColour(const QString &status) {
  if (status == QLatin1String("pending")) return QColor::fromRgba(0xFFC67521);
  if (status == QLatin1String("rejected") || status == QLatin1String("cancelled")) return QColor::fromRgba(0xFFFF5252);
  if (status == QLatin1String("completed")) return QColor::fromRgba(0xFF0F5F4C);
  return QColor::fromRgba(0xFF64706A);
}

QString deletionRequestLine(const AccountDeletionRequestEntry &entry) {
  QStringList parts;
  if (entry.user) {
    if (hasText(entry.user->phone)) parts.append(*entry.user->phone);
    if (entry.user->company.id != 0) parts.append(entry.user->company.companyName);
  }
  parts.append(QStringLiteral("Requested ") + entry.requestedAt);
  if (hasText(entry.scheduledDeletionAt)) parts.append(QStringLiteral("Scheduled ") + *entry.scheduledDeletionAt);
  return parts.join(QStringLiteral("  - "));
}

AdminCard deletionRequestCard(const AccountDeletionRequestEntry &entry, bool busy) {
  AdminCard card;
  card.key = QString::number(entry.id);
  card.leading = AdminCard::Leading::Icon;
  card.leadingText = QStringLiteral("delete_forever_outlined");
  card.leadingColour = deletionStatusColour(entry.status);
  card.title = entry.user ? entry.user->name : QStringLiteral("Deleted user");
  card.trailingChip = AdminCard::Chip{QString(), admin_format::humanize(entry.status)};
  card.subtitles = {deletionRequestLine(entry)};
  if (hasText(entry.reason)) card.subtitles.append(*entry.reason);
  if (hasText(entry.reviewNote)) card.subtitles.append(QStringLiteral("Review note: ") + *entry.reviewNote);
  if (entry.isPending()) {
    using Look = AdminCard::Button::Look;
    card.buttonsBelow = true;
    card.buttons = {
        {QStringLiteral("rejected"), QStringLiteral("block"), QStringLiteral("Reject"), !busy, false, Look::Outlined},
        {QStringLiteral("completed"), QStringLiteral("delete_forever_outlined"), QStringLiteral("Complete deletion"),
         !busy, true, Look::Filled}};
  }
  return card;
}

QCoro::Task<std::optional<QString>> admin_deletion::askReviewNote(QWidget *parent, QString status) {
  auto *dialog = new AdminFormDialog(admin_format::humanize(status) + QStringLiteral(" account deletion"), 440,
                                     QStringLiteral("Confirm"), parent);
  dialog->setObjectName(QStringLiteral("adminReviewNoteDialog"));
  QPlainTextEdit *note = dialog->addText(QStringLiteral("Review note"), 3, 3);
  dialog->finish();
  note->setFocus();
  auto read = [note](AdminFormDialog *) { return std::optional<QString>(note->toPlainText().trimmed()); };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}

AdminDeletionRequestsPage::AdminDeletionRequestsPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("admin-page-deletion"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *header = new QHBoxLayout;
  header->setSpacing(12);
  title_ = plainLabel();
  title_->setObjectName(QStringLiteral("adminDeletionRequestsTitle"));
  title_->setWordWrap(true);
  applyTextStyle(title_, &AppTypography::sectionTitle);
  header->addWidget(title_, 1, Qt::AlignBottom);
  statusBox_ = new QComboBox;
  statusBox_->setObjectName(QStringLiteral("adminDeletionRequestsStatus"));
  statusBox_->setAccessibleName(QStringLiteral("Status"));
  fitDropDown(statusBox_, 190);
  for (const QString &status : kRequestStatuses) statusBox_->addItem(admin_format::humanize(status), status);
  connect(statusBox_, &QComboBox::activated, this, [this](int index) {
    status_ = statusBox_->itemData(index).toString();
    loader_->start();
  });
  header->addWidget(labelledField(QStringLiteral("Status"), statusBox_));
  refresh_ = roundIconButton(QStringLiteral("refresh"));
  refresh_->setObjectName(QStringLiteral("adminDeletionRequestsRefresh"));
  refresh_->setToolTip(QStringLiteral("Refresh"));
  refresh_->setAccessibleName(QStringLiteral("Refresh"));
  header->addWidget(refresh_, 0, Qt::AlignBottom);
  column->addLayout(header);

  auto *content = new AdminListBody(QStringLiteral("No account deletion requests found."),
                                    QStringLiteral("adminDeletionRequestList"));
  listBody_ = content;
  body_ = new LoadStatePages(content, QStringLiteral("adminDeletionRequestsError"));
  // The header's refresh retries; the failure has no button of its own.
  body_->retryButton()->hide();
  column->addWidget(body_, 1);

  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("load the account deletion requests"));
  connect(loader_, &ScreenLoader::stateChanged, this, &AdminDeletionRequestsPage::sync);
  connect(refresh_, &QToolButton::clicked, loader_, &ScreenLoader::start);
  connect(listBody_->list(), &AdminCardList::buttonClicked, this,
          [this](const QString &cardKey, const QString &status) {
            if (busy_) return;
            for (const AccountDeletionRequestEntry &entry : requests_)
              if (QString::number(entry.id) == cardKey && entry.isPending())
                runDetached(review(entry, status), QStringLiteral("review an account deletion request"));
          });
  sync();
}

QLabel *AdminDeletionRequestsPage::emptyLabel() const { return listBody_->emptyLabel(); }
AdminCardList *AdminDeletionRequestsPage::list() const { return listBody_->list(); }

bool AdminDeletionRequestsPage::isLoading() const { return loader_->isLoading(); }

void AdminDeletionRequestsPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  state_ = AppState::of(this);
  loader_->start();
}

QCoro::Task<QList<AccountDeletionRequestEntry>> AdminDeletionRequestsPage::fetch(QPointer<ApiClient> api,
                                                                                 QString status) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  if (status != QLatin1String("all")) query.insert(QStringLiteral("status"), status);
  QCoro::Task<JsonObject> request = api->get(kRequestsPath, query);
  const JsonObject answer = co_await std::move(request);
  const JsonValue page = answer.value(QStringLiteral("data"));
  const JsonObject pageObject = json_read::isAbsent(page) ? JsonObject() : admin_format::asMap(page);
  const JsonValue items = pageObject.value(QStringLiteral("data"));
  if (!json_read::isAbsent(items) && !items.isArray())
    throw AppError(QStringLiteral("The account deletion requests must be a list."));
  QList<AccountDeletionRequestEntry> entries;
  for (const JsonValue &item : items.toArray()) {
    if (!item.isMap()) throw AppError(QStringLiteral("An account deletion request must be an object."));
    entries.append(AccountDeletionRequestEntry::fromJson(admin_format::asMap(item)));
  }
  co_return entries;
}

QCoro::Task<> AdminDeletionRequestsPage::load() {
  QPointer<ApiClient> api = state_ ? state_->api() : nullptr;
  QCoro::Task<QList<AccountDeletionRequestEntry>> request = fetch(api, status_);
  std::function<void(QList<AccountDeletionRequestEntry>)> show = [this](QList<AccountDeletionRequestEntry> entries) {
    requests_ = std::move(entries);
  };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(show));
  co_await std::move(loading);
}

QCoro::Task<> AdminDeletionRequestsPage::review(AccountDeletionRequestEntry entry, QString status) {
  QPointer<AdminDeletionRequestsPage> self(this);
  QCoro::Task<std::optional<QString>> asking = admin_deletion::askReviewNote(this, status);
  const std::optional<QString> note = co_await std::move(asking);
  if (!note || !self || !adminApi(this)) co_return;
  busy_ = true;
  sync();
  const QString path =
      admin_format::adminPath({QStringLiteral("account-deletion-requests"), QString::number(entry.id)});
  const QJsonObject body{{QStringLiteral("status"), status}, {QStringLiteral("review_note"), *note}};
  QCoro::Task<std::optional<JsonObject>> sending = sendAdminChange(this, AdminMethod::Put, path, body);
  const std::optional<JsonObject> answer = co_await std::move(sending);
  if (!self) co_return;
  if (answer) {
    MessageBar::show(this,
                     QStringLiteral("Deletion request marked ") + admin_format::humanize(status) + QLatin1Char('.'));
    QCoro::Task<> reloading = load();
    co_await std::move(reloading);
    if (!self) co_return;
  }
  busy_ = false;
  sync();
}

void AdminDeletionRequestsPage::sync() {
  title_->setText(QStringLiteral("%1 account deletion requests").arg(requests_.size()));
  refresh_->setEnabled(!isLoading());
  QList<AdminCard> cards;
  for (const AccountDeletionRequestEntry &entry : requests_) cards.append(deletionRequestCard(entry, busy_));
  listBody_->setCards(cards);
}

void AdminDeletionRequestsPage::reload() {
  if (!started_) return;  // its first show loads
  loader_->start();
}
