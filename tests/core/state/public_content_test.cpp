// test-label: state
#include "core/state/public_content.h"
#include "core/net/json.h"

#include <QTest>

namespace {

// Checks the public texts and download links that the program shows: what they are without server
// data, and how server JSON is laid over those defaults. Inputs go through a small parsing helper
// into a `PublicContent` or `AppDownloadLinks`, and the getters are compared with literals or with
// a default-constructed object. Comparing with the default object keeps most tests valid when a
// default wording changes. The rule throughout is that blank, null or wrongly typed values count
// as not given.
JsonObject json(const char *text) { return parseJsonObject(QString::fromUtf8(text)); }

}  // namespace

class PublicContentTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void defaultsFillEverything() {
    const PublicContent content;
    for (const QString &text :
         {content.productName(),      content.companyName(),         content.websiteUrl(),
          content.appUrl(),           content.supportPhone(),        content.registeredOffice(),
          content.landingEyebrow(),   content.heroTitle(),           content.heroBody(),
          content.primaryCta(),       content.secondaryCta(),        content.freeNoteTitle(),
          content.freeNoteBody(),     content.joiningDetailsTitle(), content.footerTagline(),
          content.footerBottom(),     content.supportTitle(),        content.supportBody(),
          content.documentationUrl(), content.contactButtonLabel(),  content.websiteButtonLabel()})
      QVERIFY(!text.isEmpty());
    QCOMPARE(content.supportEmail(), QString());  // never the text "null"
    QCOMPARE(content.addressLines().size(), 2);
    // The one-line address is derived from the lines, so the two cannot disagree.
    QCOMPARE(content.address(), content.addressLines().join(QStringLiteral(", ")));
    QCOMPARE(content.questions().size(), 6);
    QVERIFY(!content.heroPills().isEmpty());
  }

  void serverTextsAreTrimmedAndBlanksFallBack() {
    // One input covers four cases: a blank name, padded texts, a null address, and a whole section
    // that is a text where a map is expected.
    const PublicContent content(json(R"({"brand":{"product_name":"   ","company_name":"  Acme  ",
        "support_email":" help@acme.test ","website_url":null},"support":"not a map"})"));
    QCOMPARE(content.productName(), PublicContent().productName());
    QCOMPARE(content.companyName(), QStringLiteral("Acme"));
    QCOMPARE(content.supportEmail(), QStringLiteral("help@acme.test"));
    QCOMPARE(content.websiteUrl(), PublicContent().websiteUrl());
    QCOMPARE(content.supportTitle(), PublicContent().supportTitle());
  }

  void listsKeepOnlyNonBlankItems_data() {
    QTest::addColumn<QString>("landing");
    QTest::addColumn<QStringList>("pills");  // empty: the defaults
    QTest::newRow("absent") << "{}" << QStringList();
    QTest::newRow("only blanks") << R"({"hero_pills":[" ",""]})" << QStringList();
    QTest::newRow("not a list") << R"({"hero_pills":"A"})" << QStringList();
    QTest::newRow("mixed") << R"({"hero_pills":["A","  ","B  "]})" << QStringList{"A", "B"};
  }

  void listsKeepOnlyNonBlankItems() {
    QFETCH(QString, landing);
    QFETCH(QStringList, pills);
    // The row's text is pasted in as the "landing" value. The temporary bytes live until the end
    // of this statement, and `json` copies them, so the pointer is not used after they are gone.
    const PublicContent content(json(QStringLiteral(R"({"landing":%1})").arg(landing).toUtf8().constData()));
    // An empty column stands for the default pills, because a list with nothing usable in it never
    // yields an empty result.
    QCOMPARE(content.heroPills(), pills.isEmpty() ? PublicContent().heroPills() : pills);
  }

  void questionsNeedBothTexts() {
    // The only entry lacks an answer and is dropped; with no entry left the complete default list
    // returns.
    const PublicContent incomplete(json(R"({"landing":{"joining_questions":[{"question":"Q","answer":""}]}})"));
    QCOMPARE(incomplete.questions(), PublicContent().questions());
    // Of the four items the bare text and Q2, which has no answer, are dropped one by one. Q1 and
    // Q3 stay in order with their spaces trimmed, and no defaults are mixed in.
    const PublicContent valid(json(R"({"landing":{"joining_questions":[
        "text", {"question":" Q1 ","answer":"A1"}, {"question":"Q2"}, {"question":"Q3","answer":" A3 "}]}})"));
    QCOMPARE(valid.questions(), (QList<PublicQuestion>{{"Q1", "A1"}, {"Q3", "A3"}}));
  }

  void downloadEntriesOverlayTheDefaults() {
    const AppDownloadLinks defaults;
    const AppDownloadEntry windows = defaults.entry(QStringLiteral("windows"));
    QCOMPARE(windows.label, QStringLiteral("Windows"));
    QCOMPARE(windows.directUrl, std::optional<QString>(QStringLiteral("/downloads/Vemtor-Windows.msix")));
    QCOMPARE(windows.storeUrl, std::nullopt);
    QCOMPARE(windows.preferredLinkType, AppDownloadLinkType::Direct);
    const AppDownloadEntry ios = defaults.entry(QStringLiteral("ios"));
    QCOMPARE(ios.label, QStringLiteral("iPhone"));
    QVERIFY(ios.storeUrl.has_value());
    QCOMPARE(ios.preferredLinkType, AppDownloadLinkType::Store);

    // The overlay works field by field: for macOS the null label and the absent direct address
    // keep their defaults, while the link type is taken from the server.
    const AppDownloadLinks server(json(R"({
        "macos":{"store_url":"  ","preferred_link_type":"store","label":null},
        "linux":{"label":"Linux","direct_url":" /downloads/vemtor.deb "}})"));
    const AppDownloadEntry mac = server.entry(QStringLiteral("macos"));
    QCOMPARE(mac.label, QStringLiteral("macOS"));
    QCOMPARE(mac.storeUrl, std::nullopt);
    QCOMPARE(mac.directUrl, std::optional<QString>(QStringLiteral("/downloads/Vemtor-macOS.dmg")));
    // The preferred type is kept even though the blank store address counts as none, so a
    // preferred type does not promise that its address is there.
    QCOMPARE(mac.preferredLinkType, AppDownloadLinkType::Store);
    const AppDownloadEntry linux = server.entry(QStringLiteral("linux"));
    QCOMPARE(linux.platform, QStringLiteral("linux"));
    QCOMPARE(linux.label, QStringLiteral("Linux"));
    QCOMPARE(linux.directUrl, std::optional<QString>(QStringLiteral("/downloads/vemtor.deb")));
    // The entry names no link type, and it comes out as a direct download.
    QCOMPARE(linux.preferredLinkType, AppDownloadLinkType::Direct);
    // An unknown platform gets the Windows entry, not an empty one, so a caller cannot detect an
    // unknown name by a blank label.
    QCOMPARE(AppDownloadLinks().entry(QStringLiteral("beos")).label, QStringLiteral("Windows"));
  }
};

QTEST_GUILESS_MAIN(PublicContentTest)
#include "public_content_test.moc"
