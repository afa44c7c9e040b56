/*
 * Builds the administrators' page of reports and the dialog that shows one report's evidence. The
 * tab description fetches the reports and turns each into a card; a card's click or menu entry
 * goes to ask(), which answers with the status change to make or with none. For a review, ask()
 * waits for the dialog, whose status buttons store a choice before they close it. The summary is
 * counted again from the records after each load. The coroutines can outlive the event that
 * started them, so they take their arguments by value and check a QPointer before going back to a
 * widget.
 */
#include "features/admin/lists/admin_reports_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "features/admin/page_kit/admin_views.h"
#include "shared/app_file_viewer.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/flow_layout.h"
#include "shared/long_text.h"
#include "shared/rounded_panel.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool filled(const std::optional<QString> &text) { return text.has_value() && !text->isEmpty(); }

// Unfilled parts drop out before the join, so a separator stands only between two real parts. With
// " / ", a name and no company give the name alone; with no part filled the result is empty, which
// callers take as the sign to show nothing or a fallback.
QString joinFilled(const QList<std::optional<QString>> &parts, const QString &separator) {
  QStringList out;
  // The parts stand on one line: each of any length is taken by its beginning.
  for (const std::optional<QString> &part : parts)
    if (filled(part)) out.append(long_text::lineOf(*part));
  return out.join(separator);
}

QString senderLine(const ReportMessageEvidence &message) {
  return joinFilled({message.senderName, message.senderCompany}, QStringLiteral(" / "));
}

QLabel *mutedText(const QString &text) {
  auto *label = plainLabel(text);
  label->setWordWrap(true);
  applyTextStyle(label, &AppTypography::bodySmall, TextTone::muted);
  return label;
}

QWidget *chipRow(const QList<AdminCard::Chip> &chips) {
  auto *row = new QWidget;
  auto *flow = new FlowLayout(8, 6, row);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const AdminCard::Chip &chip : chips) flow->addWidget(new AdminTinyChip(chip.icon, chip.text));
  return row;
}

QWidget *statusStrip(const AdminReport &report) {
  QList<AdminCard::Chip> chips{{QStringLiteral("checklist"), report.status}};
  if (report.chatRoomId)
    chips.append({QStringLiteral("chat_bubble_outline"), QStringLiteral("Chat %1").arg(*report.chatRoomId)});
  if (filled(report.loadReferenceNumber))
    chips.append({QStringLiteral("inventory_2"), QStringLiteral("Load ") + *report.loadReferenceNumber});
  if (filled(report.vehicleTruckType)) chips.append({QStringLiteral("local_shipping"), *report.vehicleTruckType});
  return chipRow(chips);
}

QWidget *reportSection(const AdminReport &report) {
  QList<QWidget *> lines{new AdminDetailLine(QStringLiteral("Reason"), report.reason)};
  if (!report.details.value_or(QString()).trimmed().isEmpty())
    lines.append(new AdminDetailLine(QStringLiteral("Details"), *report.details));
  lines.append(new AdminDetailLine(QStringLiteral("Created"), admin_format::shortDate(report.createdAt)));
  if (report.reviewedAt)
    lines.append(new AdminDetailLine(QStringLiteral("Reviewed"), admin_format::shortDate(report.reviewedAt)));
  if (report.reviewer)
    lines.append(new AdminDetailLine(QStringLiteral("Reviewer"), admin_format::adminUserSummary(report.reviewer)));
  return new AdminDetailSection(QStringLiteral("Report"), lines);
}

QWidget *peopleSection(const AdminReport &report) {
  QList<QWidget *> lines{
      new AdminDetailLine(QStringLiteral("Reporter"), admin_format::adminUserSummary(report.reporter)),
      new AdminDetailLine(QStringLiteral("Reported user"), admin_format::adminUserSummary(report.reportedUser))};
  if (!report.evidence.participants.isEmpty()) {
    QStringList people;
    for (const UserProfile &person : report.evidence.participants)
      people.append(admin_format::adminUserSummary(person));
    lines.append(new AdminDetailLine(QStringLiteral("Chat participants"), people.join(QLatin1Char('\n'))));
  }
  return new AdminDetailSection(QStringLiteral("People"), lines);
}

// Serves loads and vehicles alike: lines whose values the post lacks drop out, so neither kind
// needs a case of its own. Only the Post line is added without a test.
QWidget *postEvidenceCard(const QString &title, const ReportPostEvidence &post) {
  QList<QWidget *> lines{new AdminDetailLine(QStringLiteral("Post"), post.title())};
  const auto add = [&lines](const QString &label, const QString &value) {
    if (!value.isEmpty()) lines.append(new AdminDetailLine(label, value));
  };
  add(QStringLiteral("Route"), joinFilled({post.origin, post.destination}, QStringLiteral(" to ")));
  add(QStringLiteral("Vehicle route"),
      joinFilled({post.currentCity, post.destinationPreference}, QStringLiteral(" -> ")));
  add(QStringLiteral("Company"), post.company.value_or(QString()));
  if (post.postedBy)
    lines.append(new AdminDetailLine(QStringLiteral("Posted by"), admin_format::adminUserSummary(post.postedBy)));
  add(QStringLiteral("Status"), post.status.value_or(QString()));
  add(QStringLiteral("Equipment"), post.equipmentType.value_or(QString()));
  // The currency shows only beside a rate. A rate of 1200 with EUR gives "1200 EUR"; without a
  // currency the joined text is "1200 " and trimming takes off the loose space.
  if (filled(post.rate))
    add(QStringLiteral("Rate"), QString(*post.rate + QLatin1Char(' ') + post.currency.value_or(QString())).trimmed());
  add(QStringLiteral("Weight"), post.weight.value_or(QString()));
  add(QStringLiteral("Capacity"), post.capacity.value_or(QString()));
  if (filled(post.pickupAt)) add(QStringLiteral("Pickup"), admin_format::shortDate(post.pickupAt));
  if (filled(post.expiresAt)) add(QStringLiteral("Expires"), admin_format::shortDate(post.expiresAt));
  return new AdminDetailSection(title, lines);
}

// One recent message: who and when, its text, its attachment's type and the way to open it.
class MessageEvidenceTile : public RoundedPanel {
 public:
  MessageEvidenceTile(const ReportMessageEvidence &message, std::function<void()> onOpen)
      : RoundedPanel([](const VemtorTheme &theme) { return theme.scheme.surface; }) {
    setObjectName(QStringLiteral("adminMessageEvidence"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    const QString sender = senderLine(message);
    auto *name = plainLabel(sender.isEmpty() ? QStringLiteral("Unknown sender") : sender);
    applyTextStyle(name, &AppTypography::bodyMedium);
    applyTextWeight(name, 800);
    header->addWidget(name);
    header->addWidget(mutedText(admin_format::shortDate(message.createdAt)));
    if (filled(message.messageType)) header->addWidget(mutedText(*message.messageType));
    header->addStretch(1);
    column->addLayout(header);
    auto *preview = new LongText(message.preview());
    preview->setBound(long_text::kRowChars, long_text::kRowLines);
    preview->setTitle(sender.isEmpty() ? QStringLiteral("Report evidence") : sender);
    preview->label()->setObjectName(QStringLiteral("adminMessagePreview"));
    preview->label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyTextStyle(preview->label(), &AppTypography::bodyMedium);
    column->addWidget(preview);
    if (filled(message.attachmentMime)) column->addWidget(mutedText(*message.attachmentMime));
    // Tested apart from the type above: a message can show its attachment's type and still offer
    // no button when there is no URL to load.
    if (filled(message.attachmentUrl)) {
      auto *open = new QPushButton(QStringLiteral("Open attachment"));
      open->setObjectName(QStringLiteral("adminOpenAttachment"));
      setButtonVariant(open, ButtonVariant::Text);
      QObject::connect(open, &QPushButton::clicked, this, std::move(onOpen));
      column->addWidget(open, 0, Qt::AlignLeft);
    }
  }
};

}  // namespace

AdminCard adminReportCard(const AdminReport &report) {
  AdminCard card;
  card.key = QString::number(report.id);
  card.leading = AdminCard::Leading::Status;
  card.leadingText = report.status;
  card.title = report.subjectLabel();
  card.subtitles = {report.reason};
  // Details of blanks are still details here; the dialog leaves them out.
  if (filled(report.details)) {
    // The index of the line about to be appended, so it must be taken before the append: with the
    // reason alone in the list the size is 1, and the details land at index 1.
    card.twoLineSubtitle = int(card.subtitles.size());
    card.subtitles.append(report.details->simplified());
  }
  card.chips = {
      {QStringLiteral("people_outline"), report.reporter ? report.reporter->name : QStringLiteral("Unknown reporter")},
      {QStringLiteral("schedule"), admin_format::shortDate(report.createdAt)},
      {QStringLiteral("checklist"), report.status}};
  // Every key but "review" is itself the status that ask() hands to setReportStatus, so renaming a
  // key changes what is requested, not just the menu.
  card.menu = {{QStringLiteral("review"), QStringLiteral("visibility_outlined"), QStringLiteral("Review evidence")},
               {QStringLiteral("reviewing"), QStringLiteral("visibility_outlined"), QStringLiteral("Mark reviewing")},
               {QStringLiteral("resolved"), QStringLiteral("check"), QStringLiteral("Resolve")},
               {QStringLiteral("dismissed"), QStringLiteral("close"), QStringLiteral("Dismiss")}};
  card.menuTooltip = QStringLiteral("Report actions");
  card.clickKey = QStringLiteral("review");
  return card;
}

// Runs before the base class is built, as the argument of its constructor: the page pointer may be
// stored in the callbacks here, but not used until they are called later.
AdminListPage::Tab AdminReportsPage::tab(AdminReportsPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminReports");
  tab.what = QStringLiteral("load the reports");
  tab.emptyText = QStringLiteral("No reports");
  tab.fetch = [](QPointer<ApiClient> api) {
    return adminList(fetchAdminRecords(std::move(api), QStringLiteral("/admin/reports"), {}, QStringLiteral("report")));
  };
  tab.read = readAs<AdminReport>();
  tab.card = [](const AdminRecord &record) { return adminReportCard(record.as<AdminReport>()); };
  // The report is copied into ask()'s parameter, so a reload of the list during the dialog does
  // not change the report under review.
  tab.act = [page](AdminRecord record, QString entry) { return page->ask(record.as<AdminReport>(), entry); };
  return tab;
}

AdminReportsPage::AdminReportsPage(QWidget *parent) : AdminListPage(tab(this), parent) {
  setObjectName(QStringLiteral("admin-page-reports"));
  list()->setObjectName(QStringLiteral("adminReportList"));
  refreshButton()->setToolTip(QStringLiteral("Refresh reports"));
  refreshButton()->setAccessibleName(QStringLiteral("Refresh reports"));
  header()->addStretch(1);
  showSummary();
  connect(this, &AdminListPage::loaded, this, &AdminReportsPage::showSummary);
}

// The base handles the change first, then the summary follows it: shown only over a loaded list
// with at least one report. The pointer is null until the constructor's first showSummary().
void AdminReportsPage::loadStateChanged() {
  AdminListPage::loadStateChanged();
  if (summary_) summary_->setVisible(showsLoaded() && !records().isEmpty());
}

void AdminReportsPage::showSummary() {
  qint64 pending = 0, reviewing = 0, resolved = 0;
  for (const AdminReport &report : recordsAs<AdminReport>()) {
    // Each comparison adds 1 or 0. Any other status, such as dismissed, is counted nowhere: two
    // pending reports and one dismissed give 2, 0 and 0, so the sum can be less than the number of
    // cards.
    pending += report.status == QLatin1String("pending");
    reviewing += report.status == QLatin1String("reviewing");
    resolved += report.status == QLatin1String("resolved");
  }
  // The pills take their counts when made: the summary is made anew for each list.
  delete summary_;
  summary_ = new AdminStatusSummary(pending, reviewing, resolved);
  summary_->setObjectName(QStringLiteral("adminReportSummary"));
  // Position 0 keeps the new summary left of the stretch the constructor added. Deleting the old
  // widget has already taken its item out of the layout.
  header()->insertWidget(0, summary_, 0, Qt::AlignBottom);
  summary_->setVisible(showsLoaded() && !records().isEmpty());
}

std::optional<AdminReport> AdminReportsPage::reportFor(const QString &key) const {
  const std::optional<AdminRecord> record = recordFor(key);
  if (!record) return std::nullopt;
  return record->as<AdminReport>();
}

// An answer of none means there is nothing to change. The change is only described here; running
// it is left to whoever awaits this task.
QCoro::Task<std::optional<AdminChange>> AdminReportsPage::ask(AdminReport report, QString entry) {
  QPointer<AdminReportsPage> self(this);
  std::optional<QString> status = entry;
  if (entry == QLatin1String("review")) {
    QCoro::Task<std::optional<QString>> reviewing = showReportReviewDialog(this, report);
    status = co_await std::move(reviewing);
    // The page may be destroyed while the dialog is open; the choice is then dropped instead of
    // becoming a change for a page that is gone.
    if (!self) co_return std::nullopt;
  }
  if (!status) co_return std::nullopt;
  AdminChange change = AdminActions::setReportStatus(report, *status);
  co_return change;
}

AdminReportReviewDialog::AdminReportReviewDialog(const AdminReport &report, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("adminReportReview"));
  setWindowTitle(QStringLiteral("Review report #%1").arg(report.id));
  auto *content = new QWidget;
  content->setFixedWidth(720);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto *title = plainLabel(windowTitle());
  applyTextStyle(title, &AppTypography::screenTitle);
  column->addWidget(title);
  column->addWidget(statusStrip(report));
  column->addWidget(reportSection(report));
  column->addWidget(peopleSection(report));
  if (report.evidence.load)
    column->addWidget(postEvidenceCard(QStringLiteral("Linked load evidence"), *report.evidence.load));
  if (report.evidence.vehicle)
    column->addWidget(postEvidenceCard(QStringLiteral("Linked vehicle evidence"), *report.evidence.vehicle));
  QWidget *messages = nullptr;
  if (report.evidence.recentMessages.isEmpty()) {
    messages = mutedText(QStringLiteral("No recent messages were linked to this report."));
  } else {
    messages = new QWidget;
    messages->setObjectName(QStringLiteral("adminRecentMessages"));
    auto *tiles = new QVBoxLayout(messages);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    // The callback captures its own copy of the message: the button is clicked after the
    // constructor has returned, when the caller's report may no longer exist.
    for (const ReportMessageEvidence &message : report.evidence.recentMessages)
      tiles->addWidget(new MessageEvidenceTile(message, [this, message] { openAttachment(message); }));
  }
  column->addWidget(new AdminDetailSection(QStringLiteral("Recent chat messages"), {messages}));
  column->addStretch(1);

  auto *close = new QPushButton(QStringLiteral("Close"));
  // Rejecting leaves chosen_ empty, which is how Close, and the Escape key that QDialog also
  // treats as a rejection, come out as no change.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  QList<QPushButton *> secondary{close};
  // The status is stored before accept(), because closing the dialog is what lets the waiting
  // caller read it. The statuses passed below are the same words as the card's menu keys, so both
  // ways request the same change.
  const auto statusButton = [this](const QString &text, const QString &status) {
    auto *button = new QPushButton(text);
    connect(button, &QPushButton::clicked, this, [this, status] {
      chosen_ = status;
      accept();
    });
    return button;
  };
  secondary.append(statusButton(QStringLiteral("Dismiss"), QStringLiteral("dismissed")));
  secondary.append(statusButton(QStringLiteral("Reviewing"), QStringLiteral("reviewing")));
  QPushButton *resolve = statusButton(QStringLiteral("Resolve valid"), QStringLiteral("resolved"));
  keepDialogOnScreen(this, DialogKind::ReportReview);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);
  // The body gets 736 pixels for content fixed at 720, leaving 16 to spare beside it. The two 720s
  // belong together: widening the content alone would use up that room.
  layout->addWidget(dialogScrollBody(content, 720 + 16, 560), 1);
  layout->addLayout(dialogButtonRow({.secondary = secondary, .primary = resolve, .primaryIsDefault = false}));
}

void AdminReportReviewDialog::openAttachment(const ReportMessageEvidence &message) {
  AppFileViewerItem item;
  item.name = message.attachmentName.value_or(QStringLiteral("report-attachment"));
  item.mimeType = message.attachmentMime;
  item.size = message.attachmentSize;
  item.subtitle = admin_format::shortDate(message.createdAt);
  item.shareText = QStringLiteral("Vemtor report evidence");
  AppState *state = AppState::of(this);
  QPointer<ApiClient> api = state ? state->api() : nullptr;
  const QString url = message.attachmentUrl.value_or(QString());
  // Holds a guarded pointer and a copy of the URL, so it depends on neither the dialog nor the
  // message. Nothing is downloaded until it is called, and without a client the error is thrown
  // from that call rather than from the click on the button.
  item.loadBytes = [api, url]() -> QCoro::Task<QByteArray> {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    return api->getBytes(url);
  };
  const QString sender = senderLine(message);
  runDetached(viewOverTheWindow(item, sender.isEmpty() ? QStringLiteral("Report evidence") : sender),
              QStringLiteral("open a report attachment"));
}

QCoro::Task<> AdminReportReviewDialog::viewOverTheWindow(AppFileViewerItem item, QString title) {
  // The viewer takes the whole window, not the dialog's 780 pixels: the dialog steps aside while
  // the viewer is open (it is modal to the window, which would otherwise take no input) and comes
  // back where it was.
  QPointer<AdminReportReviewDialog> self(this);
  // window() climbs from the widget that opened the dialog to its top-level window. Without a
  // parent the dialog itself carries the viewer, and it must then stay visible, or the viewer
  // would be hidden with it.
  QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
  if (!window) window = this;
  if (window != this) hide();
  QList<AppFileViewerItem> items{item};
  QCoro::Task<> viewing = showAppFileViewer(window, std::move(items), std::move(title));
  co_await std::move(viewing);
  // The guard is tested first, as the dialog may be destroyed while the viewer is open. A dialog
  // that carried the viewer itself was not hidden and needs no show().
  if (self && window != self) self->show();
}

QCoro::Task<std::optional<QString>> showReportReviewDialog(QWidget *context, AdminReport report) {
  if (!context) co_return std::nullopt;
  auto *dialog = new AdminReportReviewDialog(report, context);
  // The lambda's return type drops the reference that chosenStatus() gives, so the answer is a
  // copy and stays valid once the dialog is gone.
  auto read = [](AdminReportReviewDialog *d) { return d->chosenStatus(); };
  QCoro::Task<std::optional<QString>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
