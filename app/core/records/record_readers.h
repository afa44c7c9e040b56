// The records that read straight from a Reader, for the record sources and the list readers.
#pragma once

#include "core/records/account_records.h"
#include "core/records/chat_records.h"
#include "core/records/exchange_records.h"
#include "core/records/json_read.h"

namespace json_read {

// Gives the listed record types their own form of the readRecord template, so that code which
// knows a record only as a type T can read one with readRecord<T>(reader) and get it back by
// value. These are declarations of explicit specializations with no bodies, so each one that is
// used needs exactly one definition in a source file, and a missing one shows up only at link
// time. C++ also requires a specialization to be declared before the first use that would
// instantiate the template for that type, so include this header ahead of such a use.
template <>
ActivityItem readRecord<ActivityItem>(const Reader &reader);
template <>
AdvertisementBanner readRecord<AdvertisementBanner>(const Reader &reader);
template <>
ChatDraft readRecord<ChatDraft>(const Reader &reader);
template <>
ChatLinkPreview readRecord<ChatLinkPreview>(const Reader &reader);
template <>
ChatLocation readRecord<ChatLocation>(const Reader &reader);
template <>
ChatMessage readRecord<ChatMessage>(const Reader &reader);
template <>
ChatReference readRecord<ChatReference>(const Reader &reader);
template <>
ChatRoom readRecord<ChatRoom>(const Reader &reader);
template <>
Company readRecord<Company>(const Reader &reader);
template <>
CompanyDocument readRecord<CompanyDocument>(const Reader &reader);
template <>
CompanyInvitation readRecord<CompanyInvitation>(const Reader &reader);
template <>
CompanyMember readRecord<CompanyMember>(const Reader &reader);
template <>
DeviceSession readRecord<DeviceSession>(const Reader &reader);
template <>
EquipmentOption readRecord<EquipmentOption>(const Reader &reader);
template <>
FreightLoad readRecord<FreightLoad>(const Reader &reader);
template <>
LocationOption readRecord<LocationOption>(const Reader &reader);
template <>
MessageReaction readRecord<MessageReaction>(const Reader &reader);
template <>
SavedLoadFilter readRecord<SavedLoadFilter>(const Reader &reader);
template <>
UserProfile readRecord<UserProfile>(const Reader &reader);
template <>
VehiclePost readRecord<VehiclePost>(const Reader &reader);

}  // namespace json_read
