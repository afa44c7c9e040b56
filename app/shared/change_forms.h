// The forms on screens (not in dialogs) that send a change to the server, declared once, as the
// dialogs' kinds are (dialog_kind.h, dialog_changes.h): where a user finds each one, the field a
// user changes in it and the button that sends it. A change a form sends belongs to its record
// (record_actions.h, sent_change.h): a check over every form sends each one while the server is
// slow to answer, leaves the screen, comes back, presses again, and expects one request and the
// form showing what the server holds; and a check over every form that edits a stored record
// finds it on its screen (the screen records which form it is and its submit on it), saves it
// and compares what goes back with what the server holds. The chat's composer is none of them: each message it sends
// is a record of its own, shown pending in the thread until its answer wherever the thread shows,
// and the composer is empty again once it sent one.
#pragma once

#include <optional>
#include <span>

class QAbstractButton;
class QWidget;

enum class ChangeForm {
  CompanyProfile,
  SupportReply,
  ConsoleTicketReply,
};

enum class ChangeFormPlace {
  // A section of the rail, shown as it opens.
  Section,
  // The first ticket of the support page of the settings (the signed-in account's).
  SupportTicket,
  // The first ticket of the console's support page.
  ConsoleTicket,
};

struct ChangeFormInfo {
  ChangeForm form;
  // Short, lower case, stable: "company profile".
  const char *name;
  ChangeFormPlace place;
  // The rail section that holds it, by the section's key ("Profile", "Settings", "Admin").
  const char *section;
  // The object names of the field a user changes and of the button that sends the change.
  const char *field;
  const char *submit;
  // It edits a stored record, and shows it again as the server holds it once the change landed
  // (rather than sending a new thing, after which it is empty again).
  bool editsStoredRecord;
};

// Every form, in the order above.
std::span<const ChangeFormInfo> changeForms();
const ChangeFormInfo &changeFormInfo(ChangeForm form);

// Records on `widget` (the form, holding its fields) which form it is and the button that sends it.
void setChangeForm(QWidget *widget, ChangeForm form, QAbstractButton *submit);
// The form recorded on `widget`, if any, and its submit.
std::optional<ChangeForm> changeFormOf(const QWidget *widget);
QAbstractButton *changeFormSubmit(const QWidget *widget);
