#include "host/login_item.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

// A program path as one argument of a desktop entry's Exec key: quoted, with the characters
// that quoting and field codes give a meaning escaped, so no path can add arguments or codes.
QString execArgument(const QString &path) {
  QString quoted;
  for (const QChar c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted.replace(u'%', QStringLiteral("%%"));
  // The entry's value reader undoes one level of backslashes first.
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  return u'"' + quoted + u'"';
}

}  // namespace

LoginItem::LoginItem(QString program)
    : program_(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program)) {}

QString LoginItem::entryPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("autostart/vemtor.desktop"));
}

bool LoginItem::isEnabled() const {
  QFile file(entryPath());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  bool entry = false, hidden = false, disabled = false, ours = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(u'[')) entry = line == QLatin1String("[Desktop Entry]");
    if (!entry) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("Hidden")) hidden = value == QLatin1String("true");
    if (key == QLatin1String("X-GNOME-Autostart-enabled")) disabled = value == QLatin1String("false");
    if (key == QLatin1String("X-Vemtor-Login-Item")) ours = value == QLatin1String("true");
  }
  return ours && !hidden && !disabled;
}

bool LoginItem::setEnabled(bool enabled) {
  const QString path = entryPath();
  if (enabled) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
      qWarning().noquote() << "Unable to update login item:" << QStringLiteral("cannot create the autostart folder");
      return isEnabled();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
      qWarning().noquote() << "Unable to update login item:" << file.errorString();
      return isEnabled();
    }
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Vemtor\n"
                              "Exec=%1\n"
                              "Icon=vemtor\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n"
                              "X-Vemtor-Login-Item=true\n")
                              .arg(execArgument(program_));
    file.write(entry.toUtf8());
    if (!file.commit()) qWarning().noquote() << "Unable to update login item:" << file.errorString();
  } else if (QFile::exists(path)) {
    QFile file(path);
    if (!file.remove()) qWarning().noquote() << "Unable to update login item:" << file.errorString();
  }
  return isEnabled();
}
