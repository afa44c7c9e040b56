/*
 * Builds the overview from three answers requested together, and saves changes to one settings
 * object whose parts are shown on four cards. fetch packs the answers under the names that take
 * reads back, makeContent lays out the task panel and the metric groups, and renderCards puts the
 * settings cards between them. A click on a card goes through change, which runs the matching ask
 * or save step inside changes_; savePart then replaces settings_ with the server's answer. The
 * cards keep no settings of their own: renderCards builds new ones from settings_ and isSaving.
 * Steps that wait for a dialog or the server check that the tab still exists before they touch it
 * again.
 */
#include "features/admin/dashboard/admin_overview_page.h"
#include "features/admin/format/admin_colors.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/settled_answer.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/state/public_content.h"
#include "core/task_util.h"
#include "features/admin/dashboard/admin_column_grid.h"
#include "features/admin/dashboard/admin_dashboard_page.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/dialogs/admin_app_downloads_dialog.h"
#include "features/admin/dialogs/admin_public_content_dialog.h"
#include "features/admin/dialogs/admin_review_account_dialog.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_views.h"
#include "shared/button_variant.h"
#include "shared/elided_text.h"
#include "shared/flow_layout.h"
#include "shared/message_bar.h"
#include "shared/record_actions.h"
#include "shared/rounded_panel.h"
#include "shared/themed_icon.h"
#include "shared/toggle_switch.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kOverviewPath = QStringLiteral("/admin/overview");
const QString kTasksPath = QStringLiteral("/admin/tasks");
const QString kSettingsPath = QStringLiteral("/admin/platform-settings");
// The four cards edit parts of one object: one change of it at a time.
const QString kSettingsKey = QStringLiteral("settings");

// These are base colours with full alpha. The task icon and the count circle pass them through
// readableOnCard before drawing, while their properties carry the unadjusted value.
constexpr QRgb kOverviewGreen = 0xFF0F5F4C;
constexpr QRgb kOverviewAmber = 0xFFC67521;
constexpr QRgb kOverviewGrey = 0xFF64706A;

// The answer's "data" when it is an object, the whole answer when there is none; any other
// "data" is an answer the tab cannot read.
JsonObject unwrapAnswer(const JsonObject &answer) {
  // For example, {"data": {"users": 5}} gives {"users": 5}, and {"users": 5} comes back as it is.
  // A list under "data" throws, which fails the load in fetch and the save in savePart.
  const JsonValue data = answer.value(QLatin1StringView("data"));
  if (data.isMap()) return data.toMap();
  if (json_read::isAbsent(data)) return answer;
  throw RecordFormatException(QStringLiteral("data"), QStringLiteral("object"));
}

// A missing part and one of another type both become an empty object, so the readers built on this
// find absent members instead of having to handle an error.
JsonObject part(const JsonObject &settings, const char *key) {
  const JsonValue value = settings.value(QLatin1StringView(key));
  return value.isMap() ? value.toMap() : JsonObject();
}

// Tells a missing part from an empty one, which part alone cannot do: an empty object counts as
// present, so it is shown as stored and not replaced by the defaults.
bool hasPart(const JsonObject &settings, const char *key) { return settings.value(QLatin1StringView(key)).isMap(); }

// An absent member gives an empty string, which the review card relies on when it tests whether
// there is a phone or an e-mail to show.
QString text(const JsonObject &object, const char *key) {
  const JsonValue value = object.value(QLatin1StringView(key));
  return json_read::isAbsent(value) ? QString() : json_read::textForm(value);
}

// The panel's layout must stay a QVBoxLayout: the card makers fetch it with layout() and
// static_cast it to that type without a check.
RoundedPanel *card(const QString &name) {
  auto *panel = new RoundedPanel([](const VemtorTheme &theme) { return theme.cardBackground; });
  panel->setObjectName(name);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  return panel;
}

QLabel *boldTitle(const QString &text, const char *name) {
  auto *label = plainLabel(text);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  applyTextStyle(label, &AppTypography::cardTitle);
  applyTextWeight(label, 800);
  return label;
}

QLabel *mutedLine(const QString &text, const char *name) {
  auto *label = plainLabel(text);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  applyTextStyle(label, &AppTypography::bodySmall, TextTone::muted);
  return label;
}

// The button is enabled only when no change is running and there is something to call. A card made
// without a callback therefore still shows the button, but greyed out.
QPushButton *editButton(bool saving, std::function<void()> onEdit, const char *name) {
  auto *button = new QPushButton(QStringLiteral("Edit"));
  button->setObjectName(QLatin1String(name));
  setButtonVariant(button, ButtonVariant::Text);
  setThemedIcon(button, QStringLiteral("edit_outlined"), icon_colour::primary, 18);
  // onEdit is tested here and on the next line before it is moved into the connection; after the
  // move its state could no longer be relied on. The button is also the connection's context, so
  // the callback goes when the button does.
  button->setEnabled(!saving && bool(onEdit));
  if (onEdit) QObject::connect(button, &QPushButton::clicked, button, std::move(onEdit));
  return button;
}

// The icon and the title, then whatever the card puts at the end of its header.
QHBoxLayout *cardHeader(ThemedIcon *icon, QLabel *title, const QList<QWidget *> &trailing) {
  // The title takes all the stretch, which pushes the trailing widgets to the right edge. The row
  // has no parent until the caller adds it to the card's column, and that also gives its widgets
  // their parent.
  auto *row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(icon, 0, Qt::AlignVCenter);
  row->addWidget(title, 1, Qt::AlignVCenter);
  for (QWidget *widget : trailing) row->addWidget(widget, 0, Qt::AlignVCenter);
  return row;
}

QWidget *chipRow(const QList<AdminCard::Chip> &chips, const char *name) {
  auto *row = new QWidget;
  row->setObjectName(QLatin1String(name));
  auto *flow = new FlowLayout(8, 6, row);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const AdminCard::Chip &chip : chips) {
    auto *widget = new AdminTinyChip(chip.icon, chip.text);
    widget->setObjectName(QStringLiteral("adminOverviewChip"));
    flow->addWidget(widget);
  }
  return row;
}

// The count in its colour on a circle of that colour at 12 %.
class TaskCount : public QWidget {
 public:
  // The colour is settled once from the count: 3 is amber, while 0 and a negative count are grey.
  // The count is never updated, so a new figure needs a new widget.
  explicit TaskCount(qint64 count)
      : count_(count), colour_(QColor::fromRgba(count > 0 ? kOverviewAmber : kOverviewGrey)) {
    setObjectName(QStringLiteral("adminTaskCount"));
    // The number is painted and not held in a label, so without this name assistive tools would
    // have no text to read.
    setAccessibleName(QString::number(count));
    setProperty("countColour", colour_);
    setFixedSize(40, 40);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // One adjusted colour serves both the circle and the number, so the two stay matched. The
    // property set in the constructor keeps the colour as it was before this step.
    const QColor colour = admin_colors::readableOnCard(colour_);
    painter.setBrush(withOpacity(colour, 0.12));
    painter.drawEllipse(rect());
    QFont bold = adminStyleFont(this, &AppTypography::bodyMedium);
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignCenter, QString::number(count_));
  }

 private:
  qint64 count_;
  QColor colour_;
};

// Turns one task object into a row of count, label and description. The label is cut to one line
// and the description to two, so long server texts cannot stretch the row without limit.
QWidget *taskRow(const JsonObject &task) {
  auto *row = new RoundedPanel([](const VemtorTheme &theme) { return theme.scaffoldBackground; });
  row->setObjectName(QStringLiteral("adminTaskRow"));
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(12);
  layout->addWidget(new TaskCount(admin_format::number(task.value(QLatin1StringView("count")))), 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *label = new ElidedText(1);
  label->setObjectName(QStringLiteral("adminTaskLabel"));
  label->setText(text(task, "label"));
  applyTextStyle(label, &AppTypography::bodyMedium);
  applyTextWeight(label, 700);
  texts->addWidget(label);
  auto *description = new ElidedText(2);
  description->setObjectName(QStringLiteral("adminTaskDescription"));
  description->setText(text(task, "description"));
  applyTextStyle(description, &AppTypography::bodySmall, TextTone::muted);
  texts->addWidget(description);
  // The stretch takes the spare height, so the texts stay level with the count, which is aligned
  // to the top as well.
  texts->addStretch(1);
  layout->addLayout(texts, 1);
  return row;
}

// The limit belongs to the wider layout: 819 pixels give one column, 820 give two. The function's
// address is handed to the grid, so it has to work from the width alone.
int taskColumns(int width) { return width >= 820 ? 2 : 1; }
int settingsCardColumns(int width) { return width >= 900 ? 2 : 1; }

QWidget *groupHeading(const QString &text) {
  auto *label = plainLabel(text);
  label->setObjectName(QStringLiteral("adminOverviewGroup"));
  applyTextStyle(label, &AppTypography::sectionTitle);
  applyTextWeight(label, 800);
  return label;
}

struct MetricGroup {
  QString heading;
  QList<MetricData> metrics;
};

// Picks the figures out of the overview answer by key and keeps them as JSON values, so a missing
// figure is left for the metric grid to present. The lambda refers to the caller's object and is
// used only within this call.
QList<MetricGroup> metricGroups(const JsonObject &overview) {
  const auto metric = [&overview](const char *label, const char *key, const char *icon, bool attention) {
    return MetricData{QString::fromLatin1(label), overview.value(QLatin1StringView(key)), QString::fromLatin1(icon),
                      attention};
  };
  MetricData revenue = metric("Revenue this month", "monthly_revenue_cents", "payments", false);
  // The amount arrives in cents and has to be formatted before the list below copies revenue; a
  // change made after that would not reach the list.
  revenue.value = formatCents(revenue.value);
  return {{QStringLiteral("Operational queues"),
           {metric("Pending verification", "pending_verifications", "verified_outlined", true),
            metric("Open support", "open_support_tickets", "support_agent", true),
            metric("Pending reports", "pending_reports", "flag", true),
            metric("Pending ads", "pending_advertisements", "campaign", true)}},
          {QStringLiteral("Marketplace health"),
           {metric("Users", "users", "people_outline", false), metric("Companies", "companies", "business", false),
            metric("Active loads", "active_loads", "inventory_2", false),
            metric("Active vehicles", "active_vehicles", "local_shipping", false)}},
          {QStringLiteral("Commercial"),
           {metric("Active subscriptions", "active_subscriptions", "workspace_premium", false), revenue}}};
}

}  // namespace

// Without a stored object the built-in defaults are shown. The editor starts from this same
// result, so what the administrator first sees in the dialog matches the card.
JsonObject overviewPublicContent(const JsonObject &settings) {
  return hasPart(settings, "public_content") ? part(settings, "public_content") : defaultPublicContent();
}

// Follows the same rule as the public content: a stored object wins even when it is empty, and the
// defaults stand in only when there is none.
JsonObject overviewAppDownloads(const JsonObject &settings) {
  return hasPart(settings, "app_downloads") ? part(settings, "app_downloads") : defaultAppDownloads();
}

// This part has no defaults. With nothing stored the card gets an empty object and shows a
// disabled account, "No login identifier" and "Review company".
JsonObject overviewReviewAccount(const JsonObject &settings) { return part(settings, "review_account"); }

// Compares with JSON true instead of converting the value, so a missing part or a missing flag
// reads as not allowed.
bool overviewAllowsMobileWebApp(const JsonObject &settings) {
  return part(settings, "app_access").value(QLatin1StringView("allow_mobile_web_app")) == JsonValue(true);
}

QWidget *makeAdminTasksPanel(const JsonObject &tasks) {
  RoundedPanel *panel = card(QStringLiteral("adminTasksPanel"));
  auto *column = static_cast<QVBoxLayout *>(panel->layout());
  // Urgency comes from the server's total alone and not from the rows' counts. A total of 2 gives
  // the amber icon and the "warning" badge; 0 gives green and "ok".
  const bool urgent = admin_format::number(tasks.value(QLatin1StringView("total_urgent"))) > 0;
  const QColor iconColour = QColor::fromRgba(urgent ? kOverviewAmber : kOverviewGreen);
  // The icon gets a function and not a fixed colour, so the readable shade can be worked out when
  // it is needed. iconColour is captured by value because the icon outlives this call.
  auto *icon =
      new ThemedIcon(QStringLiteral("task_alt"), 24, [iconColour] { return admin_colors::readableOnCard(iconColour); });
  icon->setObjectName(QStringLiteral("adminTasksIcon"));
  icon->setProperty("iconColour", iconColour);
  column->addLayout(cardHeader(icon, boldTitle(QStringLiteral("Admin tasks"), "adminTasksTitle"),
                               {new AdminStatusBadge(urgent ? QStringLiteral("warning") : QStringLiteral("ok"))}));
  const JsonValue list = tasks.value(QLatin1StringView("tasks"));
  // A missing list, a value of another type and an empty list all end in the same line of text;
  // the header with its badge is already in place by then.
  if (!list.isArray() || list.toArray().isEmpty()) {
    column->addWidget(mutedLine(QStringLiteral("No task data available."), "adminTasksEmpty"));
    return panel;
  }
  auto *rows = new QWidget;
  rows->setObjectName(QStringLiteral("adminTaskRows"));
  auto *grid = new AdminColumnGridLayout(&taskColumns, rows);
  for (const JsonValue &task : list.toArray()) grid->addWidget(taskRow(admin_format::asMap(task)));
  column->addWidget(rows);
  return panel;
}

// Shows the access state it is given and passes a requested state to onChanged without adopting
// it. The saving flag locks the switch, so no second request can start from this card while a
// change runs.
QWidget *makeAdminPlatformAccessCard(bool allowed, bool saving, std::function<void(bool)> onChanged) {
  RoundedPanel *panel = card(QStringLiteral("adminAccessCard"));
  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(new ThemedIcon(allowed ? QStringLiteral("phone") : QStringLiteral("phonelink_erase"), 24,
                                allowed ? icon_colour::primary : icon_colour::muted),
                 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(boldTitle(QStringLiteral("Mobile browser access"), "adminAccessTitle"));
  texts->addWidget(mutedLine(allowed ? QStringLiteral("Phones can open the web app in the browser.")
                                     : QStringLiteral("Phones see the Vemtor download screen instead of the web app."),
                             "adminAccessSubtitle"));
  row->addLayout(texts, 1);
  auto *toggle = new ToggleSwitch;
  toggle->setObjectName(QStringLiteral("adminAccessSwitch"));
  toggle->setAccessibleName(QStringLiteral("Mobile browser access"));
  // The state is set before the signal is connected, so filling in the stored value can never
  // reach onChanged and start a save.
  toggle->setOn(allowed);
  toggle->setEnabled(!saving);
  // The switch stays where it is: it moves when the server's answer comes back.
  QObject::connect(toggle, &ToggleSwitch::toggleRequested, toggle, std::move(onChanged));
  row->addWidget(toggle, 0, Qt::AlignVCenter);
  static_cast<QVBoxLayout *>(panel->layout())->addLayout(row);
  // Takes up any extra height below the row, so the content stays at the top if the card is made
  // taller than it needs.
  static_cast<QVBoxLayout *>(panel->layout())->addStretch(1);
  return panel;
}

QWidget *makeAdminReviewAccountCard(const JsonObject &account, bool saving, std::function<void()> onEdit) {
  RoundedPanel *panel = card(QStringLiteral("adminReviewCard"));
  auto *column = static_cast<QVBoxLayout *>(panel->layout());
  // One flag picks the icon, the state chip and the description, so the three cannot disagree. As
  // with browser access, a missing flag counts as off.
  const bool active = account.value(QLatin1StringView("enabled")) == JsonValue(true);
  auto *icon = active ? new ThemedIcon(QStringLiteral("verified_outlined"), 24, icon_colour::primary)
                      : new ThemedIcon(QStringLiteral("security"), 24, icon_colour::muted);
  auto *state = new AdminTinyChip(active ? QStringLiteral("check") : QStringLiteral("block"),
                                  active ? QStringLiteral("Active") : QStringLiteral("Disabled"));
  state->setObjectName(QStringLiteral("adminReviewState"));
  column->addLayout(cardHeader(icon, boldTitle(QStringLiteral("App store review account"), "adminReviewTitle"),
                               {state, editButton(saving, std::move(onEdit), "adminReviewEdit")}));
  column->addWidget(mutedLine(
      active ? QStringLiteral("Reviewers can sign in without OTP, company verification, or subscription friction.")
             : QStringLiteral("When disabled, the review user is blocked and existing review sessions are revoked."),
      "adminReviewDescription"));
  const QString phone = text(account, "phone");
  const QString email = text(account, "email");
  // The phone comes before the e-mail. An account with both shows only the phone, one with just an
  // e-mail shows that, and one with neither gets the key chip.
  const AdminCard::Chip login = !phone.isEmpty() ? AdminCard::Chip{QStringLiteral("phone"), phone}
                                : !email.isEmpty()
                                    ? AdminCard::Chip{QStringLiteral("mail_outline"), email}
                                    : AdminCard::Chip{QStringLiteral("key"), QStringLiteral("No login identifier")};
  const JsonValue company = account.value(QLatin1StringView("company_name"));
  column->addWidget(
      chipRow({login,
               {QStringLiteral("business"),
                json_read::isAbsent(company) ? QStringLiteral("Review company") : json_read::textForm(company)},
               {QStringLiteral("local_shipping"), reviewUserTypeLabel(account.value(QLatin1StringView("user_type")))}},
              "adminReviewChips"));
  column->addStretch(1);
  return panel;
}

QWidget *makeAdminAppDownloadsCard(const JsonObject &downloads, bool saving, std::function<void()> onEdit) {
  RoundedPanel *panel = card(QStringLiteral("adminDownloadsCard"));
  auto *column = static_cast<QVBoxLayout *>(panel->layout());
  column->addLayout(cardHeader(new ThemedIcon(QStringLiteral("download"), 24, icon_colour::primary),
                               boldTitle(QStringLiteral("App download links"), "adminDownloadsTitle"),
                               {editButton(saving, std::move(onEdit), "adminDownloadsEdit")}));
  const AppDownloadLinks links(downloads);
  QList<AdminCard::Chip> chips;
  // The fixed list sets the order of the chips and gives four of them whatever the settings
  // contain. A link type other than Store is labelled "direct".
  for (const char *platform : {"windows", "macos", "android", "ios"}) {
    const AppDownloadEntry entry = links.entry(QLatin1String(platform));
    const bool store = entry.preferredLinkType == AppDownloadLinkType::Store;
    chips.append({store ? QStringLiteral("storefront") : QStringLiteral("download"),
                  entry.label + QStringLiteral(": ") + (store ? QStringLiteral("store") : QStringLiteral("direct"))});
  }
  column->addWidget(chipRow(chips, "adminDownloadsChips"));
  column->addStretch(1);
  return panel;
}

QWidget *makeAdminPublicContentCard(const JsonObject &content, bool saving, std::function<void()> onEdit) {
  RoundedPanel *panel = card(QStringLiteral("adminPublicContentCard"));
  auto *column = static_cast<QVBoxLayout *>(panel->layout());
  column->addLayout(cardHeader(new ThemedIcon(QStringLiteral("language"), 24, icon_colour::primary),
                               boldTitle(QStringLiteral("Public content"), "adminPublicContentTitle"),
                               {editButton(saving, std::move(onEdit), "adminPublicContentEdit")}));
  // The object is read through PublicContent and not key by key, so the chips use that class's
  // reading of each value.
  const PublicContent reading(content);
  column->addWidget(chipRow({{QStringLiteral("star_border"), reading.productName()},
                             {QStringLiteral("business"), reading.companyName()},
                             {QStringLiteral("link"), reading.websiteUrl()},
                             {QStringLiteral("place"), reading.address()}},
                            "adminPublicContentChips"));
  column->addStretch(1);
  return panel;
}

AdminOverviewTab::AdminOverviewTab(QWidget *parent)
    : AdminDashboardPage(QStringLiteral("overview"), QString(), QStringLiteral("the administration overview"), parent) {
  // The callbacks below are handed to another object and may be called when the tab is already
  // being torn down, so they hold a guarded pointer and do nothing once it is empty.
  QPointer<AdminOverviewTab> self(this);
  // A failed save loads the tab again: the server may have stored the part after all.
  changes_ = new RecordActions(record_kind::kAdminPlatformSettings,
                               {[self]() -> QCoro::Task<> { return self ? self->load() : nothingToDo(); },
                                [self](const QString &text) {
                                  if (self) MessageBar::show(self, text);
                                },
                                /*ownCopy=*/true},
                               this);
  connect(changes_, &RecordActions::busyChanged, this, [this] {
    // Cards can be replaced only while the loaded content is up, because renderCards inserts into
    // contentColumn_. During a load or after an error this is skipped: the next makeContent draws
    // the cards itself, with the busy state of that moment.
    if (content() && !isLoading() && !error()) renderCards();
  });
}

// Overrides the page's single request with three and returns them as one object with the members
// overview, tasks and settings, which take expects under exactly these names.
QCoro::Task<JsonObject> AdminOverviewTab::fetch(QPointer<ApiClient> api) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  // All three at once; the load ends when every one has answered.
  QCoro::Task<SettledAnswer> overviewRequest = settleAnswer(api->get(kOverviewPath));
  // QCoro tasks start running when they are created, so this request and the next are on their way
  // before the first co_await. Awaiting each call directly would send them one after the other.
  QCoro::Task<SettledAnswer> tasksRequest = settleAnswer(api->get(kTasksPath));
  QCoro::Task<SettledAnswer> settingsRequest = settleAnswer(api->get(kSettingsPath));
  const SettledAnswer overview = co_await std::move(overviewRequest);
  const SettledAnswer tasks = co_await std::move(tasksRequest);
  const SettledAnswer settings = co_await std::move(settingsRequest);
  // Errors are looked at only after all three have settled, in this fixed order. If both the tasks
  // and the settings fail, the tasks' error is the one reported.
  for (const SettledAnswer *settled : {&overview, &tasks, &settings})
    if (settled->error) std::rethrow_exception(settled->error);
  JsonObject answers;
  // Each answer is unwrapped before it is stored, so take finds the plain objects. An unreadable
  // one throws here, before any of the tab's fields has changed.
  answers.insert(QStringLiteral("overview"), unwrapAnswer(overview.answer));
  answers.insert(QStringLiteral("tasks"), unwrapAnswer(tasks.answer));
  answers.insert(QStringLiteral("settings"), unwrapAnswer(settings.answer));
  co_return answers;
}

// Replaces all three fields together, so the content is drawn from figures, tasks and settings of
// the same load.
void AdminOverviewTab::take(const JsonObject &answers) {
  overview_ = part(answers, "overview");
  tasks_ = part(answers, "tasks");
  settings_ = part(answers, "settings");
}

QWidget *AdminOverviewTab::makeContent() {
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("adminOverviewContent"));
  contentColumn_ = new QVBoxLayout(content);
  contentColumn_->setContentsMargins(0, 0, 0, 0);
  contentColumn_->setSpacing(14);
  // The task panel must be the first item of the column: renderCards inserts the settings cards at
  // index 1, counting on exactly one item above them.
  contentColumn_->addWidget(makeAdminTasksPanel(tasks_));
  for (const MetricGroup &group : metricGroups(overview_)) {
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("adminOverviewMetrics"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(10);
    column->addWidget(groupHeading(group.heading));
    column->addWidget(new AdminMetricGrid(group.metrics));
    contentColumn_->addWidget(holder);
  }
  // Called last because it needs contentColumn_ to belong to the new content and the task panel to
  // be in it. The cards then land between that panel and the metric groups.
  renderCards();
  return content;
}

// Throws the four cards away and builds them again, both for new content and on each change of the
// busy state. Nothing is updated in place, so whatever a card shows has to come from settings_ or
// from saving.
void AdminOverviewTab::renderCards() {
  // The control that has the keyboard comes back in the new cards (the switch after a save): a
  // control of the old cards would otherwise hand it to the rail. While the new one is disabled
  // (saving), the tab holds it.
  QWidget *focused = QApplication::focusWidget();
  if (cards_ && focused && cards_->isAncestorOf(focused) && !focused->objectName().isEmpty())
    focusedCard_ = focused->objectName();
  // The name may also come from an earlier call. When the switch is used, the first redraw stores
  // "adminAccessSwitch" and finds the new switch disabled, so the name is kept; the redraw after
  // the save finds it enabled, gives it the keyboard and clears the name.
  const bool hadFocus = !focusedCard_.isEmpty();
  if (hadFocus) setFocus();
  // The old cards go later: the switch or a button of theirs may be what led here.
  if (cards_) {
    // Deletion waits for the event loop, so the old cards are hidden at once; otherwise they would
    // stay visible beside the new ones until then.
    cards_->hide();
    cards_->deleteLater();
  }
  QPointer<AdminOverviewTab> self(this);
  // A click cannot wait for a coroutine, so each callback starts its step detached, with a text
  // that names the action. The guarded pointer covers a click that arrives after the tab has gone.
  const auto setAccess = [self](bool allowed) {
    if (self) runDetached(self->setMobileWebAccess(allowed), QStringLiteral("change mobile browser access"));
  };
  const auto editReview = [self] {
    if (self) runDetached(self->editReviewAccount(), QStringLiteral("edit the review account"));
  };
  const auto editDownloads = [self] {
    if (self) runDetached(self->editDownloadLinks(), QStringLiteral("edit the app download links"));
  };
  const auto editContent = [self] {
    if (self) runDetached(self->editPublicContent(), QStringLiteral("edit the public content"));
  };
  // Read once for all four cards: they edit one object, so a change of any part has to lock every
  // card.
  const bool saving = isSaving();
  cards_ = new QWidget;
  cards_->setObjectName(QStringLiteral("adminSettingsCards"));
  auto *grid = new AdminColumnGridLayout(&settingsCardColumns, cards_, 12);
  grid->addWidget(makeAdminPlatformAccessCard(overviewAllowsMobileWebApp(settings_), saving, setAccess));
  grid->addWidget(makeAdminReviewAccountCard(overviewReviewAccount(settings_), saving, editReview));
  grid->addWidget(makeAdminAppDownloadsCard(overviewAppDownloads(settings_), saving, editDownloads));
  grid->addWidget(makeAdminPublicContentCard(overviewPublicContent(settings_), saving, editContent));
  contentColumn_->insertWidget(1, cards_);
  if (!hadFocus) return;
  // The lookup is by object name, since the old control is on its way out. The controls' names
  // must therefore stay the same from one redraw to the next and be unique among the cards.
  QWidget *again = cards_->findChild<QWidget *>(focusedCard_);
  if (!again || !again->isEnabled()) return;
  again->setFocus();
  focusedCard_.clear();
}

// True for the whole run of a change, which includes the time an editor dialog is open and not
// just the request.
bool AdminOverviewTab::isSaving() const { return !changes_->isIdle(); }

// The single way into changes_ for all four cards. The bool result is dropped: a failure is dealt
// with by the reload and message callbacks given in the constructor, so callers learn only that
// the run has ended.
QCoro::Task<> AdminOverviewTab::change(std::function<QCoro::Task<>()> edit) {
  QCoro::Task<bool> running = changes_->run(kSettingsKey, std::move(edit));
  co_await std::move(running);
}

// The dialog is opened inside the change and not before it, so the cards are already locked while
// the administrator is typing. The other two editors follow the same pattern.
QCoro::Task<> AdminOverviewTab::editReviewAccount() {
  QCoro::Task<> changing = change([this] { return askReviewAccount(); });
  co_await std::move(changing);
}

QCoro::Task<> AdminOverviewTab::editPublicContent() {
  QCoro::Task<> changing = change([this] { return askPublicContent(); });
  co_await std::move(changing);
}

QCoro::Task<> AdminOverviewTab::editDownloadLinks() {
  QCoro::Task<> changing = change([this] { return askDownloadLinks(); });
  co_await std::move(changing);
}

// Needs no dialog, so the change consists of the save alone. The requested state is captured by
// value, since the step may run on after this call has suspended.
QCoro::Task<> AdminOverviewTab::setMobileWebAccess(bool allowed) {
  QCoro::Task<> changing = change([this, allowed] { return saveMobileWebAccess(allowed); });
  co_await std::move(changing);
}

QCoro::Task<> AdminOverviewTab::askReviewAccount() {
  QPointer<AdminOverviewTab> self(this);
  // The dialog works on a copy taken now, so settings_ stays as it was until the server has
  // answered.
  const JsonObject current = overviewReviewAccount(settings_);
  QCoro::Task<std::optional<JsonObject>> asking = ReviewAccountDialog::ask(this, current);
  const std::optional<JsonObject> account = co_await std::move(asking);
  // The tab may have gone while the dialog was open, and an empty result means there is nothing to
  // store. Either way the step ends without a request or a message, and the change counts as
  // finished.
  if (!self || !account) co_return;
  const bool enabled = account->value(QLatin1StringView("enabled")) == JsonValue(true);
  QString success =
      enabled ? QStringLiteral("Review account is active.") : QStringLiteral("Review account is disabled.");
  // The whole edited part is sent. The flag is true here and for the public content, so the
  // application's own copy of the public settings is refreshed; the download links and browser
  // access pass false.
  QCoro::Task<> saving = savePart(QStringLiteral("review_account"), *account, true, std::move(success));
  co_await std::move(saving);
}

QCoro::Task<> AdminOverviewTab::askPublicContent() {
  QPointer<AdminOverviewTab> self(this);
  const JsonObject current = overviewPublicContent(settings_);
  QCoro::Task<std::optional<JsonObject>> asking = PublicContentDialog::ask(this, current);
  const std::optional<JsonObject> content = co_await std::move(asking);
  if (!self || !content) co_return;
  QCoro::Task<> saving =
      savePart(QStringLiteral("public_content"), *content, true, QStringLiteral("Public content updated."));
  co_await std::move(saving);
}

QCoro::Task<> AdminOverviewTab::askDownloadLinks() {
  QPointer<AdminOverviewTab> self(this);
  const JsonObject current = overviewAppDownloads(settings_);
  QCoro::Task<std::optional<JsonObject>> asking = AppDownloadsDialog::ask(this, current);
  const std::optional<JsonObject> downloads = co_await std::move(asking);
  if (!self || !downloads) co_return;
  QCoro::Task<> saving =
      savePart(QStringLiteral("app_downloads"), *downloads, false, QStringLiteral("App download links updated."));
  co_await std::move(saving);
}

// Builds a part with a single member, so the request body for switching on is {"app_access":
// {"allow_mobile_web_app": true}}.
QCoro::Task<> AdminOverviewTab::saveMobileWebAccess(bool allowed) {
  JsonObject access;
  access.insert(QStringLiteral("allow_mobile_web_app"), allowed);
  QString success = allowed ? QStringLiteral("Mobile browsers can now enter the web app.")
                            : QStringLiteral("Mobile browsers will now see the app download screen.");
  QCoro::Task<> saving = savePart(QStringLiteral("app_access"), std::move(access), false, std::move(success));
  co_await std::move(saving);
}

// The arguments are taken by value because the coroutine still needs them after it suspends, when
// a reference to the caller's object could be dangling. The steps run in a fixed order: send, take
// the answer, refresh the public copy, show the message.
QCoro::Task<> AdminOverviewTab::savePart(QString key, JsonObject value, bool refreshPublic, QString success) {
  QPointer<AdminOverviewTab> self(this);
  QPointer<AppState> state = AppState::of(this);
  QPointer<ApiClient> api = state ? state->api() : nullptr;
  // Covers both a missing application state and one without a client. Throwing, and not returning
  // quietly, makes the change count as failed.
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  // The part's members keep the order the editor gives them.
  JsonObject body;
  body.insert(key, value);
  QCoro::Task<JsonObject> request = api->putOrdered(kSettingsPath, body);
  const JsonObject answer = co_await std::move(request);
  // Checked before settings_ is written: the request is already done, but there is no tab left to
  // show it.
  if (!self) co_return;
  JsonObject stored = unwrapAnswer(answer);
  // The answer replaces all the settings and not just the part that was sent, so the other three
  // cards also take on what the server now holds.
  settings_ = std::move(stored);
  // state is looked at again because it is a guarded pointer and the application state may have
  // gone during the request. The refresh is awaited, so the cards stay locked until it is over.
  if (refreshPublic && state) {
    QCoro::Task<> refreshing = state->session().refreshPublicPlatformSettings();
    co_await std::move(refreshing);
  }
  // The refresh was another wait, so the tab has to be checked a second time before it is used as
  // the message's parent.
  if (!self) co_return;
  // The cards show the stored settings once the change is over (busyChanged draws them).
  MessageBar::show(this, success);
}
