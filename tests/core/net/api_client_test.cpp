// test-label: rest
// The REST client against the stand-in back end on loopback.
#include "core/net/api_client.h"
#include "backend/standin_server.h"
#include "core/net/multipart_body.h"
#include "core/net/start_pacer.h"
#include "core/records/record_readers.h"
#include "platform/memory_secure_store.h"
#include "support/test_support.h"

#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>
#include <numeric>
#include <vector>

using namespace std::chrono_literals;

namespace {

QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> members) { return QJsonObject(members); }

}  // namespace

// Each test sets routes on a real HTTP server, calls the client and then checks either the
// returned value or the requests that the server logged. The data tables hold the cases in which
// status, body and content type together decide the outcome.
class ApiClientTest : public QObject {
  Q_OBJECT

  std::unique_ptr<StandinServer> server;
  std::unique_ptr<MemorySecureStore> store;
  std::unique_ptr<ApiClient> api;

 private Q_SLOTS:
  // Qt Test calls this before every test function and every data row, so each row starts with an
  // empty request log, no routes and no saved token.
  void init() {
    server = std::make_unique<StandinServer>();
    QVERIFY(server->start());
    store = std::make_unique<MemorySecureStore>();
    api = std::make_unique<ApiClient>(QUrl(server->apiBaseUrl()), store.get());
  }

  void sendsSharedHeadersAndTokenBuiltAtSendTime() {
    server->route("GET", "/api/ping", StandinResponse::json(obj({{"ok", true}})));
    // The first request goes out before a token exists and the second after one was saved, both by
    // the same client. Headers fixed when the client was made would fail one of the two checks.
    awaitTask(api->get("/ping"));
    awaitTask(api->saveToken("t-1"));
    awaitTask(api->get("/ping", QueryMap{{"q", "a b+c&d"}, {"page", "2"}}));
    const auto log = server->requestsTo("GET", "/api/ping");
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].header("accept"), QByteArray("application/json"));
    QCOMPARE(log[0].header("content-type"), QByteArray("application/json"));
    QCOMPARE(log[0].header("x-vemtor-platform"), QByteArray("macos"));
    QVERIFY(!log[0].headers.contains("authorization"));
    QCOMPARE(log[1].header("authorization"), QByteArray("Bearer t-1"));
    // The value contains a space, a plus and an ampersand. Unescaped, the ampersand would start a
    // new parameter and the plus could be read as a space.
    QCOMPARE(log[1].query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("a b+c&d"));
    QCOMPARE(log[1].query.queryItemValue("page"), QStringLiteral("2"));
  }

  // A burst of requests asked in one turn of the event loop (a receipt for each of a hundred
  // chats) starts only a few in that turn, the first asked first; the others start in the next
  // turns, and every one is answered.
  void aBurstStartsAFewRequestsPerTurn() {
    server->route("GET", "/api/ping", StandinResponse::json(obj({{"ok", true}})));
    constexpr int kBurst = 30;
    std::vector<QCoro::Task<JsonObject>> burst;
    // A QCoro task starts running when it is created, not when it is awaited, so all 30 requests
    // have been asked for when this loop ends.
    for (int i = 0; i < kBurst; ++i) burst.push_back(api->get("/ping", QueryMap{{"n", QString::number(i)}}));
    // Qt makes each reply a child of its access manager. No event loop has run since the loop
    // above, so the children found here are just the requests started in this turn, in the order
    // they were created.
    const QList<QNetworkReply *> started = api->network()->findChildren<QNetworkReply *>();
    QCOMPARE(started.size(), StartPacer::kStartsPerTurn);
    for (int i = 0; i < started.size(); ++i)
      QCOMPARE(QUrlQuery(started[i]->url()).queryItemValue("n"), QString::number(i));
    for (auto &request : burst) awaitTask(std::move(request));
    QList<int> received;
    for (const StandinRequest &request : server->requestsTo("GET", "/api/ping"))
      received.append(request.query.queryItemValue("n").toInt());
    // The requests may travel over several connections, so their order of arrival is not fixed.
    // Sorting leaves only the question whether each one arrived.
    std::sort(received.begin(), received.end());
    QList<int> all(kBurst);
    // Fills the list with 0 to 29. Equality then rules out both a lost request and one sent twice.
    std::iota(all.begin(), all.end(), 0);
    QCOMPARE(received, all);
  }

  void postAndPutSendJsonBodies() {
    server->route("POST", "/api/loads", StandinResponse::json(obj({{"data", obj({{"id", 7}})}}), 201));
    server->route("PUT", "/api/loads/7", StandinResponse::json(obj({})));
    // A 204 answer has no body, and del() must accept that without trying to read JSON from it.
    server->route("DELETE", "/api/loads/7", StandinResponse::empty(204));
    const JsonObject created = awaitTask(api->post("/loads", obj({{"weight", 45.5}})));
    QCOMPARE(created.value(QStringLiteral("data")).toMap().value(QStringLiteral("id")).toInteger(), 7);
    awaitTask(api->put("/loads/7", obj({{"notes", "fragile"}})));
    awaitTask(api->del("/loads/7"));
    QCOMPARE(server->requestsTo("POST", "/api/loads").first().json().value("weight").toDouble(), 45.5);
    QCOMPARE(server->requestsTo("PUT", "/api/loads/7").first().json().value("notes").toString(),
             QStringLiteral("fragile"));
    QVERIFY(server->requestsTo("DELETE", "/api/loads/7").first().body.isEmpty());
  }

  // The outcome column names the way a call must end: "ok" for a returned map, "api:" with the
  // message for a refused request, and "json" for a body that is not a JSON object.
  void answerHandling_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("outcome");  // "ok", "api:<message>", "json"
    QTest::newRow("204 empty") << 204 << QByteArray() << QByteArray() << "ok";
    QTest::newRow("200 object") << 200 << QByteArray(R"({"a":1})") << QByteArray("application/json") << "ok";
    // This row and the 300 row below mark the upper edge of success: 299 still returns a map,
    // while 300 with the same body is an error.
    QTest::newRow("299 succeeds") << 299 << QByteArray("{}") << QByteArray("application/json") << "ok";
    QTest::newRow("404 empty") << 404 << QByteArray() << QByteArray() << "api:Request failed";
    QTest::newRow("300 fails") << 300 << QByteArray("{}") << QByteArray("application/json") << "api:Request failed";
    QTest::newRow("422 message") << 422 << QByteArray(R"({"message":"The phone is taken."})")
                                 << QByteArray("application/json") << "api:The phone is taken.";
    // A null message counts as no message, so the general text is used.
    QTest::newRow("500 null message") << 500 << QByteArray(R"({"message":null})") << QByteArray("application/json")
                                      << "api:Request failed";
    // The status is a failure, but the expected outcome is a format error: a body that cannot be
    // read takes precedence over the status.
    QTest::newRow("502 html") << 502 << QByteArray("<html><body>Bad gateway</body></html>") << QByteArray("text/html")
                              << "json";
    QTest::newRow("200 html") << 200 << QByteArray("<html></html>") << QByteArray("text/html") << "json";
    // The body is valid JSON, yet the client promises an object, so an array is reported as a
    // format error.
    QTest::newRow("200 array") << 200 << QByteArray("[1,2]") << QByteArray("application/json") << "json";
    // A long answer (a list of pasted logs) is read on a worker thread, to the same outcomes.
    const QByteArray log(300 * 1024, 'x');
    QTest::newRow("long 200 object") << 200 << QByteArray("{\"a\":1,\"log\":\"" + log + "\"}")
                                     << QByteArray("application/json") << "ok";
    QTest::newRow("long 422 message") << 422
                                      << QByteArray("{\"message\":\"The log is too long.\",\"log\":\"" + log + "\"}")
                                      << QByteArray("application/json") << "api:The log is too long.";
    QTest::newRow("long 200 html") << 200 << QByteArray("<html>" + log + "</html>") << QByteArray("text/html")
                                   << "json";
    // The body ends inside the string, with no closing quote or brace, so the parser on the worker
    // thread must fail and its error must reach the caller.
    QTest::newRow("long 200 cut off") << 200 << QByteArray("{\"log\":\"" + log) << QByteArray("application/json")
                                      << "json";
  }
  void answerHandling() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, outcome);
    server->route("GET", "/api/x", StandinResponse::raw(status, body, contentType));
    try {
      const JsonObject result = awaitTask(api->get("/x"));
      // Each way of ending compares its own label with the expected one, so a row that ends in the
      // wrong branch fails there. For example, the row "404 empty" throws with "Request failed"
      // and gives "api:Request failed".
      QCOMPARE(QStringLiteral("ok"), outcome);
      // An empty body stands for an empty map. It is not a format error, although empty text is
      // not valid JSON.
      if (body.isEmpty()) QVERIFY(result.isEmpty());
    } catch (const ApiException &e) {
      QCOMPARE(QStringLiteral("api:") + e.message(), outcome);
      if (body.isEmpty()) QVERIFY(e.data().isEmpty());
    } catch (const JsonFormatException &e) {
      QCOMPARE(QStringLiteral("json"), outcome);
      QVERIFY(!e.message().isEmpty());
    }
  }

  // The parsed-document answer takes the same path: same outcomes, same values, and a failure
  // still carries the body's map.
  void documentAnswerHandling_data() { answerHandling_data(); }
  // Uses the table of answerHandling() and differs in what it compares: whole values here, against
  // the body parsed directly by parseJsonObject().
  void documentAnswerHandling() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, outcome);
    server->route("GET", "/api/x", StandinResponse::raw(status, body, contentType));
    try {
      const JsonDocument result = awaitTask(api->getDocument("/x"));
      QCOMPARE(QStringLiteral("ok"), outcome);
      QCOMPARE(result.toObject(), body.isEmpty() ? JsonObject() : parseJsonObject(body));
      // The route answers every request alike, so asking again with get() allows a direct
      // comparison of the two forms.
      QCOMPARE(result.toObject(), awaitTask(api->get("/x")));
    } catch (const ApiException &e) {
      QCOMPARE(QStringLiteral("api:") + e.message(), outcome);
      // The 422 rows, for example, must still have their message in data(), and the long one its
      // log as well.
      QCOMPARE(e.data(), body.isEmpty() ? JsonObject() : parseJsonObject(body));
    } catch (const JsonFormatException &e) {
      QCOMPARE(QStringLiteral("json"), outcome);
      QVERIFY(!e.message().isEmpty());
    }
  }

  void documentReadsRecordsLikeTheMap_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    // The page mixes number forms: weight is a decimal in one record and text in the other, and %1
    // is filled in by each row. The last entry is a plain string and not a record.
    const QString page = QStringLiteral(
        R"({"data":[{"id":7,"weight":45.0,"rate":900,"origin_city":"Zürich","company":{"id":3,"company_name":"T"}},)"
        R"({"id":8,"weight":"12.5","rate":%1,"urgent":true},"junk"]})");
    QTest::newRow("utf-8") << page.arg(1.5).toUtf8() << QByteArray("application/json");
    // In Latin-1 the letter ü is one byte, which is not valid UTF-8 here, so the document must be
    // decoded by the declared charset before it is parsed.
    QTest::newRow("latin-1 declared") << page.arg(1.5).toLatin1() << QByteArray("application/json; charset=ISO-8859-1");
    // A number the parser keeps only as text: the document holds the map form instead.
    QTest::newRow("beyond 64 bits") << page.arg(QStringLiteral("18446744073709551616")).toUtf8()
                                    << QByteArray("application/json");
  }
  void documentReadsRecordsLikeTheMap() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    server->route("GET", "/api/loads", StandinResponse::raw(200, body, contentType));
    const JsonDocument document = awaitTask(api->getDocument("/loads"));
    const JsonObject map = awaitTask(api->get("/loads"));
    // The lenient reader skips entries that are not objects, which is why three entries give two
    // records.
    const QList<FreightLoad> fromDocument = json_read::Reader(document).lenientList<FreightLoad>(
        QLatin1StringView("data"), &json_read::readRecord<FreightLoad>);
    QCOMPARE(fromDocument.size(), 2);
    QCOMPARE(fromDocument[0].originCity, QStringLiteral("Zürich"));
    const JsonArray items = map.value(QStringLiteral("data")).toArray();
    // The indexes of both lists match only because the skipped string is the last entry. A bad
    // entry placed earlier would shift them.
    for (qsizetype i = 0; i < fromDocument.size(); ++i)
      QVERIFY(fromDocument[i] == FreightLoad::fromJson(items[i].toMap()));
  }

  void errorKeepsEveryMemberOfTheBody() {
    server->route("POST", "/api/auth/otp/request",
                  StandinResponse::json(
                      obj({{"message", "Too many requests."}, {"retry_after", 42}, {"attempts_left", 0}}), 429));
    try {
      awaitTask(api->post("/auth/otp/request"));
      QFAIL("expected ApiException");
    } catch (const ApiException &e) {
      QCOMPARE(e.message(), QStringLiteral("Too many requests."));
      // The three members include the message itself: data() holds the whole body, not just the
      // extra fields.
      QCOMPARE(e.data().size(), 3);
      QCOMPARE(e.data().value(QStringLiteral("retry_after")).toInteger(), 42);
      // Zero must remain an integer that is present, so that a caller can tell "none left" from
      // "not stated".
      QVERIFY(e.data().value(QStringLiteral("attempts_left")).isInteger());
    }
  }

  void decodesByDeclaredCharset_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("expected");
    // The ü shows which charset was used: it is two bytes in UTF-8 (C3 BC) and one in Latin-1
    // (FC), so decoding with the wrong one changes the text.
    const QString name = QStringLiteral("Zürich");
    QTest::newRow("json without charset is UTF-8") << name.toUtf8() << QByteArray("application/json") << name;
    QTest::newRow("latin-1 declared") << name.toLatin1() << QByteArray("application/json; charset=ISO-8859-1") << name;
    QTest::newRow("text without charset is Latin-1") << name.toLatin1() << QByteArray("text/plain") << name;
    // An unknown charset falls back to Latin-1 even for JSON. The UTF-8 default applies only when
    // no charset is named.
    QTest::newRow("unknown charset is Latin-1")
        << name.toLatin1() << QByteArray("application/json; charset=x-nope") << name;
  }
  void decodesByDeclaredCharset() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, expected);
    // The name's bytes are inserted as they are, so the body is in the charset of the row and not
    // in that of this source.
    server->route("GET", "/api/city",
                  StandinResponse::raw(200, QByteArray(R"({"name":")") + body + "\"}", contentType));
    QCOMPARE(awaitTask(api->get("/city")).value(QStringLiteral("name")).toString(), expected);
  }

  void keepsIntegersApartFromDecimals() {
    // All three values equal 45. A decimal point or an exponent makes the number a double, and
    // only the plain digits stay an integer.
    server->route("GET", "/api/n", StandinResponse::raw(200, R"({"a":45,"b":45.0,"c":4.5e1})", "application/json"));
    const JsonObject n = awaitTask(api->get("/n"));
    QVERIFY(n.value(QStringLiteral("a")).isInteger());
    QVERIFY(n.value(QStringLiteral("b")).isDouble());
    QVERIFY(n.value(QStringLiteral("c")).isDouble());
  }

  void networkFailureIsItsOwnError() {
    // The port must be read before the server is destroyed. The connection to it is then refused,
    // which gives an error without any HTTP status.
    const quint16 port = server->port();
    server.reset();  // nothing listens there any more
    ApiClient offline(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port)), store.get());
    QVERIFY_THROWS_EXCEPTION(NetworkException, awaitTask(offline.get("/me")));
  }

  void resolveUri_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute https") << "https://api.vemtor.app/api"
                                    << "https://cdn.example.org/a.png?x=1"
                                    << "https://cdn.example.org/a.png?x=1";
    QTest::newRow("absolute http") << "https://api.vemtor.app/api"
                                   << "http://maps.example.org/t.png"
                                   << "http://maps.example.org/t.png";
    // Both the base and the text contain /api. The text replaces the base's path here, because
    // joining them would give /api/api/files/7.
    QTest::newRow("/api path not doubled") << "https://api.vemtor.app/api"
                                           << "/api/files/7"
                                           << "https://api.vemtor.app/api/files/7";
    // The escape %20 must pass through unchanged. Encoding it a second time would give %2520 and
    // ask for another file.
    QTest::newRow("/api path keeps its escapes") << "https://api.vemtor.app/api"
                                                 << "/api/files/a%20b.pdf"
                                                 << "https://api.vemtor.app/api/files/a%20b.pdf";
    QTest::newRow("/api path keeps port") << "http://127.0.0.1:8080/api"
                                          << "/api/files/7"
                                          << "http://127.0.0.1:8080/api/files/7";
    // The text is joined to the base exactly as it stands, so "files/7" becomes /apifiles/7. A
    // path needs its own leading slash to stay below /api.
    QTest::newRow("relative appended without slash") << "https://api.vemtor.app/api"
                                                     << "files/7"
                                                     << "https://api.vemtor.app/apifiles/7";
    QTest::newRow("slash path appended") << "https://api.vemtor.app/api"
                                         << "/files/7"
                                         << "https://api.vemtor.app/api/files/7";
    // The rule against doubling depends on the base and not on the text alone: below /v2 the /api
    // part is kept.
    QTest::newRow("/api/ text on a base without /api") << "https://api.vemtor.app/v2"
                                                       << "/api/files/7"
                                                       << "https://api.vemtor.app/v2/api/files/7";
  }
  void resolveUri() {
    QFETCH(QString, base);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ApiClient client{QUrl(base), store.get()};
    // toEncoded() keeps the escapes visible. QUrl::toString() would show %20 as a space by default
    // and hide a change.
    QCOMPARE(QString::fromUtf8(client.resolveUri(text).toEncoded()), expected);
  }

  void multipartReportsProgressPerChunk() {
    // The route is a function, so its answer can depend on the request: it reports how many parts
    // arrived, and the last check reads that number back.
    server->route("POST", "/api/chats/3/messages", [](const StandinRequest &r) {
      StandinResponse response = StandinResponse::json(obj({{"data", obj({{"id", 9}})}}), 201);
      response.body = QJsonDocument(obj({{"parts", int(r.parts.size())}})).toJson();
      return response;
    });
    // Size the file so that the whole request body is exactly 1,000 bytes.
    QList<double> probe;
    // A chunk of 1,048,576 bytes holds the whole trial body. The trial only serves to measure the
    // size around the file.
    api->setUploadChunkSize(1 << 20);
    awaitTask(api->multipartPost("/chats/3/messages", {ApiUpload{"attachment", "a.bin", QByteArray(100, 'x')}}, {},
                                 [&](double f) { probe.append(f); }));
    // What remains after taking off the 100 file bytes is the boundary lines and part headers. The
    // second upload uses the same field and file name, so it has the same overhead and totals
    // overhead + (1000 - overhead) = 1000 bytes.
    const qsizetype overhead = server->requests().last().body.size() - 100;
    const QByteArray bytes(1000 - overhead, 'y');

    QList<double> progress;
    api->setUploadChunkSize(400);
    const JsonObject answer = awaitTask(api->multipartPost(
        "/chats/3/messages", {ApiUpload{"attachment", "a.bin", bytes}}, {}, [&](double f) { progress.append(f); }));
    QCOMPARE(server->requests().last().body.size(), 1000);
    // With 1,000 bytes in chunks of 400, the sums are 400, 800 and 1,000, giving 0.4, 0.8 and 1.0.
    // The list also has a 0.0 at the start and a second 1.0 at the end.
    QCOMPARE(progress, (QList<double>{0.0, 0.4, 0.8, 1.0, 1.0}));
    QCOMPARE(answer.value(QStringLiteral("parts")).toInteger(), 1);
  }

  void progressStartsAgainWhenTheBodyIsSentAgain() {
    QList<double> progress;
    // The body is used directly as a device, without a network, so that the test itself decides
    // when it is read and rewound.
    MultipartBody body("b", {}, {{"attachment", "a.bin", QByteArray(1000, 'z')}}, 600,
                       [&](double f) { progress.append(f); });
    body.open(QIODevice::ReadOnly);
    // Reads until a read returns nothing. The reads have the chunk size given to the body, so both
    // passes go through it in the same steps.
    const auto readOut = [&] {
      QByteArray all;
      for (QByteArray chunk; !(chunk = body.read(600)).isEmpty();) all += chunk;
      return all;
    };
    const QByteArray first = readOut();
    // The announced size must equal the bytes actually delivered, or the request would carry a
    // wrong content length.
    QCOMPARE(first.size(), body.size());
    const QList<double> once = progress;
    progress.clear();
    QVERIFY(body.reset());  // the connection was lost and the request is sent once more
    // The second pass must deliver identical bytes, and progress must repeat from its beginning
    // and not stay at the end.
    QCOMPARE(readOut(), first);
    QCOMPARE(progress, once);
    // The file alone has 1,000 bytes, so the first chunk of 600 cannot complete the body.
    QVERIFY(progress.first() < 1.0);
    QCOMPARE(progress.last(), 1.0);
  }

  void multipartSendsFieldsAndPartsInOrder() {
    server->route("POST", "/api/company/documents", StandinResponse::json(obj({})));
    awaitTask(api->saveToken("t-2"));
    // The second file name contains a quote and a line break, which would end the header early if
    // they were written as they are.
    awaitTask(api->multipartPost(
        "/company/documents",
        {ApiUpload{"document", "licence.pdf", "%PDF-1"}, ApiUpload{"creative", "b\"ad\r\nname.png", "PNG"}},
        QueryMap{{"type", "transport_licence"}}));
    const StandinRequest r = server->requests().last();
    QVERIFY(r.header("content-type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(r.header("accept"), QByteArray("application/json"));
    QCOMPARE(r.header("authorization"), QByteArray("Bearer t-2"));
    QCOMPARE(r.header("x-vemtor-platform"), QByteArray("macos"));
    // One field and two files make three parts. The field comes first, although it is the later
    // argument, and the files follow in the order of the list.
    QCOMPARE(r.parts.size(), 3);
    QCOMPARE(r.parts[0].name, QStringLiteral("type"));
    QCOMPARE(r.parts[0].bytes, QByteArray("transport_licence"));
    QCOMPARE(r.parts[1].name, QStringLiteral("document"));
    QCOMPARE(r.parts[1].filename, QStringLiteral("licence.pdf"));
    // The type is the general one although the name ends in .pdf: it is not derived from the
    // extension.
    QCOMPARE(r.parts[1].contentType, QByteArray("application/octet-stream"));
    QCOMPARE(r.parts[1].bytes, QByteArray("%PDF-1"));
    // A hostile file name cannot break out of its part.
    QCOMPARE(r.parts[2].name, QStringLiteral("creative"));
    QCOMPARE(r.parts[2].bytes, QByteArray("PNG"));
  }

  void downloads() {
    server->route("GET", "/api/files/1", StandinResponse::raw(200, "BYTES", "application/octet-stream"));
    server->route("GET", "/api/files/2", StandinResponse::raw(403, R"({"message":"no"})", "application/json"));
    server->route("GET", "/storage/p.png", StandinResponse::raw(200, "PNG", "image/png"));
    awaitTask(api->saveToken("t-3"));
    // This path includes /api and the failing one below does not. Both forms reach routes below
    // /api.
    QCOMPARE(awaitTask(api->getBytes("/api/files/1")), QByteArray("BYTES"));
    const StandinRequest credentialed = server->requests().last();
    QCOMPARE(credentialed.header("accept"), QByteArray("*/*"));
    QCOMPARE(credentialed.header("authorization"), QByteArray("Bearer t-3"));
    QCOMPARE(credentialed.header("x-vemtor-platform"), QByteArray("macos"));
    try {
      awaitTask(api->getBytes("/files/2"));
      QFAIL("expected ApiException");
    } catch (const ApiException &e) {
      // Downloads use a fixed message and empty data, even though the server's answer had a
      // message of its own. JSON requests, in contrast, pass that message on.
      QCOMPARE(e.message(), QStringLiteral("Unable to download this file."));
      QVERIFY(e.data().isEmpty());
    }
    QCOMPARE(awaitTask(api->getPublicBytes(server->origin() + "/storage/p.png")), QByteArray("PNG"));
    const StandinRequest pub = server->requests().last();
    // The token is still saved at this point, so its absence comes from getPublicBytes() and not
    // from being signed out.
    QVERIFY(!pub.headers.contains("authorization"));
    QVERIFY(!pub.headers.contains("x-vemtor-platform"));
  }

  void noCredentialsToAnotherOrigin() {
    // Both servers run on loopback, so it is the port that sets their origins apart. A check of
    // the host name alone would send the token to the wrong one.
    StandinServer other;
    QVERIFY(other.start());
    other.route("GET", "/preview.png", StandinResponse::raw(200, "IMG", "image/png"));
    awaitTask(api->saveToken("secret-token"));
    QCOMPARE(awaitTask(api->getBytes(other.origin() + "/preview.png")), QByteArray("IMG"));
    QVERIFY(!other.requests().last().headers.contains("authorization"));
    // mediaHeadersFor() only returns headers and sends nothing, so the rule must hold here as well
    // as in getBytes().
    const HttpHeaders foreign = api->mediaHeadersFor(QUrl(other.origin() + "/video.mp4"));
    for (const auto &h : foreign) QVERIFY(h.first != "Authorization");
    const HttpHeaders own = api->mediaHeadersFor(QUrl(server->apiBaseUrl() + "/files/1"));
    // The counterpart to the loop above: returning no headers at all would satisfy that loop, but
    // not this check.
    QVERIFY(std::any_of(own.begin(), own.end(), [](const auto &h) { return h.first == "Authorization"; }));
  }

  void downloadsFollowRedirectsWithCredentialsOnlyOnTheApiOrigin() {
    StandinServer storage;
    QVERIFY(storage.start());
    // The route has a space where the Location header has %20. The request arrives only if the
    // redirect keeps the escape and does not encode it again.
    storage.route("GET", "/bucket/a b.pdf", StandinResponse::raw(200, "PDF", "application/pdf"));
    // Each redirect also tries to set a cookie, so the checks below cover cookies as well as the
    // token.
    auto redirect = [](QByteArray location) {
      StandinResponse r = StandinResponse::empty(302);
      r.headers.append({"Location", location});
      r.headers.append({QByteArray("Set-Cookie"), QByteArray("api_session=s3cret; Path=/")});
      return r;
    };
    // A hop inside the API keeps the token; the hop to the storage host gets neither the
    // token nor the API's cookie.
    server->route("GET", "/api/files/5", redirect("/api/files/5/signed"));
    // The chain for file 5 has three requests: the address itself, its signed address on the same
    // server, and then the storage server.
    server->route("GET", "/api/files/5/signed", redirect((storage.origin() + "/bucket/a%20b.pdf").toUtf8()));
    server->route("GET", "/api/files/6", redirect("ftp://127.0.0.1/a.pdf"));
    awaitTask(api->saveToken("t-9"));
    QCOMPARE(awaitTask(api->getBytes("/api/files/5")), QByteArray("PDF"));
    QCOMPARE(server->requestsTo("GET", "/api/files/5/signed").value(0).header("authorization"),
             QByteArray("Bearer t-9"));
    // This count is taken before the public download below, which follows the same chain and
    // reaches the storage server once more.
    QCOMPARE(storage.requests().size(), 1);
    QVERIFY(!storage.requests().first().headers.contains("authorization"));
    QVERIFY(!storage.requests().first().headers.contains("cookie"));
    QCOMPARE(awaitTask(api->getPublicBytes(server->origin() + "/api/files/5")), QByteArray("PDF"));
    // Another scheme is not followed.
    try {
      awaitTask(api->getBytes("/api/files/6"));
      QFAIL("expected ApiException");
    } catch (const ApiException &e) {
      QCOMPARE(e.message(), QStringLiteral("Unable to download this file."));
    }
  }

  void cookiesAreNeverSentBack() {
    StandinResponse login = StandinResponse::json(obj({{"token", "t"}}));
    // The cookie is valid for every path of this server, so a client that kept cookies would
    // return it with each later request.
    login.headers.append({QByteArray("Set-Cookie"), QByteArray("laravel_session=abc123; Path=/; HttpOnly")});
    server->route("POST", "/api/auth/login", login);
    server->route("GET", "/api/me", StandinResponse::json(obj({})));
    server->route("GET", "/storage/p.png", StandinResponse::raw(200, "PNG", "image/png"));
    awaitTask(api->post("/auth/login"));
    awaitTask(api->get("/me"));
    awaitTask(api->getPublicBytes(server->origin() + "/storage/p.png"));
    awaitTask(api->getBytes(server->origin() + "/storage/p.png"));
    awaitTask(api->clearToken());
    awaitTask(api->get("/me"));
    const auto log = server->requests();
    // The five requests are the login, the two calls to /me and the two downloads. clearToken()
    // sends nothing. The count makes sure that the loop below really checks them all.
    QCOMPARE(log.size(), 5);
    for (const StandinRequest &r : log) QVERIFY2(!r.headers.contains("cookie"), qPrintable(r.path));
  }

  // An answer cut short or stalled fails with the network's error, never as a short success.
  void brokenAnswersFail_data() {
    // The two flags give four combinations: what is asked for, and whether the answer ends early
    // or just stops arriving.
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("stall");
    QTest::newRow("JSON answer cut short") << false << false;
    QTest::newRow("download cut short") << true << false;
    QTest::newRow("JSON answer stalls") << false << true;
    QTest::newRow("download stalls") << true << true;
  }
  void brokenAnswersFail() {
    QFETCH(bool, download);
    QFETCH(bool, stall);
    // A short idle limit makes the stalled rows fail quickly. It must be set before the request is
    // sent.
    api->setIdleTimeout(300ms);
    // Both bodies are longer than 100 bytes and break off at byte 10, after the status 200 has
    // been sent. Success can therefore not be judged by the status alone.
    StandinResponse answer =
        download
            ? StandinResponse::raw(200, QByteArray(100, 'x'), "application/octet-stream")
            : StandinResponse::raw(200, "{\"data\":{\"notes\":\"" + QByteArray(100, 'x') + "\"}}", "application/json");
    (stall ? answer.stallAt : answer.truncateAt) = 10;
    server->route("GET", "/api/files/broken", answer);
    try {
      if (download)
        awaitTask(api->getBytes("/api/files/broken"));
      else
        awaitTask(api->get("/files/broken"));
      QFAIL("expected NetworkException");
    } catch (const NetworkException &e) {
      // The client words the message for a stall itself, so the text can be checked. For an answer
      // cut short, only the type of the exception is.
      if (stall) QCOMPARE(e.message(), QStringLiteral("The server stopped answering. Please try again."));
    }
  }

  void tokenOperations() {
    awaitTask(api->saveToken("user-1"));
    QCOMPARE(store->values.value("jwt"), QStringLiteral("user-1"));
    // A second client over the same store plays the part of the next start. It has no token until
    // loadToken() has read the store, so that call must come before any signed-in request.
    ApiClient fresh(QUrl(server->apiBaseUrl()), store.get());
    QVERIFY(!fresh.token());
    awaitTask(fresh.loadToken());
    QCOMPARE(fresh.token().value_or(QString()), QStringLiteral("user-1"));

    server->route("GET", "/api/me", StandinResponse::json(obj({})));
    awaitTask(api->clearToken());
    QVERIFY(!api->token());
    // Signing out must clear both copies. If the stored one stayed, the next loadToken() would
    // bring the session back.
    QVERIFY(!store->values.contains("jwt"));
    awaitTask(api->get("/me"));
    QVERIFY(!server->requests().last().headers.contains("authorization"));
  }

  void impersonation() {
    awaitTask(api->saveToken("admin-token"));
    awaitTask(api->beginImpersonation("user-token"));
    QCOMPARE(api->token().value_or(QString()), QStringLiteral("user-token"));
    QCOMPARE(store->values.value("jwt"), QStringLiteral("user-token"));
    // The admin's token is set aside under its own key while the user's takes over the usual one,
    // so it is still in the store when impersonation ends.
    QCOMPARE(store->values.value("admin_jwt"), QStringLiteral("admin-token"));
    QVERIFY(awaitTask(api->endImpersonation()));
    QCOMPARE(api->token().value_or(QString()), QStringLiteral("admin-token"));
    QCOMPARE(store->values.value("jwt"), QStringLiteral("admin-token"));
    // The spare copy must be gone after the return, since its presence is what lets
    // endImpersonation() succeed.
    QVERIFY(!store->values.contains("admin_jwt"));
  }

  void endImpersonationWithoutAdminTokenChangesNothing_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("absent") << false;
    QTest::newRow("empty") << true;
  }
  void endImpersonationWithoutAdminTokenChangesNothing() {
    QFETCH(bool, stored);
    awaitTask(api->saveToken("current"));
    // The "empty" row stores the key with empty text. That must count as no admin token, or ending
    // would replace a working token with an empty one.
    if (stored) store->values.insert("admin_jwt", QString());
    // The result is false, not an exception, and both the token in memory and the stored one stay
    // as they were.
    QVERIFY(!awaitTask(api->endImpersonation()));
    QCOMPARE(api->token().value_or(QString()), QStringLiteral("current"));
    QCOMPARE(store->values.value("jwt"), QStringLiteral("current"));
  }

  void storeFailureFailsTheTokenOperation() {
    // From here on the store reports this failure, and the client must pass it on to the caller of
    // saveToken() and not swallow it.
    store->failWith = QStringLiteral("The keyring is locked.");
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, awaitTask(api->saveToken("x")));
    // The memory copy changed first, so the session still works for this run.
    QCOMPARE(api->token().value_or(QString()), QStringLiteral("x"));
  }
};

QTEST_MAIN(ApiClientTest)
#include "api_client_test.moc"
