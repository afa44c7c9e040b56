// The root view of the application: holds the process-wide services and shows the first screen.
#pragma once

#include <QWidget>

class ApiClient;
class RealtimeService;

class VemtorApp : public QWidget {
  Q_OBJECT
public:
  VemtorApp(ApiClient *api, RealtimeService *realtime, QWidget *parent = nullptr);

private:
  ApiClient *api_;
  RealtimeService *realtime_;
};
