#include "features/admin/lists/admin_feedback_page.h"
#include "features/admin/console/admin_search_field.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/format/admin_format.h"
#include "shared/busy_spinner.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/round_icon_button.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kAdminFeedbackPath = QStringLiteral("/admin/feedback");
const QString kAllFeedback = QStringLiteral("all");
const QStringList kFeedbackFilters{kAllFeedback,
                                   QStringLiteral("new"),
                                   QStringLiteral("reviewing"),
                                   QStringLiteral("planned"),
                                   QStringLiteral("resolved"),
                                   QStringLiteral("dismissed")};

}  // namespace

QString adminFeedbackStatusIcon(const QString &status) {
  if (status == QLatin1StringView("reviewing")) return QStringLiteral("visibility_outlined");
  if (status == QLatin1StringView("planned")) return QStringLiteral("event_available");
  if (status == QLatin1StringView("resolved")) return QStringLiteral("check_circle");
  if (status == QLatin1StringView("dismissed")) return QStringLiteral("cancel");
  return QStringLiteral("feedback_outlined");
}

AdminCard adminFeedbackCard(const FeedbackEntry &entry) {
  AdminCard card;
  card.key = QString::number(entry.id);
  card.leading = AdminCard::Leading::Icon;
  card.leadingText = adminFeedbackStatusIcon(entry.status);
  card.title = entry.subject;
  QStringList parts{entry.user ? entry.user->name : QStringLiteral("Unknown user"),
                    admin_format::humanize(entry.category)};
  if (entry.rating) parts.append(QString::number(*entry.rating) + QStringLiteral("/5"));
  parts.append(admin_format::humanize(entry.status));
  card.subtitles = {parts.join(QStringLiteral("  - "))};
  card.menu = {{QStringLiteral("reviewing"), QStringLiteral("visibility_outlined"), QStringLiteral("Mark reviewing")},
               {QStringLiteral("planned"), QStringLiteral("event_available"), QStringLiteral("Add to plan")},
               {QStringLiteral("resolved"), QStringLiteral("check_circle"), QStringLiteral("Mark resolved")},
               {QStringLiteral("dismissed"), QStringLiteral("cancel"), QStringLiteral("Dismiss")}};
  card.menuTooltip = QStringLiteral("Review feedback");
  card.body = entry.message;
  return card;
}

AdminFeedbackPage::AdminFeedbackPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("admin-page-feedback"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *header = new QHBoxLayout;
  header->setSpacing(12);
  count_ = plainLabel();
  count_->setObjectName(QStringLiteral("adminFeedbackCount"));
  applyTextStyle(count_, &AppTypography::sectionTitle);
  header->addWidget(count_, 1, Qt::AlignBottom);
  status_ = new QComboBox;
  status_->setObjectName(QStringLiteral("adminFeedbackStatus"));
  status_->setAccessibleName(QStringLiteral("Status"));
  for (const QString &value : kFeedbackFilters) status_->addItem(admin_format::humanize(value), value);
  QWidget *statusField = labelledField(QStringLiteral("Status"), status_);
  fitDropDown(status_, 180);
  connect(status_, &QComboBox::activated, this, [this](int index) { setFilter(status_->itemData(index).toString()); });
  header->addWidget(statusField);
  refresh_ = roundIconButton(QStringLiteral("refresh"));
  refresh_->setObjectName(QStringLiteral("adminFeedbackRefresh"));
  refresh_->setToolTip(QStringLiteral("Refresh"));
  refresh_->setAccessibleName(QStringLiteral("Refresh"));
  connect(refresh_, &QToolButton::clicked, this, [this] { runDetached(load(), QStringLiteral("load feedback")); });
  header->addWidget(refresh_, 0, Qt::AlignBottom);
  column->addLayout(header);

  auto *body = new QWidget;
  body_ = new QStackedLayout(body);
  spinnerPage_ = new QWidget;
  auto *spinnerColumn = new QVBoxLayout(spinnerPage_);
  spinnerColumn->addWidget(new BusySpinner(32), 0, Qt::AlignCenter);
  body_->addWidget(spinnerPage_);
  message_ = plainLabel();
  message_->setObjectName(QStringLiteral("adminFeedbackMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  applyTextStyle(message_, &AppTypography::bodyMedium, TextTone::muted);
  body_->addWidget(message_);
  list_ = new AdminCardList;
  list_->setObjectName(QStringLiteral("adminFeedbackList"));
  connect(list_, &AdminCardList::buttonClicked, this, [this](const QString &cardKey, const QString &status) {
    runDetached(review(cardKey.toLongLong(), status), QStringLiteral("review feedback"));
  });
  body_->addWidget(list_);
  column->addWidget(body, 1);

  loadWhenFirstShown(this, [this] { reload(); });
}

void AdminFeedbackPage::setFilter(const QString &status) {
  filter_ = status;
  runDetached(load(), QStringLiteral("load feedback"));
}

QCoro::Task<> AdminFeedbackPage::load() {
  QPointer<AdminFeedbackPage> self(this);
  const LatestRequest::Ticket request = latest_.begin();
  loading_ = true;
  error_.reset();
  showState();
  AppState *state = AppState::of(this);
  QPointer<ApiClient> api = state ? state->api() : nullptr;
  QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  if (filter_ != kAllFeedback) query.insert(QStringLiteral("status"), filter_);
  QList<FeedbackEntry> loaded;
  std::optional<QString> failure;
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    QCoro::Task<JsonObject> answering = api->get(kAdminFeedbackPath, query);
    const JsonObject answer = co_await std::move(answering);
    const JsonObject page = json_read::Reader(answer).strictObject(QLatin1StringView("data")).value_or(JsonObject());
    loaded = json_read::Reader(page).strictList<FeedbackEntry>(QLatin1StringView("data"), &FeedbackEntry::fromJson);
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  // A newer load (another filter, a refresh) has the last word.
  if (!self || !latest_.isLatest(request)) co_return;
  loading_ = false;
  if (failure)
    error_ = failure;
  else
    entries_ = std::move(loaded);
  showState();
}

QCoro::Task<> AdminFeedbackPage::review(qint64 entryId, QString status) {
  QPointer<AdminFeedbackPage> self(this);
  AppState *state = AppState::of(this);
  QPointer<ApiClient> api = state ? state->api() : nullptr;
  const QString path =
      admin_format::adminPath({QStringLiteral("feedback"), QString::number(entryId), QStringLiteral("review")});
  const QJsonObject body{{QStringLiteral("status"), status}};
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    QCoro::Task<JsonObject> sending = api->post(path, body);
    co_await std::move(sending);
  } catch (const std::exception &error) {
    if (self) MessageBar::show(this, errorText(error));
    co_return;
  }
  if (!self) co_return;
  MessageBar::show(this, QStringLiteral("Feedback marked %1.").arg(admin_format::humanize(status)));
  QCoro::Task<> reloading = load();
  co_await std::move(reloading);
}

void AdminFeedbackPage::showState() {
  count_->setText(QStringLiteral("%1 feedback submissions").arg(entries_.size()));
  status_->setCurrentIndex(std::max(0, status_->findData(filter_)));
  refresh_->setEnabled(!loading_);
  if (loading_) {
    body_->setCurrentWidget(spinnerPage_);
    return;
  }
  if (error_ || entries_.isEmpty()) {
    message_->setText(error_ ? *error_ : QStringLiteral("No feedback found."));
    body_->setCurrentWidget(message_);
    return;
  }
  QList<AdminCard> cards;
  for (const FeedbackEntry &entry : entries_) cards.append(adminFeedbackCard(entry));
  list_->cardModel()->setCards(cards);
  body_->setCurrentWidget(list_);
}

void AdminFeedbackPage::reload() { runDetached(load(), QStringLiteral("load feedback")); }
