// test-label: cache
#include "core/media/media_cache_keys.h"
#include "backend/standin_server.h"
#include "core/media/attachment_cache.h"
#include "core/media/chat_media_loader.h"
#include "core/net/api_client.h"
#include "core/records/chat_records.h"
#include "platform/memory_secure_store.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// JSON written with single quotes, which keeps the tables readable.
ChatMessage message(const QString &json) {
  // Every single quote is replaced, including those inside values, so no table text may contain an
  // apostrophe.
  return ChatMessage::fromJson(parseJsonObject(QString(json).replace(u'\'', u'"')));
}

}  // namespace

// The first tests fix the exact text of the cache keys, since a changed key would no longer find
// files that are already stored. The last one runs the loaders against a server and checks that
// they store under those same keys.
class MediaCacheKeysTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void attachmentKeyIgnoresQueryAndFragment_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("key");
    // The key joins room, message id, name, size and address with colons. The query and fragment
    // are emptied but their marks stay, so '/files/a.pdf?v=2#top' and plain '/files/a.pdf' both
    // end in '/files/a.pdf?#' and share one entry.
    QTest::newRow("query and fragment emptied") << "{'id': 7, 'chat_room_id': 3, 'attachment_name': 'a.pdf', "
                                                   "'attachment_size': 2048, 'attachment_url': '/files/a.pdf?v=2#top'}"
                                                << "3:7:a.pdf:2048:/files/a.pdf?#";
    QTest::newRow("same file without them") << "{'id': 7, 'chat_room_id': 3, 'attachment_name': 'a.pdf', "
                                               "'attachment_size': 2048, 'attachment_url': '/files/a.pdf'}"
                                            << "3:7:a.pdf:2048:/files/a.pdf?#";
    QTest::newRow("absolute address")
        << "{'id': 1, 'chat_room_id': 2, 'attachment_url': 'https://cdn.example/x/y.png?sig=abc&exp=1'}"
        << "2:1::0:https://cdn.example/x/y.png?#";
    // Missing fields still keep their place: an empty name, a size of 0 and an empty address give
    // "4:9::0:?#".
    QTest::newRow("no url, name or size") << "{'id': 9, 'chat_room_id': 4}"
                                          << "4:9::0:?#";
    // The bracket opens an IPv6 host that is never closed, so the text does not parse. It is then
    // used as it stands, without the "?#" ending.
    QTest::newRow("not a URI reference: unchanged")
        << "{'id': 1, 'chat_room_id': 1, 'attachment_url': 'http://[broken/file'}"
        << "1:1::0:http://[broken/file";
  }
  void attachmentKeyIgnoresQueryAndFragment() {
    QFETCH(QString, json);
    QFETCH(QString, key);
    QCOMPARE(chatAttachmentCacheKey(message(json)), key);
  }

  void messageKeysInOrder_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("plain text") << "{'id': 5, 'chat_room_id': 1, 'body': 'hi'}" << QStringList();
    // The order is attachment, link image, map. Preview keys carry the message id but not the
    // room, and the link image's address is trimmed before it is used.
    QTest::newRow("attachment, link image and map")
        << "{'id': 5, 'chat_room_id': 1, 'attachment_name': 'p.jpg', 'attachment_url': '/f/p.jpg', 'link_preview': "
           "{'url': 'https://a', 'image_url': ' https://a/i.png '}, 'location': {'latitude': 1, 'longitude': 2, "
           "'map_preview_url': 'https://maps/m.png'}}"
        << QStringList{"1:5:p.jpg:0:/f/p.jpg?#", "chat-preview:link:5:https://a/i.png",
                       "chat-preview:map:5:https://maps/m.png"};
    // An address that is blank or empty gives no key, so the list is empty rather than holding
    // keys that end in nothing.
    QTest::newRow("blank preview addresses") << "{'id': 5, 'chat_room_id': 1, 'link_preview': {'url': 'https://a', "
                                                "'image_url': '  '}, 'location': {'map_preview_url': ''}}"
                                             << QStringList();
    QTest::newRow("deleted for everyone keeps no attachment key")
        << "{'id': 5, 'chat_room_id': 1, 'attachment_url': '/f/p.jpg', 'is_deleted_for_everyone': true}"
        << QStringList();
  }
  void messageKeysInOrder() {
    QFETCH(QString, json);
    QFETCH(QStringList, keys);
    QCOMPARE(chatMessageCacheKeys(message(json)), keys);
  }

  void uploadingMessageHasAnAttachmentKey() {
    ChatMessage pending = message("{'id': -1, 'chat_room_id': 1}");
    // Local bytes alone count as an attachment, though there is no name or address. The plain text
    // message in the table above, which has neither, gets no key.
    pending.localBytes = QByteArray("local");
    QCOMPARE(chatMessageCacheKeys(pending), QStringList{"1:-1::0:?#"});
  }

  void loadersUseLocalBytesTheCacheAndTheMediaHeaders() {
    QTemporaryDir root;
    StandinServer server;
    QVERIFY(server.start());
    MemorySecureStore secrets;
    ApiClient api(QUrl(server.apiBaseUrl()), &secrets);
    awaitTask(api.saveToken("token"));
    AttachmentCache cache(std::make_unique<AttachmentCacheStore>(
        std::make_unique<AttachmentCacheDisk>([&]() -> QString { return root.path(); })));
    server.route("GET", "/api/files/a.pdf", StandinResponse::raw(200, "PDF", "application/pdf"));
    server.route("GET", "/api/maps/m.png", StandinResponse::raw(200, "MAP", "image/png"));

    // An own message still uploading shows its local bytes, even with an address already known.
    ChatMessage uploading = message("{'id': -2, 'chat_room_id': 1, 'attachment_url': '/files/a.pdf'}");
    uploading.localBytes = QByteArray("LOCAL");
    // The route for this address exists and would answer "PDF", so getting "LOCAL" with no request
    // logged shows that local bytes come first.
    QCOMPARE(awaitTask(loadChatAttachmentBytes(api, uploading, &cache)), QByteArray("LOCAL"));
    QCOMPARE(server.requests().size(), 0);

    // The spaces around the address must be trimmed before the request, or it would not reach the
    // route.
    const ChatMessage sent = message("{'id': 8, 'chat_room_id': 1, 'attachment_url': ' /files/a.pdf?v=1 '}");
    QCOMPARE(awaitTask(loadChatAttachmentBytes(api, sent, &cache)), QByteArray("PDF"));
    QCOMPARE(awaitTask(loadChatAttachmentBytes(api, sent, &cache)), QByteArray("PDF"));
    const auto downloads = server.requestsTo("GET", "/api/files/a.pdf");
    // The second load was answered by the cache, so the server saw a single request.
    QCOMPARE(downloads.size(), 1);
    QCOMPARE(downloads[0].header("authorization"), QByteArray("Bearer token"));
    QCOMPARE(cache.peek(chatAttachmentCacheKey(sent)), std::optional<QByteArray>("PDF"));

    // With no attachment, the result is empty bytes and not an exception. A blank preview address
    // below behaves the same way.
    QCOMPARE(awaitTask(loadChatAttachmentBytes(api, message("{'id': 9}"), &cache)), QByteArray());
    QCOMPARE(awaitTask(loadChatPreviewBytes(api, "map", 8, "/maps/m.png", &cache)), QByteArray("MAP"));
    // Kind, message id and address form the key, in the same shape as the preview keys in the
    // table above.
    QVERIFY(cache.peek("chat-preview:map:8:/maps/m.png").has_value());
    QCOMPARE(awaitTask(loadChatPreviewBytes(api, "link", 8, "  ", &cache)), QByteArray());
  }
};

QTEST_MAIN(MediaCacheKeysTest)
#include "media_cache_keys_test.moc"
