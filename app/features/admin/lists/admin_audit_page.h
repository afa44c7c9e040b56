// The console's audit log: one card per entry the console loaded, and a dialog with the whole
// entry. It only reads the log.
#pragma once

#include "core/records/support_records.h"
#include "features/admin/lists/admin_card_list.h"

#include <QDialog>
#include <QWidget>

AdminCard adminAuditCard(const AuditEntry &entry, int row);
// Every metadata member as "name: value", one per line, in the object's order.
QString adminAuditMetadataText(const JsonObject &metadata);

class AdminAuditPage : public QWidget {
  Q_OBJECT
 public:
  explicit AdminAuditPage(const QList<AuditEntry> &entries, QWidget *parent = nullptr);
  AdminCardList *list() const { return list_; }

 private:
  AdminCardList *list_ = nullptr;
};

// The entry's user, event, device and metadata, and Close.
class AdminAuditEntryDialog : public QDialog {
  Q_OBJECT
 public:
  AdminAuditEntryDialog(const AuditEntry &entry, QWidget *parent);
};

// Shows the entry's dialog modally over `context` and returns at once.
void showAuditEntryDialog(QWidget *context, const AuditEntry &entry);
