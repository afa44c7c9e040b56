/*
 * Sends the posted announcement events, whoever receives them, and leaves other event types
 * queued.
 */
#include "support/test_support.h"

#include "core/state/app_state.h"

#include <QCoreApplication>

void deliverStateAnnouncements() { QCoreApplication::sendPostedEvents(nullptr, AppState::announcementEvent()); }
