// One running program per user: a later start hands its link (or a bare request to come to
// the front) to the running one over a local socket that only the same user can open, and
// exits. The host asks before it opens its window; the app-link source listens.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `name` is the socket's name or path; the default lies in the user's runtime folder.
  explicit SingleInstance(QString name = defaultName(), QObject *parent = nullptr);
  ~SingleInstance() override;

  static QString defaultName();
  // The instance this process made first (the host's), or null.
  static SingleInstance *current();

  // Hands `link` (empty: only come to the front) to a running program; true when one took it.
  bool handOver(const QString &link, int timeoutMs = 3000);
  // Takes hand-overs from later starts. False (see errorString) when another running program
  // holds the name or the socket cannot be made.
  bool listen();
  bool isListening() const;
  QString errorString() const { return error_; }

 Q_SIGNALS:
  // Every hand-over, with or without a link: the window should come to the front.
  void activationRequested();
  // A hand-over that carried a link, after activationRequested.
  void linkReceived(const QString &link);

 private:
  void onNewConnection();

  QString name_;
  QLocalServer *server_ = nullptr;
  QString error_;
};
