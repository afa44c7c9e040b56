/*
 * Takes the link of this start from the stored arguments and relays links from later starts as its
 * own linkReceived signal.
 */
#include "platform/linux_app_link_source.h"

#include "platform/single_instance.h"

#include <QRegularExpression>
#include <stdexcept>

LinuxAppLinkSource::LinuxAppLinkSource(SingleInstance *instance, QStringList arguments, QObject *parent)
    : AppLinkSource(parent),
      instance_(instance ? instance : new SingleInstance(SingleInstance::defaultName(), this)),
      arguments_(std::move(arguments)) {}

void LinuxAppLinkSource::start() {
  // Connected before listening, so the first hand-over finds a receiver; the unique connection
  // keeps a repeated start() from delivering each link twice.
  connect(instance_, &SingleInstance::linkReceived, this, &AppLinkSource::linkReceived, Qt::UniqueConnection);
  if (!instance_->listen())
    throw std::runtime_error("the link hand-over cannot listen: " + instance_->errorString().toStdString());
}

std::optional<QString> LinuxAppLinkSource::launchLink() { return linkFromArguments(arguments_); }

std::optional<QString> LinuxAppLinkSource::linkFromArguments(const QStringList &arguments) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  // Index 0 is the program itself. With "vemtor", "--quiet", "notes", "vemtor:abc", the option and
  // the plain word are passed over and "vemtor:abc" is returned.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString argument = arguments[i].trimmed();
    if (argument.startsWith(u'-')) continue;
    if (scheme.match(argument).hasMatch()) return argument;
  }
  return std::nullopt;
}
