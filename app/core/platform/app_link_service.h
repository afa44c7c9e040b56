// The app-link listener: links that start the program or are opened while it runs, kept in
// a pending list for the shell that is built later and broadcast to the shell that listens.
// One per process; it outlives sign-out and the shell.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

#include "platform/app_link_source.h"

class AppLinkService : public QObject {
  Q_OBJECT
 public:
  static AppLinkService *instance();

  // The source to listen to (not owned); set before start by the program's start-up, which
  // chooses the platform's source. Without one, no link comes from outside.
  static void setSource(AppLinkSource *source);
  // Starts listening, then takes the launch link; later calls do nothing. Fails when the
  // source cannot start.
  static QCoro::Task<> start();
  // The pending links in arrival order; the list is empty afterwards.
  static QStringList consumePendingLinks();

  // Forgets everything, for tests.
  static void resetForTests();

 Q_SIGNALS:
  // Every accepted link, delivered after the call that accepted it has returned.
  void links(const QString &link);

 private:
  AppLinkService() = default;
  void accept(const QString &link);

  QPointer<AppLinkSource> source_;
  bool started_ = false;
  std::optional<QString> lastAccepted_;
  QStringList pending_;
};
