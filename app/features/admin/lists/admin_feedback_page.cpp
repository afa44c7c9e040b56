/*
 * Lists users' feedback as cards and turns a choice from a card's menu into a review request. The
 * base list page drives it through the functions that `tab()` hands over: one fetches with the
 * current `filter_`, one draws a record, one answers a menu choice. Choosing in the status box
 * stores the filter and starts a new load, so the query is read from `filter_` at fetch time.
 * `review()` only describes the change; it sends nothing itself.
 */
#include "features/admin/lists/admin_feedback_page.h"
#include "features/admin/page_kit/admin_search_field.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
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
// Stands for "no filter" and is not sent: `fetchFeedback` leaves the status out for it. The
// initial value of `filter_` in the header spells the same word, so the two must change together.
const QString kAllFeedback = QStringLiteral("all");
// In menu order. "all" has to stay first, because `setFilter` falls back to index 0.
const QStringList kFeedbackFilters{kAllFeedback,
                                   QStringLiteral("new"),
                                   QStringLiteral("reviewing"),
                                   QStringLiteral("planned"),
                                   QStringLiteral("resolved"),
                                   QStringLiteral("dismissed")};

}  // namespace

// "new" and any status not named here get the general feedback icon, so an unfamiliar status still
// draws a card.
QString adminFeedbackStatusIcon(const QString &status) {
  if (status == QLatin1StringView("reviewing")) return QStringLiteral("visibility_outlined");
  if (status == QLatin1StringView("planned")) return QStringLiteral("event_available");
  if (status == QLatin1StringView("resolved")) return QStringLiteral("check_circle");
  if (status == QLatin1StringView("dismissed")) return QStringLiteral("cancel");
  return QStringLiteral("feedback_outlined");
}

// The second line joins its parts in a fixed order: user, category, rating, status. With a rating
// of 4 the third part reads "4/5"; without a rating the status moves up into its place.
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
  // Each key here is the status sent to the server, since `tab.act` passes the chosen key straight
  // to `review()`. The same four are offered whatever the entry's present status is; there is no
  // way back to "new".
  card.menu = {{QStringLiteral("reviewing"), QStringLiteral("visibility_outlined"), QStringLiteral("Mark reviewing")},
               {QStringLiteral("planned"), QStringLiteral("event_available"), QStringLiteral("Add to plan")},
               {QStringLiteral("resolved"), QStringLiteral("check_circle"), QStringLiteral("Mark resolved")},
               {QStringLiteral("dismissed"), QStringLiteral("cancel"), QStringLiteral("Dismiss")}};
  card.menuTooltip = QStringLiteral("Review feedback");
  card.body = entry.message;
  return card;
}

// The arguments are taken by value because the coroutine may outlive the call that started it. One
// page of up to 100 entries is requested, and no second page is asked for.
static QCoro::Task<QList<JsonObject>> fetchFeedback(QPointer<ApiClient> api, QString filter) {
  QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  if (filter != kAllFeedback) query.insert(QStringLiteral("status"), filter);
  QCoro::Task<QList<JsonObject>> fetching = fetchAdminPage(api, kAdminFeedbackPath, query, QStringLiteral("feedback"));
  co_return co_await std::move(fetching);
}

// Runs while the base class is still waiting to be constructed, so `page` may be captured here but
// not read.
AdminListPage::Tab AdminFeedbackPage::tab(AdminFeedbackPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminFeedback");
  tab.what = QStringLiteral("load feedback");
  tab.emptyText = QStringLiteral("No feedback found.");
  tab.count = QStringLiteral("%1 feedback submissions");
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) { return adminList(fetchFeedback(api, page->filter_)); };
  tab.read = readAs<FeedbackEntry>();
  tab.card = [](const AdminRecord &record) { return adminFeedbackCard(record.as<FeedbackEntry>()); };
  // Captures no page: `review()` is static and needs only the entry's id and the chosen status.
  tab.act = [](AdminRecord record, QString status) { return review(record.as<FeedbackEntry>().id, status); };
  return tab;
}

AdminFeedbackPage::AdminFeedbackPage(QWidget *parent) : AdminListPage(tab(this), parent) {
  setObjectName(QStringLiteral("admin-page-feedback"));
  status_ = new QComboBox;
  status_->setObjectName(QStringLiteral("adminFeedbackStatus"));
  status_->setAccessibleName(QStringLiteral("Status"));
  for (const QString &value : kFeedbackFilters) status_->addItem(admin_format::humanize(value), value);
  QWidget *statusField = labelledField(QStringLiteral("Status"), status_);
  fitDropDown(status_, 180);
  // `activated` fires for the user's choice only, so the `setCurrentIndex` inside `setFilter` does
  // not call back into it.
  connect(status_, &QComboBox::activated, this, [this](int index) { setFilter(status_->itemData(index).toString()); });
  header()->insertWidget(1, statusField);
}

QList<FeedbackEntry> AdminFeedbackPage::entries() const { return recordsAs<FeedbackEntry>(); }

// The filter is stored before `start()` because the fetch reads it from the page. For a value the
// box does not hold, `findData` gives -1 and `std::max` makes that index 0.
void AdminFeedbackPage::setFilter(const QString &status) {
  filter_ = status;
  status_->setCurrentIndex(std::max(0, status_->findData(filter_)));
  start();
}

// For entry 12 and "planned" this gives a POST to the path built from "feedback", "12" and
// "review", with the status as the only field of the body.
QCoro::Task<std::optional<AdminChange>> AdminFeedbackPage::review(qint64 entryId, QString status) {
  const QString path =
      admin_format::adminPath({QStringLiteral("feedback"), QString::number(entryId), QStringLiteral("review")});
  const QJsonObject body{{QStringLiteral("status"), status}};
  AdminChange change = AdminChange::of(AdminMethod::Post, path, body);
  change.saying(QStringLiteral("Feedback marked %1.").arg(admin_format::humanize(status)));
  co_return change;
}
