// Where links to the program come from: the link the program was started with and the links
// opened while it runs. The Linux source is the "vemtor" URL scheme handed over between
// starts of the program; tests use a double.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class AppLinkSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Starts taking links opened while the program runs; throws std::runtime_error when the
  // source cannot start.
  virtual void start() = 0;
  // The link that started the program, if any.
  virtual std::optional<QString> launchLink() = 0;

 Q_SIGNALS:
  void linkReceived(const QString &link);
};
