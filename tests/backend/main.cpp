// vemtor-standin: the stand-in back end with sample data, for development runs of the program.
// Prints the API base URL on its first line of output and the realtime port on the next.
#include "backend/held_records.h"
#include "backend/realtime_flood.h"
#include "backend/realtime_server.h"
#include "backend/sample_board.h"
#include "backend/sample_chat_list.h"
#include "backend/sample_composer.h"
#include "backend/sample_data.h"
#include "backend/sample_long_strings.h"
#include "backend/sample_long_texts.h"
#include "backend/sample_markup.h"
#include "backend/sample_message_actions.h"
#include "backend/sample_state.h"
#include "backend/standin_server.h"
#include "backend/token_answers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <cmath>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Stand-in Vemtor back end on loopback"));
  parser.addHelpOption();
  QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any)."),
                                QStringLiteral("port"), QStringLiteral("0"));
  parser.addOption(portOption);
  QCommandLineOption realtimePortOption(QStringLiteral("realtime-port"),
                                        QStringLiteral("Realtime port to listen on (0: any)."), QStringLiteral("port"),
                                        QStringLiteral("0"));
  parser.addOption(realtimePortOption);
  QCommandLineOption floodOption(QStringLiteral("flood-chats"),
                                 QStringLiteral("Serve this many empty chats and send realtime events to them on a "
                                                "\"flood <events> <burst>\" line (the realtime benchmark)."),
                                 QStringLiteral("chats"), QStringLiteral("0"));
  parser.addOption(floodOption);
  parser.process(app);

  StandinServer server;
  installSampleData(server, /*moreConversations=*/true, /*threadSamples=*/true);
  // Development runs see pending messages and upload rings, and the other side answering.
  sample::composerBehaviour() = {.answerDelayMs = qEnvironmentVariableIsSet("VEMTOR_STANDIN_SEND_DELAY_MS")
                                                      ? qEnvironmentVariableIntValue("VEMTOR_STANDIN_SEND_DELAY_MS")
                                                      : 1200,
                                 .partnerReplyMs = 4000};
  // Development runs can watch the chat list roll its room actions back.
  sample::passwordResetPending() = qEnvironmentVariableIntValue("VEMTOR_STANDIN_MUST_RESET_PASSWORD") != 0;
  setSampleRoomActionsFailing(server, qEnvironmentVariableIntValue("VEMTOR_STANDIN_ROOM_ACTIONS_FAIL") != 0);
  // Development runs can see one target of a forward fail while the others succeed.
  if (const qint64 failing = qEnvironmentVariableIntValue("VEMTOR_STANDIN_FORWARD_FAIL_CHAT"); failing > 0)
    sample_message_actions::failForwardsTo(server, failing);
  if (!server.start(parser.value(portOption).toUShort())) {
    QTextStream(stderr) << "Unable to listen on 127.0.0.1\n";
    return 1;
  }
  RealtimeStandin realtime;
  // The signing secret comes from the environment, not the command line, which other users can read.
  const QString secret = qEnvironmentVariable("VEMTOR_STANDIN_REALTIME_SECRET");
  if (!secret.isEmpty()) realtime.setSecret(secret);
  installRealtimeAuth(server, realtime);
  if (!realtime.start(parser.value(realtimePortOption).toUShort())) {
    QTextStream(stderr) << "Unable to listen for realtime sockets on 127.0.0.1\n";
    return 1;
  }
  if (const int chats = parser.value(floodOption).toInt(); chats > 0) installRealtimeFlood(server, realtime, chats);
  // Development runs can check that every screen shows people's texts as typed: the texts hold
  // tags and a picture of a local file, which a screen that renders markup would show.
  // The picture lives in the user's cache, written again at each start, as the stand-in usually
  // ends by a signal.
  if (qEnvironmentVariableIntValue("VEMTOR_STANDIN_MARKUP") != 0) {
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    const QString image = cache.filePath(QStringLiteral("markup-probe.png"));
    cache.mkpath(QStringLiteral("."));
    QFile::remove(image);
    QFile::copy(QStringLiteral(":/standin/media/route_map.png"), image);
    sample_markup::install(server, &realtime, image);
  }
  // Development runs can watch a switch of session: one token's answers late, or marked.
  token_answers::installFromEnvironment(server);
  // Development runs can count the requests a screen sends: one line per request received, with
  // the mark of its session's token when VEMTOR_STANDIN_MARK_TOKEN gives it one.
  if (qEnvironmentVariableIntValue("VEMTOR_STANDIN_LOG_REQUESTS") != 0)
    QObject::connect(&server, &StandinServer::requestReceived, &server, [](const StandinRequest &request) {
      const QString mark = token_answers::markFromEnvironment(request);
      QTextStream(stdout) << "request " << request.method << ' ' << request.path
                          << (mark.isEmpty() ? QString() : QLatin1Char(' ') + mark) << Qt::endl;
    });
  // Development runs can try every screen with texts of a pasted log's length: messages,
  // descriptions, notes and reasons of that many kilobytes (a fraction too: 1.5 is 1,500
  // characters). VEMTOR_STANDIN_LONG_SHAPE gives the lengthened texts another shape than the
  // log's, each exactly that long: "lines", "unbroken" (one paragraph without a blank or a line
  // break) or "spaces" (every line break and special space an editor keeps in forms of its own).
  const auto characters = [](const char *variable) {
    return qsizetype(std::llround(qEnvironmentVariable(variable).toDouble() * 1000));
  };
  const sample_long_texts::Shape shape =
      sample_long_texts::shapeNamed(qEnvironmentVariable("VEMTOR_STANDIN_LONG_SHAPE"))
          .value_or(sample_long_texts::Shape::Log);
  if (const qsizetype size = characters("VEMTOR_STANDIN_LONG_TEXTS"); size > 0)
    sample_long_texts::install(server, &realtime, size, shape);
  // ... and with every text people read that long: names, titles, company names, cities and the
  // failures' messages too.
  // VEMTOR_STANDIN_LONG_MEMBERS lengthens the values of sets as well (statuses, types, priorities,
  // categories, roles, currencies), each alone or beside the long strings at their size.
  const qsizetype longStrings = characters("VEMTOR_STANDIN_LONG_STRINGS");
  const qsizetype longMembers = characters("VEMTOR_STANDIN_LONG_MEMBERS");
  if (longStrings > 0 || longMembers > 0)
    sample_long_strings::install(
        server, &realtime, qMax(longStrings, longMembers),
        longMembers > 0 ? sample_long_strings::Reach::AlsoValuesOfSets : sample_long_strings::Reach::PeoplesTexts,
        shape);
  // With the request log, each change is compared with the record as the client was told it:
  // what went back as held, cut, emptied or changed, with the lengths of the texts sent and held.
  std::shared_ptr<held_records::Records> held;
  if (qEnvironmentVariableIntValue("VEMTOR_STANDIN_LOG_REQUESTS") != 0)
    held = held_records::Records::install(server, [](const held_records::Comparison &comparison) {
      QStringList members;
      for (const held_records::Member &member : comparison.members)
        members << member.path + QLatin1Char(' ') + held_records::verdictName(member.verdict) +
                       (member.sent >= 0 ? QStringLiteral(" %1/%2").arg(member.sent).arg(member.held) : QString());
      QTextStream(stdout) << "round trip " << comparison.request << ": " << members.join(QStringLiteral(", "))
                          << Qt::endl;
    });
  // Development runs can watch the board's live updates arrive.
  startSampleBoardUpdates(realtime, qEnvironmentVariableIntValue("VEMTOR_STANDIN_BOARD_UPDATE_SECONDS"));
  // Development runs can see the in-app banner: every N seconds a new load-match notification
  // reaches the sample user's private channel.
  const int notifySeconds = qEnvironmentVariableIntValue("VEMTOR_STANDIN_NOTIFY_SECONDS");
  QTimer notifier;
  int notified = 0;
  if (notifySeconds > 0) {
    QObject::connect(&notifier, &QTimer::timeout, &realtime, [&realtime, &notified] {
      ++notified;
      const QJsonObject notification{
          {QStringLiteral("id"), QStringLiteral("standin-%1").arg(notified)},
          {QStringLiteral("category"), QStringLiteral("load")},
          {QStringLiteral("title"), QStringLiteral("New load matches your route")},
          {QStringLiteral("body"), QStringLiteral("Prishtinë → München, 24 t, curtainsider, loading tomorrow")},
          {QStringLiteral("deep_link"), QStringLiteral("/exchange/loads/%1").arg(101 + notified % 5)},
          {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
          {QStringLiteral("data"), QJsonObject{}}};
      realtime.trigger(QStringLiteral("private-user.1"), QStringLiteral("notification.created"),
                       QJsonObject{{QStringLiteral("notification"), notification}});
    });
    notifier.start(notifySeconds * 1000);
  }
  QTextStream out(stdout);
  out << "api " << server.apiBaseUrl() << Qt::endl;
  out << "realtime " << realtime.port() << Qt::endl;
  return app.exec();
}
