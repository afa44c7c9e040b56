/*
 * Tells for a dialog kind which control sends its change, or why none does, from a table fixed at
 * compile time. dialogChangeInfo uses the kind's number as the index of its row, and dialogChanges
 * hands out the whole table as a view. The static checks under the table keep that index right:
 * one compares each row's kind with its place, the other the table's length with the last kind.
 * Nothing changes at run time, so the order of calls does not matter.
 */
#include "shared/dialog_changes.h"

#include <array>

namespace {

// The array takes its length from the rows, so a new kind needs a row at the same place as in the
// enum: one declared between Plan and EditPlan goes between those two here, and likewise in the
// table of dialog_kind.cpp. MainButton rows leave the note null, so code that reads it looks at
// `sends` first.
constexpr std::array kDialogChangeTable{
    DialogChangeInfo{DialogKind::Confirmation, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::FullText, DialogSends::Nothing, "it shows a text whole"},
    DialogChangeInfo{DialogKind::DatePicker, DialogSends::Nothing, "it picks a day for the form under it"},
    DialogChangeInfo{DialogKind::Share, DialogSends::Nothing, "it hands a link to the desktop's share targets"},
    DialogChangeInfo{DialogKind::NewLoad, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::NewVehicle, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::EditLoad, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::EditVehicle, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::PostingDenied, DialogSends::Nothing, "it tells the server's refusal of a post"},
    DialogChangeInfo{DialogKind::SaveFilter, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::ChatNote, DialogSends::Nothing, "it keeps the note on this device"},
    DialogChangeInfo{DialogKind::ReportChat, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::ForwardPicker, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::MessageInfo, DialogSends::Nothing, "it shows a message's details"},
    DialogChangeInfo{DialogKind::EditMessage, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::DeleteMessage, DialogSends::Control, "deleteForMe"},
    DialogChangeInfo{DialogKind::ShareLocation, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::NewCampaign, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::ImageCrop, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::Feedback, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::Password, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::Devices, DialogSends::Control, "revokeSession"},
    DialogChangeInfo{DialogKind::Passkeys, DialogSends::Control, "deletePasskey"},
    DialogChangeInfo{DialogKind::PasskeyName, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::TwoFactorSetup, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::RecoveryCodes, DialogSends::Nothing, "it shows the codes a change handed out"},
    DialogChangeInfo{DialogKind::TwoFactorManagement, DialogSends::Nothing,
                     "it chooses a change that the security code sends"},
    DialogChangeInfo{DialogKind::SecurityCode, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::AccountDeletion, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::InviteMember, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::ChooseRole, DialogSends::Control, "role_"},
    DialogChangeInfo{DialogKind::NewTicket, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::ConsoleForm, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::ConsoleOption, DialogSends::Control, "adminOption"},
    DialogChangeInfo{DialogKind::StepUp, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::ReviewAccount, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::PublicContent, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::AppDownloads, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::Plan, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::EditPlan, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::AdRates, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::AuditEntry, DialogSends::Nothing, "it shows an entry of the audit log"},
    DialogChangeInfo{DialogKind::ReportReview, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::CompanyVerification, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::UserCompanyVerification, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::AdminRole, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::BusinessType, DialogSends::MainButton},
    DialogChangeInfo{DialogKind::CountryPicker, DialogSends::Nothing, "it picks a country for the sign-in form"},
};

// Each kind at its own place, so that the table follows the kinds' order and has every kind.
constexpr bool changesInOrder() {
  // Were the first two rows swapped, index 0 would hold FullText, whose number is 1, and the build
  // would stop instead of each of the two kinds getting the other's answer.
  for (std::size_t i = 0; i < kDialogChangeTable.size(); ++i)
    if (std::size_t(kDialogChangeTable[i].kind) != i) return false;
  return true;
}
static_assert(changesInOrder(), "dialog changes are declared in the kinds' order");
// The order check alone would accept a table that stops early, since the rows present are still in
// place. This one looks only as far as the kind it names, so a kind added after CountryPicker has
// to take its place here.
static_assert(std::size_t(DialogKind::CountryPicker) + 1 == kDialogChangeTable.size(),
              "every dialog kind says what it sends");

}  // namespace

// The view points into the constant table, which lasts as long as the program, so callers may keep
// it.
std::span<const DialogChangeInfo> dialogChanges() { return kDialogChangeTable; }

// A number outside the table, as from a cast of a stray integer, makes at() throw
// std::out_of_range; a negative one turns into a huge index and ends the same way.
const DialogChangeInfo &dialogChangeInfo(DialogKind kind) { return kDialogChangeTable.at(std::size_t(kind)); }
