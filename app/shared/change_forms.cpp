#include "shared/change_forms.h"

#include <array>

namespace {

constexpr std::array kChangeFormTable{
    ChangeFormInfo{"company profile", ChangeFormPlace::Section, "Profile", "profileField_city", "profileSave", true},
    ChangeFormInfo{"support reply", ChangeFormPlace::SupportTicket, "Settings", "replyField", "replySend", false},
    ChangeFormInfo{"console ticket reply", ChangeFormPlace::ConsoleTicket, "Admin", "adminTicketField",
                   "adminTicketSend", false},
};

}  // namespace

std::span<const ChangeFormInfo> changeForms() { return kChangeFormTable; }
