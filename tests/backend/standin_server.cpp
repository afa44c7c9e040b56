/*
 * A small HTTP/1.1 server on the loopback address that answers from registered handlers and can
 * misbehave on request. Bytes gather in one buffer per socket, takeRequest cuts complete requests
 * off its front, and dispatch looks for the newest matching route. The answer then passes the log,
 * the filter and the hooks before it is written, at once, after a delay or when a test releases
 * it. Everything runs on the event loop of the server's thread, so a test in that thread must keep
 * the loop running.
 */
#include "backend/standin_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

// Statuses not listed get a placeholder phrase; clients go by the number.
QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 300:
      return "Multiple Choices";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 422:
      return "Unprocessable Content";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    default:
      return "Status";
  }
}

// Reads one complete request from the front of `buffer`; false while it is incomplete.
bool takeRequest(QByteArray &buffer, StandinRequest &request, bool &keepAlive) {
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  // The buffer stays untouched while data is missing, so the next call parses again from the start
  // with more bytes.
  if (headerEnd < 0) return false;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  // A request line without its three parts cannot be resynchronised, so all buffered bytes are
  // dropped.
  if (requestLine.size() < 3) {
    buffer.clear();
    return false;
  }
  QHash<QByteArray, QByteArray> headers;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    // Names are stored in lower case, so lookups must use lower case. A repeated header keeps its
    // last value, and the trimming also removes the carriage return left by the split.
    if (colon > 0) headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  qsizetype consumed = headerEnd + 4;
  QByteArray body;
  // Chunked framing takes precedence over Content-Length. "5\r\nhello\r\n0\r\n\r\n" yields
  // "hello": the size line says 5, the position moves past the data and its line end, and the zero
  // chunk finishes the body.
  if (headers.value("transfer-encoding").toLower().contains("chunked")) {
    qsizetype pos = consumed;
    while (true) {
      const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
      if (lineEnd < 0) return false;
      bool ok = false;
      // Sizes are hexadecimal, so "1A" means 26, and anything after a semicolon is an extension
      // that is ignored.
      const qsizetype size = buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
      if (!ok) {
        buffer.clear();
        return false;
      }
      if (size == 0) {
        const qsizetype end = buffer.indexOf("\r\n", lineEnd + 2);
        if (end < 0) return false;
        consumed = end + 2;
        break;
      }
      // Waits for the whole chunk and the line end behind it.
      if (buffer.size() < lineEnd + 2 + size + 2) return false;
      body += buffer.mid(lineEnd + 2, size);
      pos = lineEnd + 2 + size + 2;
    }
  } else {
    // Without the header the value is 0, so the request has no body.
    const qsizetype length = headers.value("content-length").toLongLong();
    if (buffer.size() < consumed + length) return false;
    body = buffer.mid(consumed, length);
    consumed += length;
  }
  // Bytes are removed only now that the request is complete. What follows stays in the buffer as
  // the start of the next request.
  buffer.remove(0, consumed);

  const QUrl target(QString::fromLatin1(requestLine[1]));
  // The caller reuses one object for several requests, so nothing of the previous one may remain.
  request = StandinRequest{};
  request.method = requestLine[0];
  request.path = target.path(QUrl::FullyDecoded);
  // Kept beside the decoded path because an encoded slash inside a segment can no longer be told
  // from a separator after decoding.
  request.encodedPath = target.path(QUrl::FullyEncoded);
  request.query = QUrlQuery(target.query(QUrl::FullyEncoded));
  request.headers = headers;
  request.body = body;
  const QByteArray contentType = headers.value("content-type");
  if (contentType.toLower().startsWith("multipart/form-data")) request.parts = parseMultipart(body, contentType);
  // The connection stays open for HTTP/1.1 unless the client asks to close it; other versions are
  // closed after the answer.
  keepAlive = headers.value("connection").toLower() != "close" && requestLine[2] == "HTTP/1.1";
  return true;
}

// Strips one pair of quotes and resolves escaped characters inside, so "a\"b" in quotes becomes
// a"b. A value without quotes is only trimmed.
QString unquote(QByteArray value) {
  value = value.trimmed();
  if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
    value = value.mid(1, value.size() - 2);
    value.replace("\\\"", "\"").replace("\\\\", "\\");
  }
  return QString::fromUtf8(value);
}

}  // namespace

QUrlQuery StandinRequest::form() const {
  QByteArray encoded = body;
  // In form data a plus means a space, which QUrlQuery does not handle. Replacing it before
  // parsing leaves an encoded plus, %2B, alone.
  encoded.replace('+', ' ');
  return QUrlQuery(QString::fromLatin1(encoded));
}

StandinResponse StandinResponse::json(const QJsonObject &object, int status) {
  return json(QJsonDocument(object), status);
}

StandinResponse StandinResponse::json(const QJsonDocument &document, int status) {
  StandinResponse r;
  r.status = status;
  r.body = document.toJson(QJsonDocument::Compact);
  return r;
}

StandinResponse StandinResponse::empty(int status) {
  StandinResponse r;
  r.status = status;
  // Without a type, dispatch leaves out the Content-Type header; a Content-Length of 0 is still
  // sent.
  r.contentType.clear();
  return r;
}

StandinResponse StandinResponse::raw(int status, QByteArray body, QByteArray contentType) {
  StandinResponse r;
  r.status = status;
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  return r;
}

// Walks from delimiter to delimiter and returns the parts that are complete. A missing boundary
// gives an empty list, and a part cut off before the next delimiter is left out.
QList<StandinPart> parseMultipart(const QByteArray &body, const QByteArray &contentType) {
  QList<StandinPart> parts;
  const qsizetype at = contentType.indexOf("boundary=");
  if (at < 0) return parts;
  QByteArray boundary = contentType.mid(at + 9).split(';').first().trimmed();
  if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.size() - 2);
  const QByteArray delimiter = "--" + boundary;
  // Searching for the first delimiter skips any text in front of it.
  qsizetype pos = body.indexOf(delimiter);
  while (pos >= 0) {
    pos += delimiter.size();
    // Two dashes right after the delimiter mark the end of the body.
    if (body.mid(pos, 2) == "--") break;
    pos += 2;  // CRLF after the delimiter
    const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
    if (headerEnd < 0) break;
    // The line end before a delimiter belongs to the delimiter, not to the content. The search
    // starts right behind the headers, so an empty part is found and gets zero bytes.
    const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headerEnd + 4);
    if (next < 0) break;
    StandinPart part;
    for (const QByteArray &line : body.mid(pos, headerEnd - pos).split('\n')) {
      const qsizetype colon = line.indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "content-type") part.contentType = value;
      if (name != "content-disposition") continue;
      for (const QByteArray &param : value.split(';')) {
        const qsizetype eq = param.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = param.left(eq).trimmed().toLower();
        if (key == "name") part.name = unquote(param.mid(eq + 1));
        if (key == "filename") part.filename = unquote(param.mid(eq + 1));
      }
    }
    part.bytes = body.mid(headerEnd + 4, next - headerEnd - 4);
    parts.append(part);
    // Steps over the line end so that the next round again starts on a delimiter.
    pos = next + 2;
  }
  return parts;
}

StandinServer::StandinServer(QObject *parent) : QObject(parent), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, &StandinServer::onNewConnection);
}

StandinServer::~StandinServer() = default;

// Port 0 lets the system choose a free port. port() and the addresses built from it are therefore
// meaningful only after this has returned true.
bool StandinServer::start(quint16 port) { return server_->listen(QHostAddress::LocalHost, port); }

quint16 StandinServer::port() const { return server_->serverPort(); }

QString StandinServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

QString StandinServer::apiBaseUrl() const { return origin() + QStringLiteral("/api"); }

// Adds the route without replacing an equal one. As the newest is tried first, a test can override
// a route by registering it again.
void StandinServer::route(const QByteArray &method, const QString &pattern, StandinHandler handler) {
  Route r;
  r.method = method.toUpper();
  r.pattern = pattern;
  QString p = pattern;
  if (p.endsWith(QLatin1Char('*'))) {
    r.wildcard = true;
    p.chop(1);
  }
  r.segments = p.split(QLatin1Char('/'));
  if (r.wildcard && !r.segments.isEmpty() && r.segments.last().isEmpty()) r.segments.removeLast();
  r.handler = std::move(handler);
  routes_.append(std::move(r));
}

// Looks up a pattern as it was registered, not a request path, so placeholder names must be equal
// too. The newest match is returned, or an empty handler that the caller must test before calling.
// The splitting has to stay the same as in `route`.
StandinHandler StandinServer::routeFor(const QByteArray &method, const QString &pattern) const {
  const QString path = pattern.endsWith(QLatin1Char('*')) ? pattern.chopped(1) : pattern;
  QStringList segments = path.split(QLatin1Char('/'));
  if (pattern.endsWith(QLatin1Char('*')) && !segments.isEmpty() && segments.last().isEmpty()) segments.removeLast();
  for (qsizetype i = routes_.size() - 1; i >= 0; --i) {
    const Route &r = routes_[i];
    if (r.method == method.toUpper() && r.segments == segments && r.wildcard == pattern.endsWith(QLatin1Char('*')))
      return r.handler;
  }
  return {};
}

QList<StandinServer::RouteName> StandinServer::changeRoutes() const {
  QList<RouteName> out;
  for (const Route &r : routes_) {
    const RouteName name{r.method, r.pattern};
    // A route registered twice is listed once, at the place of its first registration.
    if (r.method != "GET" && !out.contains(name)) out.append(name);
  }
  return out;
}

void StandinServer::route(const QByteArray &method, const QString &pattern, StandinResponse response) {
  route(method, pattern, [response](const StandinRequest &) { return response; });
}

// Compares the decoded path without the query, and the method exactly as sent. Requests that found
// no route are in the log as well.
QList<StandinRequest> StandinServer::requestsTo(const QByteArray &method, const QString &path) const {
  QList<StandinRequest> out;
  for (const StandinRequest &r : log_)
    if (r.method == method && r.path == path) out.append(r);
  return out;
}

// `params` may be partly filled when the match fails, so dispatch passes a fresh map for each
// route.
bool StandinServer::match(const Route &route, const StandinRequest &request, QMap<QString, QString> &params) const {
  if (route.method != request.method) return false;
  QStringList segments;
  if (request.encodedPath.isEmpty()) {
    segments = request.path.split(QLatin1Char('/'));
  } else {
    // Splits first and decodes afterwards, so "/files/a%2Fb" has the single segment "a/b" after
    // "files".
    for (const QString &segment : request.encodedPath.split(QLatin1Char('/')))
      segments.append(QUrl::fromPercentEncoding(segment.toLatin1()));
  }
  // A wildcard route needs at least its own segments, others exactly as many. What the wildcard
  // covers does not go into `params`.
  if (route.wildcard ? segments.size() < route.segments.size() : segments.size() != route.segments.size()) return false;
  for (qsizetype i = 0; i < route.segments.size(); ++i) {
    const QString &want = route.segments[i];
    if (want.startsWith(QLatin1Char('{')) && want.endsWith(QLatin1Char('}'))) {
      // A placeholder does not accept an empty segment, so "/members/" does not match
      // "/members/{id}".
      if (segments[i].isEmpty()) return false;
      params.insert(want.mid(1, want.size() - 2), segments[i]);
    } else if (want != segments[i]) {
      return false;
    }
  }
  return true;
}

void StandinServer::onNewConnection() {
  // One signal can stand for several waiting connections, so all of them are taken.
  while (QTcpSocket *socket = server_->nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      buffers_.remove(socket);
      // Deletion is deferred because the socket is still emitting this signal.
      socket->deleteLater();
    });
  }
}

// A read may bring part of a request or several at once. The loop answers the complete ones in
// order and leaves the rest buffered until more arrives.
void StandinServer::onReadyRead(QTcpSocket *socket) {
  QByteArray &buffer = buffers_[socket];
  buffer += socket->readAll();
  StandinRequest request;
  bool keepAlive = true;
  while (takeRequest(buffer, request, keepAlive)) dispatch(socket, request, keepAlive);
}

void StandinServer::dispatch(QTcpSocket *socket, StandinRequest request, bool keepAlive) {
  // This answer stays if no route matches.
  StandinResponse response =
      StandinResponse::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}}, 404);
  for (qsizetype i = routes_.size() - 1; i >= 0; --i) {
    QMap<QString, QString> params;
    if (match(routes_[i], request, params)) {
      request.params = params;
      response = routes_[i].handler(request);
      break;
    }
  }
  // Logged after the handler has run, so the entry includes the route's parameters, and a handler
  // that searches the log does not find its own request there.
  log_.append(request);
  Q_EMIT requestReceived(request);
  if (answerFilter_ && response.contentType.startsWith("application/json") && !response.body.isEmpty()) {
    const QJsonDocument answer = QJsonDocument::fromJson(response.body);
    // A body that is not valid JSON passes unchanged, so a deliberately broken answer still
    // reaches the client.
    if (!answer.isNull()) response.body = answerFilter_(answer).toJson(QJsonDocument::Compact);
  }
  // The hooks run after the filter and therefore receive the filtered body.
  for (const AnswerHook &hook : std::as_const(answerHooks_)) hook(request, response);

  QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
  if (!response.contentType.isEmpty()) out += "Content-Type: " + response.contentType + "\r\n";
  for (const auto &[name, value] : response.headers) out += name + ": " + value + "\r\n";
  // Always the full length, even when the body is cut below. With 100 bytes and truncateAt 40, the
  // client is promised 100, receives 40 and then sees the connection close.
  out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  out += "\r\n";
  // truncateAt wins if both are set. A stalled answer sends its first bytes but does not close a
  // kept-alive connection, so the client goes on waiting for the rest.
  const qsizetype cut = response.truncateAt >= 0 ? response.truncateAt : response.stallAt;
  out += cut >= 0 ? response.body.first(qMin(cut, response.body.size())) : response.body;
  const bool close = !keepAlive || response.truncateAt >= 0;

  // A delayed or held answer may outlive its connection; the pointer then turns null and nothing
  // is written.
  QPointer<QTcpSocket> target(socket);
  auto send = [target, out, close] {
    if (!target) return;
    target->write(out);
    if (close) target->disconnectFromHost();
  };
  // A held answer ignores the delay and goes out when the test calls `send`, which owns copies of
  // all it needs. The timer is bound to the server, so a delayed answer is dropped if the server
  // is destroyed first.
  if (response.hold)
    response.hold(send);
  else if (response.delayMs > 0)
    QTimer::singleShot(response.delayMs, this, send);
  else
    send();
}
