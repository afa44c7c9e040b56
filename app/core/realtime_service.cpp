/*
 * Stores the API client pointer and its own configuration copy.
 */
#include "core/realtime_service.h"

RealtimeService::RealtimeService(ApiClient *api, AppConfig config, QObject *parent)
    : QObject(parent), api_(api), config_(std::move(config)) {}
