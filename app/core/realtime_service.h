// The live connection to the server's realtime channel.
#pragma once

#include "core/app_config.h"

#include <QObject>

class ApiClient;

class RealtimeService : public QObject {
  Q_OBJECT
public:
  RealtimeService(ApiClient *api, AppConfig config, QObject *parent = nullptr);

private:
  ApiClient *api_;
  AppConfig config_;
};
