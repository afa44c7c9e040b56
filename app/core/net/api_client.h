// The one client of the Vemtor REST API: JSON requests with the shared headers and the
// session token, multipart uploads with progress, downloads, file-reference resolution and
// the session tokens in the secure store.
#pragma once

#include "core/errors.h"
#include "core/net/json.h"
#include "core/net/json_document.h"
#include "core/net/query_map.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class StartPacer;
class QNetworkReply;
class QNetworkRequest;
class SecureStore;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
using ProgressCallback = std::function<void(double)>;

// One file part of a multipart upload.
struct ApiUpload {
  QString name;      // form field name ("attachment", "document", "profile_picture", ...)
  QString filename;  // file name sent with the part
  QByteArray bytes;  // the content
};

class ApiClient : public QObject {
  Q_OBJECT
 public:
  static inline const QString kTokenKey = QStringLiteral("jwt");
  static inline const QString kAdminTokenKey = QStringLiteral("admin_jwt");
  // A request that moves no byte for this long fails; one that keeps moving is never cut.
  static constexpr std::chrono::milliseconds kIdleTimeout{30000};

  // `baseUrl` ends in "/api"; the store keeps the tokens. Neither is owned.
  ApiClient(QUrl baseUrl, SecureStore *store, QObject *parent = nullptr);

  // A client for one session's requests: this one's connections and pacing, always with `token`
  // whatever this one holds. A switch of session fetches the next session's data with it while
  // this client still serves the screens of the session shown. It reads and writes no saved
  // token, and lives no longer than this client.
  std::unique_ptr<ApiClient> withToken(QString token) const;

  QCoro::Task<JsonObject> get(QString path, std::optional<QueryMap> query = std::nullopt);
  // As get, answering with the parsed document, from which large answers read their records
  // without making the map form.
  QCoro::Task<JsonDocument> getDocument(QString path, std::optional<QueryMap> query = std::nullopt);
  QCoro::Task<JsonObject> post(QString path, QJsonObject body = {});
  QCoro::Task<JsonObject> put(QString path, QJsonObject body = {});
  // As post and put, with the body's members in the order the map holds them, for a body whose
  // reader keeps that order.
  QCoro::Task<JsonObject> putOrdered(QString path, JsonObject body);
  QCoro::Task<JsonObject> postOrdered(QString path, JsonObject body);
  QCoro::Task<JsonObject> del(QString path);
  QCoro::Task<JsonObject> multipartPost(QString path, QList<ApiUpload> uploads, QueryMap fields = {},
                                        ProgressCallback onProgress = {});

  // Downloads with the media headers (credentials only to the API's own origin).
  QCoro::Task<QByteArray> getBytes(QString pathOrUrl);
  // Downloads with no header at all (public files such as profile pictures).
  QCoro::Task<QByteArray> getPublicBytes(QString pathOrUrl);

  QUrl resolveUri(const QString &text) const;
  // "Accept: */*", the platform header and the bearer token when one is held.
  HttpHeaders mediaHeaders() const;
  // The media headers fit for `url`: without the bearer token unless `url` is the API's origin.
  HttpHeaders mediaHeadersFor(const QUrl &url) const;
  // Whether `url` has the API base URL's scheme, host and port, the only place the token goes.
  bool isApiOrigin(const QUrl &url) const;

  const std::optional<QString> &token() const { return token_; }
  QCoro::Task<> loadToken();
  // Lets the key store start the read that loadToken will ask for (at launch, while the window
  // is built).
  void prefetchToken();
  QCoro::Task<> saveToken(QString token);
  QCoro::Task<> clearToken();
  // Acting as another user and back. The saved tokens change first; the token that requests
  // carry changes last, as the call ends, so that the caller switches its session in that step.
  QCoro::Task<> beginImpersonation(QString userToken);
  // False, changing nothing, when no administrator's token is kept.
  QCoro::Task<bool> endImpersonation();
  // The administrator's token kept while acting as another user, or none.
  QCoro::Task<std::optional<QString>> keptAdminToken();

  const QUrl &baseUrl() const { return baseUrl_; }
  QNetworkAccessManager *network() const { return network_; }
  SecureStore *secureStore() const { return store_; }

  // How many bytes of an upload go to the connection at a time (a seam for tests).
  void setUploadChunkSize(int bytes) { uploadChunkSize_ = bytes; }
  // How long a request may move no byte before it fails (a seam for tests).
  void setIdleTimeout(std::chrono::milliseconds timeout);

 private:
  // The bound client of withToken.
  ApiClient(const ApiClient &shared, QString token);
  // `asMap`: the caller reads the answer's map form (a long answer has it made off the event loop).
  QCoro::Task<JsonDocument> sendJson(QByteArray verb, QUrl url, std::optional<QByteArray> body, bool asMap);
  QCoro::Task<JsonObject> sendOrdered(QByteArray verb, QString path, JsonObject body);
  QCoro::Task<QByteArray> download(QString pathOrUrl, bool withHeaders);
  void applyHeaders(QNetworkRequest &request, const HttpHeaders &headers) const;
  HttpHeaders jsonHeaders() const;
  QUrl urlFor(const QString &path) const;

  QUrl baseUrl_;
  QString baseText_;
  SecureStore *store_;
  QNetworkAccessManager *network_;
  // Every request of this client starts through it, a few per turn of the event loop.
  StartPacer *pacer_;
  std::optional<QString> token_;
  int uploadChunkSize_ = 64 * 1024;
};

// The status check shared by every JSON call, after the body was parsed: the object for
// 200–299, else ApiException with the server's "message" (or "Request failed").
JsonObject checkApiAnswer(int status, JsonObject map);
// As above for a parsed document; its map form is made only for a failure's data.
JsonDocument checkApiAnswer(int status, JsonDocument answer);

// A JSON answer's body read by the character set its Content-Type declares: UTF-8 for JSON
// without one, Latin-1 for anything else without one or with one we do not know. An empty
// body reads as an empty object. Throws JsonFormatException.
JsonDocument readJsonAnswer(const QByteArray &bytes, const QByteArray &contentType);
