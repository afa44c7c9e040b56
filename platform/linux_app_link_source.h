// App links on Linux: the desktop entry registers the "vemtor" URL scheme
// (x-scheme-handler/vemtor), so a link starts `vemtor <link>`; the link of this start comes
// from the arguments, the links of later starts through the single-instance hand-over.
#pragma once

#include "platform/app_link_source.h"

#include <QStringList>

class SingleInstance;

class LinuxAppLinkSource : public AppLinkSource {
  Q_OBJECT
 public:
  // `instance` may be null: the source then makes its own. `arguments` are the program's.
  LinuxAppLinkSource(SingleInstance *instance, QStringList arguments, QObject *parent = nullptr);

  void start() override;
  std::optional<QString> launchLink() override;

  // The link among a program's arguments: the first argument after the program that names a
  // URL scheme (vemtor:, https:, ...); options and plain words are not links.
  static std::optional<QString> linkFromArguments(const QStringList &arguments);

 private:
  SingleInstance *instance_;
  QStringList arguments_;
};
