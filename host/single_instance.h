// One running program per user: a second start hands over to the first, which shows its
// window again (after close-to-dock hid it), and ends.
#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString name = defaultName(), QObject *parent = nullptr);

  static QString defaultName();

  // True when another instance took the hand-over (with `arguments`); this one should end.
  bool handOver(const QStringList &arguments);
  // Starts listening for later starts. False when that is not possible.
  bool listen();

 Q_SIGNALS:
  void activated(const QStringList &arguments);

 private:
  QString name_;
  QLocalServer *server_ = nullptr;
};
