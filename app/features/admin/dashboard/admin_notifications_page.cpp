/*
 * Turns the stored delivery overview into the tab's content: headline counts, a card for each
 * delivery channel, the queue's card and the list of recent failures. The channel cards derive
 * their state and message here from the counts, while the queue card shows the state and message
 * the server sent. makeContent() takes the parts out of the answer and passes each to its builder,
 * and the builders accept missing parts, so an incomplete answer still gives a complete page.
 */
#include "features/admin/dashboard/admin_notifications_page.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/format/admin_format.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kPartGap = 16;

// A member that is missing or is no object reads as an empty object, so callers can look up
// further members in the result without checking first.
JsonObject memberObject(const JsonObject &object, const char *key) {
  return admin_format::asMap(object.value(QLatin1StringView(key)));
}

// A count as sent, "0" when missing.
QString statText(const JsonObject &stats, const char *key) { return dashboardText(stats, key, QStringLiteral("0")); }

}  // namespace

QWidget *makeDeliveryStatusCard(const QString &title, const QString &icon, const JsonObject &stats) {
  // The state depends on the "failed" count alone: 0 gives the green "ok" and 1 or more the amber
  // "warning". Skipped or blocked sends do not change it.
  const QString status = admin_format::number(stats.value(QLatin1StringView("failed"))) < 1 ? QStringLiteral("ok")
                                                                                            : QStringLiteral("warning");
  // The one-time codes are counted by what the sends met, the other channels by their outcome.
  const QString message = title == QLatin1String("SMS / OTP")
                              ? statText(stats, "otp_sends_allowed") + QStringLiteral(" OTP sends allowed, ") +
                                    statText(stats, "otp_sends_blocked") + QStringLiteral(" blocked, ") +
                                    statText(stats, "failed_verifications") + QStringLiteral(" failed verifications")
                              : statText(stats, "sent") + QStringLiteral(" sent, ") + statText(stats, "failed") +
                                    QStringLiteral(" failed, ") + statText(stats, "skipped") +
                                    QStringLiteral(" skipped");
  // The whole set of counts also serves as the details, so members the message does not mention
  // can still be seen below it.
  auto *card = new AdminStatusCard(title, icon, status, message, stats);
  card->setAccessibleName(title);
  return card;
}

// A queue status that is no object gives an "unknown" card without a message instead of no card,
// so the place of the queue on the page stays filled.
QWidget *makeQueueStatusCard(const JsonValue &queueStatus) {
  const JsonObject queue = admin_format::asMap(queueStatus);
  auto *card = new AdminStatusCard(QStringLiteral("Queue status"), QStringLiteral("pending_actions_outlined"),
                                   dashboardText(queue, "status", QStringLiteral("unknown")),
                                   dashboardText(queue, "message"), memberObject(queue, "details"));
  card->setAccessibleName(QStringLiteral("Queue status"));
  return card;
}

QWidget *makeRecentFailurePanel(const JsonValue &failures) {
  // The heading's colour is passed as a function. "error" is not one of the words statusColor()
  // names, so it gets the red meant for everything else.
  RoundedPanel *panel = dashboardPanel(
      QStringLiteral("adminRecentFailures"), QStringLiteral("error_outline"),
      [] { return statusColor(QStringLiteral("error")); }, QStringLiteral("Recent delivery failures"));
  auto *column = static_cast<QVBoxLayout *>(panel->layout());
  // Only a list is read; anything else shows as no failures.
  const JsonArray list = failures.isArray() ? failures.toArray() : JsonArray();
  // The panel is returned early with one line of text, so an empty log looks different from a
  // panel that failed to fill.
  if (list.isEmpty()) {
    auto *none = plainLabel(QStringLiteral("No failed deliveries in the log."));
    none->setObjectName(QStringLiteral("adminRecentFailuresEmpty"));
    applyTextStyle(none, &AppTypography::bodyMedium, TextTone::muted);
    column->addWidget(none);
    return panel;
  }
  const QColor amber = statusColor(QStringLiteral("warning"));
  for (const JsonValue &value : list) {
    const JsonObject failure = admin_format::asMap(value);
    // Only the channel is humanized; the category appears as sent, or as "notification" when it is
    // missing, so the title does not end in a bare dash.
    const QString title = admin_format::humanize(dashboardText(failure, "channel")) + QStringLiteral(" - ") +
                          dashboardText(failure, "category", QStringLiteral("notification"));
    const JsonValue createdAt = failure.value(QLatin1StringView("created_at"));
    // Wrapping the text in std::optional gives both branches a common type, since std::nullopt and
    // a plain string have none. A missing date reaches the formatter as no value, not as an empty
    // text.
    auto *when = plainLabel(admin_format::shortDate(
        json_read::isAbsent(createdAt) ? std::nullopt : std::optional(json_read::textForm(createdAt))));
    when->setObjectName(QStringLiteral("adminFailureDate"));
    applyTextStyle(when, &AppTypography::bodySmall, TextTone::muted);
    // The error text comes from outside and can be long; two lines at most keep the entries of the
    // list at a similar height.
    column->addWidget(dashboardListEntry({QStringLiteral("warning_amber_outlined"), amber}, title,
                                         dashboardText(failure, "error_message"), 2, when));
  }
  return panel;
}

AdminNotificationsTab::AdminNotificationsTab(QWidget *parent)
    : AdminDashboardPage(QStringLiteral("notifications"), QStringLiteral("/admin/notifications/overview"),
                         QStringLiteral("the notification delivery overview"), parent) {}

QWidget *AdminNotificationsTab::makeContent() {
  // The channel objects are taken out once, up front, because the push and SMS ones each feed both
  // a headline count and a card.
  const JsonObject email = memberObject(overview_, "email_delivery_status");
  const JsonObject push = memberObject(overview_, "push_notification_status");
  const JsonObject sms = memberObject(overview_, "sms_otp_delivery_status");
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("adminNotificationsContent"));
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kPartGap);
  // Only the failed deliveries carry the attention flag, so that tile changes colour from the
  // first failure on, while a large number of sent messages or tokens never does.
  column->addWidget(new AdminMetricGrid(
      {{QStringLiteral("Sent notifications, 24h"), overview_.value(QLatin1StringView("sent_notifications")),
        QStringLiteral("mark_email_read_outlined"), false},
       {QStringLiteral("Failed deliveries, 24h"), overview_.value(QLatin1StringView("failed_notifications")),
        QStringLiteral("error_outline"), true},
       {QStringLiteral("Device tokens"), push.value(QLatin1StringView("registered_device_tokens")),
        QStringLiteral("devices"), false},
       {QStringLiteral("OTP challenges, 24h"), sms.value(QLatin1StringView("otp_challenges")), QStringLiteral("sms"),
        false}}));
  column->addWidget(new ResponsiveCards(
      {makeDeliveryStatusCard(QStringLiteral("Email delivery"), QStringLiteral("alternate_email"), email),
       makeDeliveryStatusCard(QStringLiteral("Push notifications"), QStringLiteral("notifications_active"), push),
       makeDeliveryStatusCard(QStringLiteral("SMS / OTP"), QStringLiteral("sms"), sms)}));
  // The queue card stands outside the responsive row, so it takes the full width and does not
  // count as a fourth card when the columns are laid out.
  column->addWidget(makeQueueStatusCard(overview_.value(QLatin1StringView("queue_status"))));
  column->addWidget(makeRecentFailurePanel(overview_.value(QLatin1StringView("recent_failures"))));
  return content;
}
