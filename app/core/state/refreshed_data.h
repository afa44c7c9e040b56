// The answers of one full refresh, read whole before any store takes its part, so an answer that
// cannot be read fails the sweep (or the switch of session) and changes nothing.
#pragma once

#include "core/net/json.h"
#include "core/records/account_records.h"
#include "core/records/chat_records.h"
#include "core/records/exchange_records.h"
#include "core/records/inbox_records.h"
#include "core/state/list_reading.h"

#include <QList>

struct RefreshedData {
  UserProfile user;
  ListPage<FreightLoad> loads;
  ListPage<VehiclePost> vehicles;
  QList<SavedLoadFilter> savedLoadFilters;
  QList<EquipmentOption> equipmentTypes;
  QList<AdvertisementBanner> bannerAds;
  QList<ChatRoom> chats;
  QList<UserProfile> blockedUsers;
  QList<AppNotification> notifications;
  int unreadNotifications = 0;
  JsonObject preferences;
  JsonObject notificationPreferences;
};
