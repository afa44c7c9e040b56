// The console's audit log: one card per entry, loaded when the page is first shown, and a dialog
// with the whole entry. It only reads the log.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"

#include <QDialog>

// The card of an entry; the list page gives it its key.
AdminCard adminAuditCard(const AuditEntry &entry);
// Every metadata member as "name: value", one per line, in the object's order.
QString adminAuditMetadataText(const JsonObject &metadata);

class AdminAuditPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminAuditPage(QWidget *parent = nullptr);

 private:
  static AdminListPage::Tab tab(AdminAuditPage *page);
};

// The entry's user, event, device and metadata, and Close.
class AdminAuditEntryDialog : public QDialog {
  Q_OBJECT
 public:
  AdminAuditEntryDialog(const AuditEntry &entry, QWidget *parent);
};

// Shows the entry's dialog modally over `context` and returns at once.
void showAuditEntryDialog(QWidget *context, const AuditEntry &entry);
