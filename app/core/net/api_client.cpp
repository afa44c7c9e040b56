#include "core/net/api_client.h"

#include "core/net/multipart_body.h"
#include "core/net/ordered_json.h"
#include "core/net/start_pacer.h"
#include "platform/secure_store.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QIODevice>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtConcurrent>
#include <algorithm>
#include <memory>

namespace {

const QByteArray kPlatformHeader = QByteArrayLiteral("X-Vemtor-Platform");
const QByteArray kPlatform = QByteArrayLiteral("macos");

// The program keeps no cookies: a cookie set by one answer would otherwise travel with every
// later request, public downloads and requests after sign-out included.
class NoCookieJar : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::QNetworkCookieJar;
  QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

const QString kTimedOut = QStringLiteral("The server stopped answering. Please try again.");
// An answer this long is read off the event loop: a list of long texts (a pasted log in every
// message of a ticket) takes the program tens of milliseconds to parse and to turn into its map
// form, which the screens would wait for frozen.
constexpr qsizetype kReadAwayBytes = 256 * 1024;
constexpr int kMaxRedirects = 10;

struct ReplyDeleter {
  void operator()(QNetworkReply *reply) const {
    if (reply) reply->deleteLater();
  }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// What one turn of the loop takes of an answer, and the most a buffer is made ready for at once
// (a longer answer grows its buffer as it comes).
constexpr qint64 kPieceBytes = 512 * 1024;
constexpr qint64 kReservedBytes = 256 * 1024 * 1024;
constexpr std::chrono::milliseconds kNextTurn{0};

// Moves at most a piece of what `reply` holds to the end of `into`; true when more is left.
bool takePiece(QNetworkReply &reply, QByteArray &into) {
  const qint64 piece = qMin(reply.bytesAvailable(), kPieceBytes);
  if (piece > 0) {
    const qsizetype at = into.size();
    into.resize(at + piece);
    const qint64 read = reply.read(into.data() + at, piece);
    into.resize(at + qMax<qint64>(0, read));
  }
  return reply.bytesAvailable() > 0;
}

// Whether the reply's error is the network's own (no connection, a broken or stalled
// exchange, a refused redirect) rather than the one Qt derives from an HTTP error status.
bool isTransportError(QNetworkReply *reply, bool answered) {
  const QNetworkReply::NetworkError error = reply->error();
  if (error == QNetworkReply::NoError) return false;
  if (!answered) return true;
  if (error == QNetworkReply::ProxyAuthenticationRequiredError) return false;  // a 407 status
  return error < QNetworkReply::ContentAccessDenied || error == QNetworkReply::ProtocolFailure;
}

// Fails unless the whole answer arrived: an exchange that broke off, stalled or never reached
// the server fails with the network's error, even when a status line had already come in.
void throwIfBroken(QNetworkReply *reply) {
  const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  if (!isTransportError(reply, answered)) {
    if (answered) return;
    throw NetworkException(QStringLiteral("Network error"));
  }
  // Nothing here aborts a reply, so a cancelled one is the transfer time-out's doing.
  if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
    throw NetworkException(kTimedOut);
  throw NetworkException(reply->errorString().isEmpty() ? QStringLiteral("Network error") : reply->errorString());
}

int statusOf(QNetworkReply *reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

QByteArray encodeQuery(const QueryMap &query) {
  QByteArray out;
  for (const auto &[key, value] : query) {
    if (!out.isEmpty()) out += '&';
    out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
  }
  return out;
}

}  // namespace

JsonObject checkApiAnswer(int status, JsonObject map) {
  if (status >= 200 && status <= 299) return map;
  const JsonValue message = map.value(QStringLiteral("message"));
  if (message.isUndefined() || message.isNull()) throw ApiException(QStringLiteral("Request failed"), map);
  if (!message.isString())
    throw JsonFormatException(QStringLiteral("The server's answer could not be read: \"message\" is not text"));
  throw ApiException(message.toString(), map);
}

JsonDocument checkApiAnswer(int status, JsonDocument answer) {
  if (status >= 200 && status <= 299) return answer;
  checkApiAnswer(status, answer.toObject());
  return answer;
}

JsonDocument readJsonAnswer(const QByteArray &bytes, const QByteArray &contentType) {
  if (bytes.isEmpty()) return {};
  QByteArray charset;
  bool json = false;
  const QList<QByteArray> params = contentType.split(';');
  if (!params.isEmpty()) {
    const QByteArray mediaType = params.first().trimmed().toLower();
    json = mediaType == "application/json" || mediaType.endsWith("+json");
  }
  for (qsizetype i = 1; i < params.size(); ++i) {
    const QByteArray param = params[i].trimmed();
    if (param.toLower().startsWith("charset=")) {
      charset = param.mid(8).trimmed();
      if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
        charset = charset.mid(1, charset.size() - 2);
    }
  }
  // UTF-8 bodies are parsed from their bytes, without a detour through UTF-16 text.
  const QByteArray name = charset.toLower();
  if (name == "utf-8" || name == "utf8" || (charset.isEmpty() && json)) return JsonDocument::parseObject(bytes);
  if (charset.isEmpty()) return JsonDocument::parseObject(QString::fromLatin1(bytes));
  QStringDecoder decoder(charset.constData());
  return JsonDocument::parseObject(decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes));
}

ApiClient::ApiClient(QUrl baseUrl, SecureStore *store, QObject *parent)
    : QObject(parent),
      baseUrl_(std::move(baseUrl)),
      baseText_(baseUrl_.toString()),
      store_(store),
      network_(new QNetworkAccessManager(this)),
      pacer_(new StartPacer(this)) {
  // Credentials never follow a redirect to another site; downloads follow theirs by hand.
  network_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
  network_->setCookieJar(new NoCookieJar(network_));
  setIdleTimeout(kIdleTimeout);
}

ApiClient::ApiClient(const ApiClient &shared, QString token)
    : QObject(nullptr),
      baseUrl_(shared.baseUrl_),
      baseText_(shared.baseText_),
      store_(nullptr),
      network_(shared.network_),
      pacer_(shared.pacer_),
      token_(std::move(token)),
      uploadChunkSize_(shared.uploadChunkSize_) {}

std::unique_ptr<ApiClient> ApiClient::withToken(QString token) const {
  return std::unique_ptr<ApiClient>(new ApiClient(*this, std::move(token)));
}

void ApiClient::setIdleTimeout(std::chrono::milliseconds timeout) {
  // Qt's transfer time-out restarts with every byte that moves, so long transfers that keep
  // moving are never cut. It covers every request of this manager, the realtime
  // authorisations included.
  network_->setTransferTimeout(int(timeout.count()));
}

QUrl ApiClient::urlFor(const QString &path) const { return QUrl(baseText_ + path); }

bool ApiClient::isApiOrigin(const QUrl &url) const {
  const auto defaultPort = [](const QUrl &u) {
    const QString scheme = u.scheme().toLower();
    return u.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
  };
  return url.scheme().compare(baseUrl_.scheme(), Qt::CaseInsensitive) == 0 &&
         url.host().compare(baseUrl_.host(), Qt::CaseInsensitive) == 0 && defaultPort(url) == defaultPort(baseUrl_);
}

HttpHeaders ApiClient::jsonHeaders() const {
  HttpHeaders headers{
      {"Accept", "application/json"}, {"Content-Type", "application/json"}, {kPlatformHeader, kPlatform}};
  if (token_) headers.append({"Authorization", "Bearer " + token_->toUtf8()});
  return headers;
}

HttpHeaders ApiClient::mediaHeaders() const {
  HttpHeaders headers{{"Accept", "*/*"}, {kPlatformHeader, kPlatform}};
  if (token_) headers.append({"Authorization", "Bearer " + token_->toUtf8()});
  return headers;
}

HttpHeaders ApiClient::mediaHeadersFor(const QUrl &url) const {
  HttpHeaders headers = mediaHeaders();
  if (!isApiOrigin(url)) headers.removeIf([](const auto &h) { return h.first == "Authorization"; });
  return headers;
}

void ApiClient::applyHeaders(QNetworkRequest &request, const HttpHeaders &headers) const {
  for (const auto &[name, value] : headers) {
    // The bearer token goes only to the API's own origin.
    if (name == "Authorization" && !isApiOrigin(request.url())) continue;
    request.setRawHeader(name, value);
  }
}

QCoro::Task<JsonObject> ApiClient::get(QString path, std::optional<QueryMap> query) {
  QUrl url = urlFor(path);
  if (query) url.setQuery(QString::fromLatin1(encodeQuery(*query)), QUrl::StrictMode);
  const JsonDocument answer = co_await sendJson("GET", url, std::nullopt, true);
  co_return answer.toObject();
}

QCoro::Task<JsonDocument> ApiClient::getDocument(QString path, std::optional<QueryMap> query) {
  QUrl url = urlFor(path);
  if (query) url.setQuery(QString::fromLatin1(encodeQuery(*query)), QUrl::StrictMode);
  co_return co_await sendJson("GET", url, std::nullopt, false);
}

QCoro::Task<JsonObject> ApiClient::post(QString path, QJsonObject body) {
  const JsonDocument answer =
      co_await sendJson("POST", urlFor(path), QJsonDocument(body).toJson(QJsonDocument::Compact), true);
  co_return answer.toObject();
}

QCoro::Task<JsonObject> ApiClient::put(QString path, QJsonObject body) {
  const JsonDocument answer =
      co_await sendJson("PUT", urlFor(path), QJsonDocument(body).toJson(QJsonDocument::Compact), true);
  co_return answer.toObject();
}

QCoro::Task<JsonObject> ApiClient::postOrdered(QString path, JsonObject body) {
  return sendOrdered("POST", std::move(path), std::move(body));
}

QCoro::Task<JsonObject> ApiClient::putOrdered(QString path, JsonObject body) {
  return sendOrdered("PUT", std::move(path), std::move(body));
}

QCoro::Task<JsonObject> ApiClient::sendOrdered(QByteArray verb, QString path, JsonObject body) {
  QUrl url = urlFor(path);
  QByteArray text = toOrderedJsonText(body);
  QCoro::Task<JsonDocument> sending = sendJson(std::move(verb), std::move(url), std::move(text), true);
  const JsonDocument answer = co_await std::move(sending);
  co_return answer.toObject();
}

QCoro::Task<JsonObject> ApiClient::del(QString path) {
  const JsonDocument answer = co_await sendJson("DELETE", urlFor(path), std::nullopt, true);
  co_return answer.toObject();
}

QCoro::Task<JsonDocument> ApiClient::sendJson(QByteArray verb, QUrl url, std::optional<QByteArray> body, bool asMap) {
  QNetworkRequest request(url);
  applyHeaders(request, jsonHeaders());
  // The request as asked (its token included), started when this turn has room for it.
  co_await pacer_->turn();
  ReplyPtr reply(body ? network_->sendCustomRequest(request, verb, *body) : network_->sendCustomRequest(request, verb));
  // The answer is taken a piece per turn of the loop as it arrives, into one buffer of its
  // announced length: taken whole at its end, a long one held the loop up while it was copied.
  auto arrived = std::make_shared<QByteArray>();
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [arrived, from = reply.get()] {
    const qint64 length = from->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (length > 0 && length <= kReservedBytes) arrived->reserve(length);
  });
  QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(),
                   [arrived, from = reply.get()] { takePiece(*from, *arrived); });
  co_await reply.get();
  throwIfBroken(reply.get());
  const int status = statusOf(reply.get());
  while (takePiece(*reply, *arrived)) {
    QCoro::Task<> nextTurn = QCoro::sleepFor(kNextTurn);
    co_await std::move(nextTurn);
  }
  const QByteArray bytes = std::move(*arrived);
  const QByteArray contentType = reply->rawHeader("Content-Type");
  if (bytes.size() < kReadAwayBytes) co_return checkApiAnswer(status, readJsonAnswer(bytes, contentType));
  // A long answer is parsed, and made into the map form its caller reads, on a worker thread.
  struct Read {
    JsonDocument answer;
    std::exception_ptr failure;
  };
  QFuture<Read> reading = QtConcurrent::run([bytes, contentType, asMap] {
    Read read;
    try {
      read.answer = readJsonAnswer(bytes, contentType);
      if (asMap) (void)read.answer.toObject();
    } catch (...) {
      read.failure = std::current_exception();
    }
    return read;
  });
  Read read = co_await reading;
  if (read.failure) std::rethrow_exception(read.failure);
  co_return checkApiAnswer(status, std::move(read.answer));
}

QCoro::Task<JsonObject> ApiClient::multipartPost(QString path, QList<ApiUpload> uploads, QueryMap fields,
                                                 ProgressCallback onProgress) {
  // A fixed-length random boundary: the body's size does not depend on the draw.
  QByteArray boundary = "vemtor-";
  for (int i = 0; i < 2; ++i)
    boundary += QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
  QList<MultipartBody::File> files;
  files.reserve(uploads.size());
  for (const ApiUpload &upload : uploads) files.append({upload.name, upload.filename, upload.bytes});
  auto *body = new MultipartBody(boundary, fields, files, uploadChunkSize_, onProgress);
  body->open(QIODevice::ReadOnly);

  QNetworkRequest request(urlFor(path));
  HttpHeaders headers{{"Accept", "application/json"}, {kPlatformHeader, kPlatform}};
  if (token_) headers.append({"Authorization", "Bearer " + token_->toUtf8()});
  applyHeaders(request, headers);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));
  request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());

  if (onProgress) onProgress(0.0);
  co_await pacer_->turn();
  ReplyPtr reply(network_->post(request, body));
  body->setParent(reply.get());
  co_await reply.get();
  throwIfBroken(reply.get());
  if (onProgress) onProgress(1.0);
  const QByteArray answer = reply->readAll();
  co_return checkApiAnswer(statusOf(reply.get()), answer.isEmpty() ? JsonObject() : parseJsonObject(answer));
}

QCoro::Task<QByteArray> ApiClient::getBytes(QString pathOrUrl) { co_return co_await download(pathOrUrl, true); }

QCoro::Task<QByteArray> ApiClient::getPublicBytes(QString pathOrUrl) { co_return co_await download(pathOrUrl, false); }

QCoro::Task<QByteArray> ApiClient::download(QString pathOrUrl, bool withHeaders) {
  QUrl url = resolveUri(pathOrUrl);
  // Files often live on another host (storage, a CDN) that the API redirects to. Redirects are
  // followed here rather than by Qt, so that each hop gets the headers fit for its own origin:
  // the bearer token never leaves the API's origin.
  for (int hop = 0;; ++hop) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (withHeaders) applyHeaders(request, mediaHeaders());
    co_await pacer_->turn();
    ReplyPtr reply(network_->get(request));
    co_await reply.get();
    throwIfBroken(reply.get());
    const int status = statusOf(reply.get());
    if (status >= 300 && status <= 399 && hop < kMaxRedirects) {
      const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
      const QUrl next = url.resolved(target);
      const QString scheme = next.scheme().toLower();
      if (!target.isEmpty() && next.isValid() &&
          (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
        url = next;
        continue;
      }
    }
    if (status < 200 || status > 299) throw ApiException(QStringLiteral("Unable to download this file."));
    co_return reply->readAll();
  }
}

QUrl ApiClient::resolveUri(const QString &text) const {
  if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) return QUrl(text);
  if (text.startsWith(QLatin1String("/api/")) && baseUrl_.path().endsWith(QLatin1String("/api"))) {
    QUrl url;
    url.setScheme(baseUrl_.scheme());
    url.setHost(baseUrl_.host());
    url.setPort(baseUrl_.port());
    // The text is the path as it stands: its escapes ("%20") are kept, not escaped again.
    url.setPath(text, QUrl::TolerantMode);
    return url;
  }
  return QUrl(baseText_ + text);
}

QCoro::Task<> ApiClient::loadToken() { token_ = co_await store_->read(kTokenKey); }

void ApiClient::prefetchToken() { store_->prefetch(kTokenKey); }

QCoro::Task<> ApiClient::saveToken(QString token) {
  // Memory first, so requests started from here on already carry the new token.
  token_ = token;
  co_await store_->write(kTokenKey, token);
}

QCoro::Task<> ApiClient::clearToken() {
  token_.reset();
  co_await store_->remove(kTokenKey);
  co_await store_->remove(kAdminTokenKey);
}

QCoro::Task<> ApiClient::beginImpersonation(QString userToken) {
  const std::optional<QString> adminToken = token_;
  if (adminToken) {
    QCoro::Task<> keeping = store_->write(kAdminTokenKey, *adminToken);
    co_await std::move(keeping);
  }
  QCoro::Task<> saving = store_->write(kTokenKey, userToken);
  co_await std::move(saving);
  token_ = userToken;
}

QCoro::Task<bool> ApiClient::endImpersonation() {
  QCoro::Task<std::optional<QString>> reading = keptAdminToken();
  const std::optional<QString> adminToken = co_await std::move(reading);
  if (!adminToken) co_return false;
  QCoro::Task<> saving = store_->write(kTokenKey, *adminToken);
  co_await std::move(saving);
  QCoro::Task<> removing = store_->remove(kAdminTokenKey);
  co_await std::move(removing);
  token_ = *adminToken;
  co_return true;
}

QCoro::Task<std::optional<QString>> ApiClient::keptAdminToken() {
  QCoro::Task<std::optional<QString>> reading = store_->read(kAdminTokenKey);
  const std::optional<QString> adminToken = co_await std::move(reading);
  if (!adminToken || adminToken->isEmpty()) co_return std::nullopt;
  co_return adminToken;
}
