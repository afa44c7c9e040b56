#include "features/admin/lists/admin_feedback_page.h"
#include "features/admin/console/admin_search_field.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/format/admin_format.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/round_icon_button.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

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

static QCoro::Task<QList<JsonObject>> fetchFeedback(QPointer<ApiClient> api, QString filter) {
  QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  if (filter != kAllFeedback) query.insert(QStringLiteral("status"), filter);
  QCoro::Task<QList<JsonObject>> fetching = fetchAdminPage(api, kAdminFeedbackPath, query, QStringLiteral("feedback"));
  QList<JsonObject> records = co_await std::move(fetching);
  // An entry that cannot be read fails the load rather than showing half.
  for (const JsonObject &record : records) static_cast<void>(FeedbackEntry::fromJson(record));
  co_return records;
}

AdminListPage::Tab AdminFeedbackPage::tab(AdminFeedbackPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminFeedback");
  tab.what = QStringLiteral("load feedback");
  tab.emptyText = QStringLiteral("No feedback found.");
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) { return fetchFeedback(api, page->filter_); };
  tab.card = [](const JsonObject &record, qsizetype row) {
    AdminCard card = adminFeedbackCard(FeedbackEntry::fromJson(record));
    if (json_read::isAbsent(record.value(QLatin1StringView("id")))) card.key = QStringLiteral("#%1").arg(row);
    return card;
  };
  return tab;
}

AdminFeedbackPage::AdminFeedbackPage(QWidget *parent) : AdminListPage(tab(this), parent) {
  setObjectName(QStringLiteral("admin-page-feedback"));
  count_ = plainLabel();
  count_->setObjectName(QStringLiteral("adminFeedbackCount"));
  applyTextStyle(count_, &AppTypography::sectionTitle);
  header()->insertWidget(0, count_, 1, Qt::AlignBottom);
  status_ = new QComboBox;
  status_->setObjectName(QStringLiteral("adminFeedbackStatus"));
  status_->setAccessibleName(QStringLiteral("Status"));
  for (const QString &value : kFeedbackFilters) status_->addItem(admin_format::humanize(value), value);
  QWidget *statusField = labelledField(QStringLiteral("Status"), status_);
  fitDropDown(status_, 180);
  connect(status_, &QComboBox::activated, this, [this](int index) { setFilter(status_->itemData(index).toString()); });
  header()->insertWidget(1, statusField);

  const auto count = [this] {
    entries_.clear();
    for (const JsonObject &record : records()) entries_.append(FeedbackEntry::fromJson(record));
    count_->setText(QStringLiteral("%1 feedback submissions").arg(entries_.size()));
  };
  connect(this, &AdminListPage::loaded, this, count);
  count();
  connect(this, &AdminListPage::action, this, [this](const QString &key, const QString &status) {
    runDetached(review(key.toLongLong(), status), QStringLiteral("review feedback"));
  });
}

void AdminFeedbackPage::setFilter(const QString &status) {
  filter_ = status;
  status_->setCurrentIndex(std::max(0, status_->findData(filter_)));
  start();
}

QCoro::Task<> AdminFeedbackPage::review(qint64 entryId, QString status) {
  QPointer<AdminFeedbackPage> self(this);
  const QString key = QString::number(entryId);
  if (isBusy(key)) co_return;
  QPointer<ApiClient> api = adminApi(this);
  const QString path =
      admin_format::adminPath({QStringLiteral("feedback"), QString::number(entryId), QStringLiteral("review")});
  const QJsonObject body{{QStringLiteral("status"), status}};
  setBusy(key, true);
  std::optional<QString> failure;
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    QCoro::Task<JsonObject> sending = api->post(path, body);
    co_await std::move(sending);
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  if (!self) co_return;
  if (failure) {
    MessageBar::show(this, *failure);
  } else {
    MessageBar::show(this, QStringLiteral("Feedback marked %1.").arg(admin_format::humanize(status)));
    QCoro::Task<> reloading = load();
    co_await std::move(reloading);
    if (!self) co_return;
  }
  setBusy(key, false);
}
