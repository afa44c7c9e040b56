// realtime_peer: starts the stand-in back end (HTTP with /broadcasting/auth, and the realtime
// server) and runs peer.js, a third-party channels client under Node, against it. When the
// client reports its subscriptions the server pings it and, once answered, triggers an event
// on the private channel. Exit 0 when the client got everything and the server saw what it should; 77 (a
// skip) when Node is not installed; 1 otherwise.
#include "backend/realtime_server.h"
#include "backend/standin_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

namespace {

const QString kToken = QStringLiteral("peer-token");
const QString kChat = QStringLiteral("private-chat.7");
const QString kRefused = QStringLiteral("private-chat.666");

int failWith(const QString &message) {
  QTextStream(stderr) << "realtime_peer: " << message << Qt::endl;
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 2) return failWith(QStringLiteral("usage: realtime_peer <path of peer.js>"));
  const QString script = args.at(1);

  const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) {
    QTextStream(stdout) << "Node.js is not installed; skipping the realtime peer test" << Qt::endl;
    return 77;
  }
  if (!QFileInfo::exists(QFileInfo(script).dir().filePath(QStringLiteral("node_modules/pusher-js/package.json"))))
    return failWith(QStringLiteral("pusher-js is not installed next to %1; run scripts/setup (npm ci)").arg(script));

  StandinServer http;
  RealtimeStandin realtime;
  installRealtimeAuth(http, realtime);
  realtime.setAuthPolicy(
      [](const QString &token, const QString &channel) { return token == kToken && channel != kRefused; });
  if (!http.start() || !realtime.start()) return failWith(QStringLiteral("unable to listen on 127.0.0.1"));

  QProcess peer;
  peer.setProcessChannelMode(QProcess::SeparateChannels);
  peer.setReadChannel(QProcess::StandardOutput);
  QStringList seen;
  QObject::connect(&peer, &QProcess::readyReadStandardError,
                   [&] { QTextStream(stderr) << peer.readAllStandardError() << Qt::flush; });
  QObject::connect(&peer, &QProcess::readyReadStandardOutput, [&] {
    while (peer.canReadLine()) {
      const QString line = QString::fromUtf8(peer.readLine()).trimmed();
      QTextStream(stdout) << "peer: " << line << Qt::endl;
      seen.append(line);
      if (line == QLatin1String("subscribed")) realtime.ping();
    }
  });
  // The event follows the answer to the ping, so the server has seen the pong before the
  // peer, content, goes away.
  bool pongSeen = false;
  QObject::connect(&realtime, &RealtimeStandin::frameReceived, [&](const QString &, const QString &text) {
    if (pongSeen ||
        QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("event")) != QLatin1String("pusher:pong"))
      return;
    pongSeen = true;
    realtime.trigger(kChat, QStringLiteral("message.sent"),
                     QJsonObject{{QStringLiteral("conversation_id"), 7},
                                 {QStringLiteral("message"),
                                  QJsonObject{{QStringLiteral("id"), 1},
                                              {QStringLiteral("body"), QStringLiteral("hello from the stand-in")}}}});
  });
  QObject::connect(&peer, &QProcess::finished, &app, [&app] { app.quit(); });
  QObject::connect(&peer, &QProcess::errorOccurred, &app, [&app](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) app.quit();
  });
  QTimer::singleShot(30000, &app, [&] {
    QTextStream(stderr) << "realtime_peer: the peer did not finish in time" << Qt::endl;
    peer.kill();
  });

  peer.start(node, {script, http.origin(), QString::number(realtime.port()), realtime.key(), kToken});
  app.exec();

  if (peer.error() == QProcess::FailedToStart) return failWith(QStringLiteral("unable to start %1").arg(node));
  if (peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
    return failWith(QStringLiteral("the peer failed (exit code %1)").arg(peer.exitCode()));
  for (const char *expected : {"subscribed", "refused", "received"})
    if (!seen.contains(QLatin1String(expected)))
      return failWith(QStringLiteral("the peer never said \"%1\"").arg(QLatin1String(expected)));

  // What the server saw of the client: a signed private subscription, no subscription for the
  // refused channel, and an answer to its ping.
  bool chatSubscribed = false;
  for (const RealtimeStandin::Frame &frame : realtime.framesOf(QStringLiteral("pusher:subscribe"))) {
    const QString channel =
        frame.json().value(QStringLiteral("data")).toObject().value(QStringLiteral("channel")).toString();
    if (channel == kChat) chatSubscribed = true;
    if (channel == kRefused) return failWith(QStringLiteral("the refused channel was subscribed anyway"));
  }
  if (!chatSubscribed) return failWith(QStringLiteral("no subscribe frame for %1").arg(kChat));
  if (!pongSeen) return failWith(QStringLiteral("the peer never answered the server's ping"));
  QTextStream(stdout) << "realtime_peer: pusher-js and the stand-in agree" << Qt::endl;
  return 0;
}
