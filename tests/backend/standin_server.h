// The stand-in back end: a small HTTP/1.1 server on loopback that answers scripted routes
// and records every request it receives.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>

class QTcpServer;
class QTcpSocket;

struct StandinPart {
  QString name;      // form field name
  QString filename;  // empty for a text field
  QByteArray contentType;
  QByteArray bytes;
};

struct StandinRequest {
  QByteArray method;
  QString path;         // decoded path, without the query
  QString encodedPath;  // the path as sent: routes split it before decoding, so %2F stays in its segment
  QUrlQuery query;
  QHash<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
  QList<StandinPart> parts;       // for multipart/form-data bodies
  QMap<QString, QString> params;  // values of {name} segments of the matched route

  QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
  QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
  // The decoded members of an application/x-www-form-urlencoded body.
  QUrlQuery form() const;
};

struct StandinResponse {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  QList<QPair<QByteArray, QByteArray>> headers;
  int delayMs = 0;
  // A broken answer: only this many bytes of the body go out (Content-Length still promises
  // all of it), then the connection is closed...
  qsizetype truncateAt = -1;
  // ...or held open with nothing more sent, as a stalled server would.
  qsizetype stallAt = -1;
  // Holds the answer back: `hold` gets what sends it, to call (in the server's thread) when it may
  // go out, so that a test decides when a slow server's answer comes.
  std::function<void(std::function<void()> send)> hold;

  static StandinResponse json(const QJsonObject &object, int status = 200);
  static StandinResponse json(const QJsonDocument &document, int status = 200);
  static StandinResponse empty(int status);
  static StandinResponse raw(int status, QByteArray body, QByteArray contentType);
};

using StandinHandler = std::function<StandinResponse(const StandinRequest &)>;

class StandinServer : public QObject {
  Q_OBJECT
 public:
  explicit StandinServer(QObject *parent = nullptr);
  ~StandinServer() override;

  // Listens on 127.0.0.1; port 0 lets the system choose.
  bool start(quint16 port = 0);
  quint16 port() const;
  // "http://127.0.0.1:<port>/api"
  QString apiBaseUrl() const;
  QString origin() const;

  // Routes match the method and the path; "{name}" matches one segment and a trailing "*"
  // matches the rest. A later route wins over an earlier one with the same pattern.
  void route(const QByteArray &method, const QString &pattern, StandinHandler handler);
  void route(const QByteArray &method, const QString &pattern, StandinResponse response);
  // The handler that answers `pattern` now (the latest route of that exact pattern), or none:
  // a test wraps it to refuse some requests and let the sample answer the others.
  StandinHandler routeFor(const QByteArray &method, const QString &pattern) const;
  // A route as it was given to route(): its method and its pattern.
  struct RouteName {
    QByteArray method;
    QString pattern;
    bool operator==(const RouteName &) const = default;
  };
  // The routes that change something (every method but GET), each pattern once, in the order
  // they were first given.
  QList<RouteName> changeRoutes() const;

  // Rewrites every JSON answer before it goes out (the markup switch puts tags into texts).
  using AnswerFilter = std::function<QJsonDocument(const QJsonDocument &)>;
  void setAnswerFilter(AnswerFilter filter) { answerFilter_ = std::move(filter); }
  // Changes every answer to a request before it goes out, after the route and the filter above
  // (how late it goes, its texts), in the order added.
  using AnswerHook = std::function<void(const StandinRequest &, StandinResponse &)>;
  void addAnswerHook(AnswerHook hook) { answerHooks_.append(std::move(hook)); }
  // The filter in place (a second switch runs after it), or none.
  const AnswerFilter &answerFilter() const { return answerFilter_; }

  const QList<StandinRequest> &requests() const { return log_; }
  QList<StandinRequest> requestsTo(const QByteArray &method, const QString &path) const;
  void clearLog() { log_.clear(); }

 Q_SIGNALS:
  void requestReceived(const StandinRequest &request);
  // A sample route's change that the realtime server tells its subscribers about (connected
  // by installRealtimeAuth).
  void realtimeEvent(const QString &channel, const QString &event, const QJsonObject &data);

 private:
  struct Route {
    QByteArray method;
    QString pattern;
    QStringList segments;
    bool wildcard = false;
    StandinHandler handler;
  };
  struct Connection;

  void onNewConnection();
  void onReadyRead(QTcpSocket *socket);
  void dispatch(QTcpSocket *socket, StandinRequest request, bool keepAlive);
  bool match(const Route &route, const StandinRequest &request, QMap<QString, QString> &params) const;

  QTcpServer *server_;
  QList<Route> routes_;
  QList<StandinRequest> log_;
  QHash<QTcpSocket *, QByteArray> buffers_;
  AnswerFilter answerFilter_;
  QList<AnswerHook> answerHooks_;
};

// Splits a multipart/form-data body into its parts.
QList<StandinPart> parseMultipart(const QByteArray &body, const QByteArray &contentType);
