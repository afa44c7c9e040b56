/*
 * Describes each dialog kind from a table fixed at compile time, and marks live dialogs with their
 * kind. The lookups take the kind's number as the index of its row, which holds because the static
 * checks tie the table to the enum's order and length. setDialogKind writes that number onto the
 * widget as a dynamic property and dialogKindOf reads it back, so the mark lives and dies with the
 * widget and no list of dialogs is kept. A kind read from a widget can then go to dialogKindInfo
 * for its name, part and section.
 */
#include "shared/dialog_kind.h"

#include <QVariant>
#include <QWidget>

#include <array>

namespace {

// The writer and the reader have to use the same name, or every dialog would look unmarked.
constexpr char kKindProperty[] = "vemtorDialogKind";

// A row that stops after its part has no section and edits no stored record. The flag comes after
// the section, so a console row that sets it spells out nullptr for the section first.
// TwoFactorManagement and SecurityCode are Console kinds with a section all the same, so a section
// does not by itself mean that any user can open the kind.
constexpr std::array kDialogKindTable{
    DialogKindInfo{DialogKind::Confirmation, "confirmation", DialogPart::User, "Notifications"},
    DialogKindInfo{DialogKind::FullText, "full text", DialogPart::LongText, "Settings"},
    DialogKindInfo{DialogKind::DatePicker, "date picker", DialogPart::User, "Exchange"},
    DialogKindInfo{DialogKind::Share, "share", DialogPart::User, "Exchange"},
    DialogKindInfo{DialogKind::NewLoad, "new load", DialogPart::User, "Exchange"},
    DialogKindInfo{DialogKind::NewVehicle, "new vehicle", DialogPart::User, "Exchange"},
    DialogKindInfo{DialogKind::EditLoad, "edit load", DialogPart::User, "MyPosts", true},
    DialogKindInfo{DialogKind::EditVehicle, "edit vehicle", DialogPart::User, "MyPosts", true},
    DialogKindInfo{DialogKind::PostingDenied, "posting denied", DialogPart::AfterAChange},
    DialogKindInfo{DialogKind::SaveFilter, "save filter", DialogPart::User, "Exchange"},
    DialogKindInfo{DialogKind::ChatNote, "chat note", DialogPart::User, "Chats"},
    DialogKindInfo{DialogKind::ReportChat, "report chat", DialogPart::User, "Chats"},
    DialogKindInfo{DialogKind::ForwardPicker, "forward", DialogPart::User, "Chats"},
    DialogKindInfo{DialogKind::MessageInfo, "message info", DialogPart::User, "Chats"},
    DialogKindInfo{DialogKind::EditMessage, "edit message", DialogPart::User, "Chats"},
    DialogKindInfo{DialogKind::DeleteMessage, "delete message", DialogPart::User, "Chats"},
    DialogKindInfo{DialogKind::ShareLocation, "share location", DialogPart::User, "Chats"},
    DialogKindInfo{DialogKind::NewCampaign, "new campaign", DialogPart::User, "Advertisements"},
    DialogKindInfo{DialogKind::ImageCrop, "image crop", DialogPart::User, "Profile"},
    DialogKindInfo{DialogKind::Feedback, "feedback", DialogPart::User, "Feedback"},
    DialogKindInfo{DialogKind::Password, "password", DialogPart::User, "Settings"},
    DialogKindInfo{DialogKind::Devices, "devices", DialogPart::User, "Settings"},
    DialogKindInfo{DialogKind::Passkeys, "passkeys", DialogPart::User, "Settings"},
    DialogKindInfo{DialogKind::PasskeyName, "passkey name", DialogPart::User, "Settings"},
    DialogKindInfo{DialogKind::TwoFactorSetup, "two-step setup", DialogPart::User, "Settings"},
    DialogKindInfo{DialogKind::RecoveryCodes, "recovery codes", DialogPart::AfterAChange},
    DialogKindInfo{DialogKind::TwoFactorManagement, "two-step management", DialogPart::Console, "Settings"},
    DialogKindInfo{DialogKind::SecurityCode, "security code", DialogPart::Console, "Settings"},
    DialogKindInfo{DialogKind::AccountDeletion, "account deletion", DialogPart::User, "Settings"},
    DialogKindInfo{DialogKind::InviteMember, "invite member", DialogPart::User, "Settings"},
    DialogKindInfo{DialogKind::ChooseRole, "choose role", DialogPart::User, "Settings"},
    DialogKindInfo{DialogKind::NewTicket, "new ticket", DialogPart::User, "Settings"},
    DialogKindInfo{DialogKind::ConsoleForm, "console form", DialogPart::Console},
    DialogKindInfo{DialogKind::ConsoleOption, "console option", DialogPart::Console},
    DialogKindInfo{DialogKind::StepUp, "step-up", DialogPart::Console},
    DialogKindInfo{DialogKind::ReviewAccount, "review account", DialogPart::Console, nullptr, true},
    DialogKindInfo{DialogKind::PublicContent, "public content", DialogPart::Console, nullptr, true},
    DialogKindInfo{DialogKind::AppDownloads, "app downloads", DialogPart::Console, nullptr, true},
    DialogKindInfo{DialogKind::Plan, "plan", DialogPart::Console},
    DialogKindInfo{DialogKind::EditPlan, "edit plan", DialogPart::Console, nullptr, true},
    DialogKindInfo{DialogKind::AdRates, "ad rates", DialogPart::Console, nullptr, true},
    DialogKindInfo{DialogKind::AuditEntry, "audit entry", DialogPart::Console},
    DialogKindInfo{DialogKind::ReportReview, "report review", DialogPart::Console},
    DialogKindInfo{DialogKind::CompanyVerification, "company verification", DialogPart::Console, nullptr, true},
    DialogKindInfo{DialogKind::UserCompanyVerification, "user's company verification", DialogPart::Console, nullptr,
                   true},
    DialogKindInfo{DialogKind::AdminRole, "admin role", DialogPart::Console, nullptr, true},
    DialogKindInfo{DialogKind::BusinessType, "business type", DialogPart::Console, nullptr, true},
    DialogKindInfo{DialogKind::CountryPicker, "country picker", DialogPart::SignedOut},
};

// Each kind at its own place, so that the table is the enum's order and has every kind.
constexpr bool inOrder() {
  // A kind listed twice is caught at its second copy, where the index has moved on by one and the
  // kind's number has not.
  for (std::size_t i = 0; i < kDialogKindTable.size(); ++i)
    if (std::size_t(kDialogKindTable[i].kind) != i) return false;
  return true;
}
// Without this order dialogKindInfo would quietly return another kind's row.
static_assert(inOrder(), "dialog kinds are declared in the enum's order");
// Numbers start at 0, so the last kind's number plus one is the count of rows needed. A table
// without its CountryPicker row would pass the order check and fail here. A new last kind has to
// be named here in its stead.
static_assert(std::size_t(DialogKind::CountryPicker) + 1 == kDialogKindTable.size(), "every dialog kind is declared");

}  // namespace

std::span<const DialogKindInfo> dialogKinds() { return kDialogKindTable; }

// The reference points into the constant table and stays valid. A number beyond the table makes
// at() throw std::out_of_range.
const DialogKindInfo &dialogKindInfo(DialogKind kind) { return kDialogKindTable.at(std::size_t(kind)); }

// Goes through dialogKindInfo and so throws as it does for a number beyond the table. The name is
// not translated.
QString dialogKindName(DialogKind kind) { return QString::fromLatin1(dialogKindInfo(kind).name); }

void setDialogKind(QWidget *dialog, DialogKind kind) {
  // Kept as a plain int, which a QVariant holds without the enum being registered with Qt. A
  // second call replaces the earlier kind, and a null dialog is passed over.
  if (dialog) dialog->setProperty(kKindProperty, int(kind));
}

std::optional<DialogKind> dialogKindOf(const QWidget *dialog) {
  if (!dialog) return std::nullopt;
  const QVariant value = dialog->property(kKindProperty);
  // An unmarked widget gives an invalid value, whose toInt() would be 0, the number of
  // Confirmation. Without this line each unmarked widget would pass for a confirmation.
  if (!value.isValid()) return std::nullopt;
  return DialogKind(value.toInt());
}
