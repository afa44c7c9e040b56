/*
 * Builds the audit log's cards, its list page and the dialog behind each card. The page fetches
 * the records from /admin/audit-logs, reads each one as an AuditEntry and makes a card whose click
 * key is among the tab's views, so a click leads to the dialog and not to a change. The dialog
 * turns the entry into widgets while it is constructed and keeps no entry of its own, so the list
 * may reload while it is open. Optional values are checked before they are read, and mostly leave
 * out their line or chip when absent.
 */
#include "features/admin/lists/admin_audit_page.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "features/admin/page_kit/admin_views.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fixed width of the dialog's content in pixels; the scroll body around it gets 16 more, 636 in
// all.
constexpr int kDialogWidth = 620;
// The detail dialog's body starts at most this tall.
constexpr int kDialogMaxBody = 560;
// The card's clickKey and the tab's views must carry the same key, which is why both take it from
// here.
const QString kOpenKey = QStringLiteral("open");

// Treats an absent text and an empty one alike. It doesn't trim, so a text of spaces counts as
// filled.
bool auditFilled(const std::optional<QString> &text) { return text.has_value() && !text->isEmpty(); }

// Needs entry.auditableId to be set, since it is dereferenced unchecked; both callers test it
// first. Type "Load" with id 42 gives "Load 42", and without a type the text is "Item 42".
QString targetText(const AuditEntry &entry) {
  return entry.auditableType.value_or(QStringLiteral("Item")) + QLatin1Char(' ') + QString::number(*entry.auditableId);
}

// The summary line is there even for an entry without a user, because adminUserSummary takes the
// optional itself.
QWidget *userSection(const AuditEntry &entry) {
  QList<QWidget *> lines{new AdminDetailLine(QStringLiteral("User"), admin_format::adminUserSummary(entry.user))};
  // Tested apart from entry.user: an entry can carry the id of a user whose record didn't come
  // with it.
  if (entry.userId) lines.append(new AdminDetailLine(QStringLiteral("User ID"), QString::number(*entry.userId)));
  if (entry.user) {
    QStringList company;
    // Blank parts are dropped before joining, so "Acme", "" and "verified" give "Acme / verified"
    // with no doubled separator. The line is added even when no part is left.
    for (const QString &part : {entry.user->company.companyName, entry.user->company.verificationLevel,
                                entry.user->company.verificationStatus})
      if (!part.trimmed().isEmpty()) company.append(part);
    lines.append(new AdminDetailLine(QStringLiteral("Company"), company.join(QStringLiteral(" / "))));
    if (auditFilled(entry.user->phone)) lines.append(new AdminDetailLine(QStringLiteral("Phone"), *entry.user->phone));
    if (!entry.user->email.isEmpty()) lines.append(new AdminDetailLine(QStringLiteral("Email"), entry.user->email));
  }
  return new AdminDetailSection(QStringLiteral("User"), lines);
}

QWidget *eventSection(const AuditEntry &entry) {
  QList<QWidget *> lines{new AdminDetailLine(QStringLiteral("Action"), entry.action),
                         new AdminDetailLine(QStringLiteral("Created"), admin_format::shortDate(entry.createdAt))};
  // This test is what allows targetText to dereference the id.
  if (entry.auditableId) lines.append(new AdminDetailLine(QStringLiteral("Target"), targetText(entry)));
  return new AdminDetailSection(QStringLiteral("Event"), lines);
}

// The section is returned even with neither value filled, and then holds no lines.
QWidget *deviceSection(const AuditEntry &entry) {
  QList<QWidget *> lines;
  if (auditFilled(entry.ipAddress)) lines.append(new AdminDetailLine(QStringLiteral("IP address"), *entry.ipAddress));
  if (auditFilled(entry.userAgent)) lines.append(new AdminDetailLine(QStringLiteral("User agent"), *entry.userAgent));
  return new AdminDetailSection(QStringLiteral("Device and network"), lines);
}

// Stays suspended until the dialog closes and drops the result, since reading an entry leaves
// nothing to decide.
QCoro::Task<> openAuditDialog(QDialog *dialog) {
  QCoro::Task<bool> closing = awaitDialog(dialog);
  co_await std::move(closing);
}

}  // namespace

// An object without members gives an empty text, which the dialog takes as the sign to leave out
// its metadata section.
QString adminAuditMetadataText(const JsonObject &metadata) {
  QStringList lines;
  for (auto it = metadata.begin(); it != metadata.end(); ++it)
    lines.append(json_read::textForm(it.key()) + QStringLiteral(": ") + json_read::textForm(it.value()));
  return lines.join(QLatin1Char('\n'));
}

AdminCard adminAuditCard(const AuditEntry &entry) {
  AdminCard card;
  card.leading = AdminCard::Leading::Icon;
  card.leadingText = QStringLiteral("receipt_long");
  card.leadingColour = QColor::fromRgb(kBrandSeed);
  card.title = entry.action;
  card.chips.append({QStringLiteral("schedule"), admin_format::shortDate(entry.createdAt)});
  // The user's summary is preferred; with just an id the chip reads like "User 7", and with
  // neither there is no chip.
  if (entry.user)
    card.chips.append({QStringLiteral("person_outline"), admin_format::adminUserSummary(entry.user)});
  else if (entry.userId)
    card.chips.append({QStringLiteral("person_outline"), QStringLiteral("User ") + QString::number(*entry.userId)});
  if (auditFilled(entry.ipAddress)) card.chips.append({QStringLiteral("language"), *entry.ipAddress});
  if (entry.auditableId) card.chips.append({QStringLiteral("sell"), targetText(entry)});
  card.clickKey = kOpenKey;
  return card;
}

// Static because the constructor calls it before the base class exists. Here `page` may only be
// captured, and used once the view runs.
AdminListPage::Tab AdminAuditPage::tab(AdminAuditPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminAudit");
  tab.what = QStringLiteral("load the audit log");
  tab.emptyText = QStringLiteral("No audit logs");
  tab.fetch = [](QPointer<ApiClient> api) {
    return adminList(
        fetchAdminRecords(std::move(api), QStringLiteral("/admin/audit-logs"), {}, QStringLiteral("audit log")));
  };
  // Must name the same type as the record.as<AuditEntry>() calls below, which take out what this
  // reader stored.
  tab.read = readAs<AuditEntry>();
  tab.card = [](const AdminRecord &record) { return adminAuditCard(record.as<AuditEntry>()); };
  // Reading an entry changes nothing.
  tab.views = {kOpenKey};
  // The key goes unused because the tab has a single view.
  tab.view = [page](const AdminRecord &record, const QString &) {
    showAuditEntryDialog(page, record.as<AuditEntry>());
  };
  return tab;
}

AdminAuditPage::AdminAuditPage(QWidget *parent) : AdminListPage(tab(this), parent) {
  setObjectName(QStringLiteral("admin-page-audit"));
  list()->setObjectName(QStringLiteral("adminAuditList"));
  list()->setSpacing(2);  // with the cards' own gap, ten pixels between two cards
  refreshButton()->setToolTip(QStringLiteral("Refresh audit logs"));
  refreshButton()->setAccessibleName(QStringLiteral("Refresh audit logs"));
  header()->addStretch(1);
}

AdminAuditEntryDialog::AdminAuditEntryDialog(const AuditEntry &entry, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("adminAuditEntry"));
  setPlainWindowTitle(this, entry.action);
  auto *content = new QWidget;
  // With the width fixed, a long action wraps and makes the content taller instead of widening the
  // dialog.
  content->setFixedWidth(kDialogWidth);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto *title = plainLabel(entry.action);
  title->setObjectName(QStringLiteral("adminAuditTitle"));
  title->setWordWrap(true);
  applyTextStyle(title, &AppTypography::screenTitle);
  column->addWidget(title);
  column->addWidget(userSection(entry));
  column->addWidget(eventSection(entry));
  column->addWidget(deviceSection(entry));
  const QString metadata = adminAuditMetadataText(entry.metadata);
  if (!metadata.isEmpty())
    column->addWidget(
        new AdminDetailSection(QStringLiteral("Metadata"), {new AdminDetailLine(QStringLiteral("Data"), metadata)}));
  // Takes up spare height, so that short entries keep their sections together at the top.
  column->addStretch(1);
  auto *close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("adminAuditClose"));
  // Rejecting is enough, as openAuditDialog ignores how the dialog was closed.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  keepDialogOnScreen(this, DialogKind::AuditEntry);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);
  // The stretch of 1 hands extra height to the body when the dialog grows; the button row keeps
  // its own.
  layout->addWidget(dialogScrollBody(content, kDialogWidth + 16, kDialogMaxBody), 1);
  layout->addLayout(dialogButtonRow({.primary = close, .primaryVariant = ButtonVariant::Text}));
}

// Does nothing without a context. The dialog is the context's child and so can't outlive it, while
// `entry` is needed only until the constructor returns.
void showAuditEntryDialog(QWidget *context, const AuditEntry &entry) {
  if (!context) return;
  auto *dialog = new AdminAuditEntryDialog(entry, context);
  runDetached(openAuditDialog(dialog), QStringLiteral("show an audit entry"));
}
