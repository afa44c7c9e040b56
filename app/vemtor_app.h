// The root view of the application: holds the process-wide services and shows the first screen.
#pragma once

#include <QWidget>

class ApiClient;
class AppState;
class RealtimeService;

class VemtorApp : public QWidget {
  Q_OBJECT
 public:
  VemtorApp(ApiClient *api, RealtimeService *realtime, QWidget *parent = nullptr);

  // The one application state of the run, created here and never replaced.
  AppState *state() const { return state_; }

 private:
  ApiClient *api_;
  RealtimeService *realtime_;
  AppState *state_;
};
