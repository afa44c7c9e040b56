#include "core/net/api_client.h"

#include "platform/secure_store.h"

#include <QCoro/QCoroNetworkReply>
#include <QIODevice>
#include <algorithm>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace {

const QByteArray kPlatformHeader = QByteArrayLiteral("X-Vemtor-Platform");
const QByteArray kPlatform = QByteArrayLiteral("macos");

// Streams a prepared body to the connection a chunk at a time, reporting the fraction sent
// just before each chunk is handed over.
class ProgressUploadDevice : public QIODevice {
public:
  ProgressUploadDevice(QByteArray body, int chunkSize, ProgressCallback onProgress)
      : body_(std::move(body)), chunkSize_(qMax(1, chunkSize)), onProgress_(std::move(onProgress)) {}

  bool isSequential() const override { return false; }
  qint64 size() const override { return body_.size(); }
  bool reset() override {
    pos_ = 0;
    return QIODevice::reset();
  }
  bool seek(qint64 pos) override {
    if (pos < 0 || pos > body_.size()) return false;
    pos_ = pos;
    return QIODevice::seek(pos);
  }
  qint64 bytesAvailable() const override { return body_.size() - pos_ + QIODevice::bytesAvailable(); }

protected:
  qint64 readData(char *data, qint64 maxlen) override {
    const qint64 n = std::min<qint64>({maxlen, qint64(chunkSize_), body_.size() - pos_});
    if (n <= 0) return 0;
    sent_ += n;
    if (onProgress_ && body_.size() > 0) onProgress_(qBound(0.0, double(sent_) / double(body_.size()), 1.0));
    memcpy(data, body_.constData() + pos_, size_t(n));
    pos_ += n;
    return n;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  QByteArray body_;
  int chunkSize_;
  ProgressCallback onProgress_;
  qint64 pos_ = 0;
  qint64 sent_ = 0;
};

struct ReplyDeleter {
  void operator()(QNetworkReply *reply) const {
    if (reply) reply->deleteLater();
  }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// A reply without an HTTP status never reached the server's answer: a network failure.
void throwIfNoAnswer(QNetworkReply *reply) {
  if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
    throw NetworkException(reply->errorString().isEmpty() ? QStringLiteral("Network error")
                                                          : reply->errorString());
  }
}

int statusOf(QNetworkReply *reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

// The body as a JSON object, read by the character set the answer declares: UTF-8 for JSON
// without one, Latin-1 for anything else without one or with one we do not know. UTF-8 bodies
// are parsed from their bytes, without a detour through UTF-16 text.
JsonObject readBody(const QByteArray &bytes, const QByteArray &contentType) {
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
      if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"')) charset = charset.mid(1, charset.size() - 2);
    }
  }
  const QByteArray name = charset.toLower();
  if (name == "utf-8" || name == "utf8" || (charset.isEmpty() && json)) return parseJsonObject(bytes);
  if (charset.isEmpty()) return parseJsonObject(QString::fromLatin1(bytes));
  QStringDecoder decoder(charset.constData());
  return parseJsonObject(decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes));
}

// Quotes a name for a Content-Disposition parameter; line breaks and quotes cannot end it early.
QByteArray quoteParameter(const QString &value) {
  QByteArray out = value.toUtf8();
  out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "%0D").replace('\n', "%0A");
  return '"' + out + '"';
}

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

ApiClient::ApiClient(QUrl baseUrl, SecureStore *store, QObject *parent)
    : QObject(parent), baseUrl_(std::move(baseUrl)), baseText_(baseUrl_.toString()), store_(store),
      network_(new QNetworkAccessManager(this)) {
  // Credentials never follow a redirect to another site.
  network_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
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
  HttpHeaders headers{{"Accept", "application/json"}, {"Content-Type", "application/json"}, {kPlatformHeader, kPlatform}};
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
  co_return co_await sendJson("GET", url, std::nullopt);
}

QCoro::Task<JsonObject> ApiClient::post(QString path, QJsonObject body) {
  co_return co_await sendJson("POST", urlFor(path), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QCoro::Task<JsonObject> ApiClient::put(QString path, QJsonObject body) {
  co_return co_await sendJson("PUT", urlFor(path), QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QCoro::Task<JsonObject> ApiClient::del(QString path) { co_return co_await sendJson("DELETE", urlFor(path), std::nullopt); }

QCoro::Task<JsonObject> ApiClient::sendJson(QByteArray verb, QUrl url, std::optional<QByteArray> body) {
  QNetworkRequest request(url);
  applyHeaders(request, jsonHeaders());
  ReplyPtr reply(body ? network_->sendCustomRequest(request, verb, *body) : network_->sendCustomRequest(request, verb));
  co_await reply.get();
  throwIfNoAnswer(reply.get());
  JsonObject map = readBody(reply->readAll(), reply->rawHeader("Content-Type"));
  co_return checkApiAnswer(statusOf(reply.get()), std::move(map));
}

QCoro::Task<JsonObject> ApiClient::multipartPost(QString path, QList<ApiUpload> uploads, QueryMap fields,
                                                  ProgressCallback onProgress) {
  // A fixed-length random boundary: the body's size does not depend on the draw.
  QByteArray boundary = "vemtor-";
  for (int i = 0; i < 2; ++i)
    boundary += QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
  QByteArray body;
  for (const auto &[key, value] : fields) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=" + quoteParameter(key) + "\r\n";
    body += "content-type: text/plain; charset=utf-8\r\n\r\n";
    body += value.toUtf8() + "\r\n";
  }
  for (const ApiUpload &upload : uploads) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=" + quoteParameter(upload.name) +
            "; filename=" + quoteParameter(upload.filename) + "\r\n";
    body += "content-type: application/octet-stream\r\n\r\n";
    body += upload.bytes + "\r\n";
  }
  body += "--" + boundary + "--\r\n";

  QNetworkRequest request(urlFor(path));
  HttpHeaders headers{{"Accept", "application/json"}, {kPlatformHeader, kPlatform}};
  if (token_) headers.append({"Authorization", "Bearer " + token_->toUtf8()});
  applyHeaders(request, headers);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));
  request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());

  auto *device = new ProgressUploadDevice(std::move(body), uploadChunkSize_, onProgress);
  device->open(QIODevice::ReadOnly);
  if (onProgress) onProgress(0.0);
  ReplyPtr reply(network_->post(request, device));
  device->setParent(reply.get());
  co_await reply.get();
  throwIfNoAnswer(reply.get());
  if (onProgress) onProgress(1.0);
  const QByteArray answer = reply->readAll();
  co_return checkApiAnswer(statusOf(reply.get()), answer.isEmpty() ? JsonObject() : parseJsonObject(answer));
}

QCoro::Task<QByteArray> ApiClient::getBytes(QString pathOrUrl) { co_return co_await download(pathOrUrl, true); }

QCoro::Task<QByteArray> ApiClient::getPublicBytes(QString pathOrUrl) { co_return co_await download(pathOrUrl, false); }

QCoro::Task<QByteArray> ApiClient::download(QString pathOrUrl, bool withHeaders) {
  QNetworkRequest request(resolveUri(pathOrUrl));
  if (withHeaders) applyHeaders(request, mediaHeaders());
  ReplyPtr reply(network_->get(request));
  co_await reply.get();
  throwIfNoAnswer(reply.get());
  const int status = statusOf(reply.get());
  if (status < 200 || status > 299) throw ApiException(QStringLiteral("Unable to download this file."));
  co_return reply->readAll();
}

QUrl ApiClient::resolveUri(const QString &text) const {
  if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) return QUrl(text);
  if (text.startsWith(QLatin1String("/api/")) && baseUrl_.path().endsWith(QLatin1String("/api"))) {
    QUrl url;
    url.setScheme(baseUrl_.scheme());
    url.setHost(baseUrl_.host());
    url.setPort(baseUrl_.port());
    url.setPath(text);
    return url;
  }
  return QUrl(baseText_ + text);
}

QCoro::Task<> ApiClient::loadToken() {
  token_ = co_await store_->read(kTokenKey);
}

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
  if (token_) co_await store_->write(kAdminTokenKey, *token_);
  co_await saveToken(userToken);
}

QCoro::Task<bool> ApiClient::endImpersonation() {
  const std::optional<QString> adminToken = co_await store_->read(kAdminTokenKey);
  if (!adminToken || adminToken->isEmpty()) co_return false;
  co_await store_->remove(kAdminTokenKey);
  co_await saveToken(*adminToken);
  co_return true;
}
