// test-label: cards
// The board's cards and its sponsored banner against the stand-in: contacting from a card (the
// advertisement events around the contact, a failure in the message bar, own posts), the
// impressions of sponsored rows as they come into view, and the banner's impression, links and
// chat. Also the screenshots of the cards and the banner in light and dark.
#include "features/cards/cards_fixture.h"
#include "features/exchange/ad_events.h"
#include "features/exchange/board_filter_proxy.h"
#include "features/exchange/exchange_banner_ad.h"
#include "features/exchange/post_card_view.h"
#include "platform/fake_url_launcher.h"
#include "shared/message_bar.h"

#include <QDir>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;
using Mode = ExchangeScreen::Mode;

namespace {

// Finds the row by walking the model and asking the delegate for the post of each row. A post is a
// variant, so the generic lambda reads the id whichever type it holds. The result is -1 when no
// row has the id, which clickPart checks before it uses the number.
int rowOf(BoardColumn *column, qint64 id) {
  BoardCardDelegate *delegate = column->delegate();
  for (int row = 0; row < column->list()->model()->rowCount(); ++row)
    if (std::visit([](const auto &p) { return p.id; }, delegate->postAt(row)) == id) return row;
  return -1;
}

// Clicks the centre of a button that the delegate paints. The button is no widget of its own, so
// the click goes to the list's viewport at the rectangle buttons() gives for the row. Any part
// other than share clicks the contact button.
void clickPart(BoardColumn *column, qint64 id, PostCardPart part) {
  const int row = rowOf(column, id);
  // A failing QVERIFY2 leaves only this helper, not the test that called it. The test then runs on
  // without the click and fails again at its own checks.
  QVERIFY2(row >= 0, "the post is not on the board");
  const PostCardButtons buttons = column->delegate()->buttons(row);
  QTest::mouseClick(column->list()->viewport(), Qt::LeftButton, {},
                    (part == PostCardPart::share ? buttons.share : buttons.contact).center());
}

// The sponsored rows the column's scroll area shows now, as the stand-in logs their impressions.
QStringList sponsoredInSight(BoardColumn *column) {
  QListView *list = column->list();
  QWidget *viewport = column->scrollArea()->viewport();
  // The column scrolls the list as a whole, so the visible area has to be turned into list
  // coordinates. If the list starts 300 below the top of the scrolled content and the bar stands
  // at 120, the viewport's corner maps to y = -180 in the list.
  const QRect sight(list->mapFrom(viewport, QPoint(0, 0)), viewport->size());
  QStringList out;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    // A row counts as soon as part of it overlaps the visible area, so a row cut off at the lower
    // edge is listed too.
    if (!list->visualRect(list->model()->index(row, 0)).intersects(sight)) continue;
    // A post without an advertisement gives an empty optional and is left out. For advertisement
    // 71 the entry reads "71/impression", the form f.impressions() is compared with.
    if (const auto ad = postAdvertisementId(column->delegate()->postAt(row)))
      out.append(QStringLiteral("%1/impression").arg(*ad));
  }
  return out;
}

// Impressions may reach the server in another order than the rows stand in, so both sides of a
// comparison are sorted. The list is taken by value, which leaves the caller's copy as it was.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

}  // namespace

// Tests that need the board build their own CardsFixture, so replaced server routes, logged
// requests and the chatsOpened count do not carry over. What should happen is awaited with QTRY
// macros. What should not happen is checked after a fixed wait, and shortening such a wait could
// let a late request pass unseen.
class BoardAdsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Runs once before the first test, so that files kept under the standard paths go to Qt's test
  // locations and not to the user's own folders.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void ownPostsAreNotContacted_data() {
    QTest::addColumn<qint64>("postCompany");
    QTest::addColumn<qint64>("userCompany");
    QTest::addColumn<bool>("own");
    QTest::newRow("the user's company") << qint64(7) << qint64(7) << true;
    QTest::newRow("another company") << qint64(12) << qint64(7) << false;
    QTest::newRow("user without a company") << qint64(12) << qint64(0) << false;
    // Comparing the ids alone would make this an own post, as 0 equals 0. Zero means no company
    // here, so the expected answer is false and the button keeps its contact text.
    QTest::newRow("neither has a company") << qint64(0) << qint64(0) << false;
  }
  void ownPostsAreNotContacted() {
    QFETCH(qint64, postCompany);
    QFETCH(qint64, userCompany);
    QFETCH(bool, own);
    FreightLoad load;
    load.company.id = postCompany;
    VehiclePost vehicle;
    vehicle.company.id = postCompany;
    QCOMPARE(isOwnPost(load, userCompany), own);
    QCOMPARE(postContactText(PostCardTexts::of(nullptr), load, isOwnPost(load, userCompany)),
             own ? QStringLiteral("Your load") : QStringLiteral("Contact privately"));
    QCOMPARE(postContactText(PostCardTexts::of(nullptr), vehicle, isOwnPost(vehicle, userCompany)),
             own ? QStringLiteral("Your vehicle") : QStringLiteral("Contact privately"));
  }

  void anOwnLoadOnTheBoardSendsNothing() {
    CardsFixture f;
    f.makeScreen();
    // Load 488 is the sample account's company's.
    clickPart(f.column(), 488, PostCardPart::contact);
    // Gives a wrongly sent request time to reach the server before its absence is checked.
    QTest::qWait(200);
    QVERIFY(f.chats.to("POST", "/chats/contact-load/488").isEmpty());
    QCOMPARE(f.chatsOpened, 0);
  }

  void contactingASponsoredLoadRecordsClickAndChat() {
    CardsFixture f;
    f.makeScreen();
    // Building the screen already sends requests. Remembering their number lets the loop below
    // start at the first request that came after the click.
    const int before = int(f.chats.server.requests().size());
    clickPart(f.column(), 501, PostCardPart::contact);
    QTRY_COMPARE(f.chatsOpened, 1);
    QTRY_VERIFY(f.adEvents().contains(QStringLiteral("71/chat-started")));
    QStringList order;
    for (qsizetype i = before; i < f.chats.server.requests().size(); ++i) {
      const StandinRequest &r = f.chats.server.requests()[i];
      // Impressions are skipped because they come from rows being in view and may arrive at any
      // moment between the requests of the contact.
      if (r.method == "POST" && !r.path.endsWith("/impression") &&
          (r.path.startsWith("/api/ads/71/") || r.path.startsWith("/api/chats/contact")))
        order.append(r.path.mid(5));
    }
    // The click is sent first but without waiting, on a connection of its own, so the stand-in
    // may receive it after the contact request; "chat-started" can only follow the contact.
    QCOMPARE(order.count(QStringLiteral("ads/71/click")), 1);
    // The count was checked first because removeAll would also hide a click sent twice. What
    // remains has a fixed order and can be compared as a whole.
    order.removeAll(QStringLiteral("ads/71/click"));
    QCOMPARE(order, (QStringList{"chats/contact-load/501", "ads/71/chat-started"}));
    QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(41));
  }

  void contactingAnUnsponsoredPostRecordsNothing() {
    CardsFixture f;
    f.makeScreen();
    // Lets the impressions of the first view arrive before the snapshot. The whole event list is
    // compared later, so a late impression would look like an event caused by the contact.
    QTest::qWait(100);
    const QStringList before = f.adEvents();
    clickPart(f.column(), 502, PostCardPart::contact);
    QTRY_COMPARE(f.chatsOpened, 1);
    QTest::qWait(100);
    QCOMPARE(f.adEvents(), before);
    QCOMPARE(f.chats.to("POST", "/chats/contact-load/502").size(), 1);
  }

  void aFailedContactShowsTheErrorAndNoChatStarted() {
    CardsFixture f;
    f.chats.server.route("POST", "/api/chats/contact-load/{id}",
                         StandinResponse::json(QJsonObject{{"message", "The poster cannot be reached."}}, 422));
    f.makeScreen();
    clickPart(f.column(), 501, PostCardPart::contact);
    QTRY_VERIFY(MessageBar::current(f.screen));
    QCOMPARE(MessageBar::current(f.screen)->text(), QStringLiteral("The poster cannot be reached."));
    QTest::qWait(100);
    // The click went out before the request failed; nothing follows it.
    QVERIFY(f.adEvents().contains(QStringLiteral("71/click")));
    QVERIFY(!f.adEvents().contains(QStringLiteral("71/chat-started")));
    QCOMPARE(f.chatsOpened, 0);
  }

  void impressionsFollowTheRowsInSight() {
    CardsFixture f;
    f.makeScreen(1280, 900);
    BoardColumn *column = f.column();
    // Worked out from the geometry before anything scrolls, so the expected rows do not depend on
    // the code that records impressions.
    const QStringList first = sponsoredInSight(column);
    QVERIFY2(!first.isEmpty(), "no sponsored row in sight at the top of the board");
    // The pattern keeps advertisements 70 to 79 and so leaves out the banner, whose entry is
    // "11/impression".
    QTRY_COMPARE(sorted(f.impressions().filter(QRegularExpression("^7\\d/"))), sorted(first));
    // Load 498 (advertisement 73) is further down: not in sight, no impression yet.
    QVERIFY(!f.impressions().contains(QStringLiteral("73/impression")));

    // A small scroll keeps the top rows near: nothing is recorded again.
    QScrollBar *bar = column->scrollArea()->verticalScrollBar();
    bar->setValue(120);
    QTest::qWait(100);
    bar->setValue(0);
    QTest::qWait(100);
    const QStringList afterSmallScroll = f.impressions();
    // Only 71 and 72 are compared, because scrolling by 120 may bring a further sponsored row into
    // view, which may rightly record its first impression.
    QCOMPARE(afterSmallScroll.filter(QRegularExpression("^7[12]/")).size(),
             first.filter(QRegularExpression("^7[12]/")).size());

    // Far away and back: the rows in sight record again, as newly built rows would.
    bar->setValue(bar->maximum());
    QTest::qWait(100);
    bar->setValue(0);
    // The log is never emptied, so the expected 2 is the first impression plus the one after
    // coming back. A count of 1 would mean that leaving the view was not noticed.
    QTRY_COMPARE(f.impressions().filter(QStringLiteral("71/impression")).size(), 2);
    QCOMPARE(f.impressions().filter(QStringLiteral("72/impression")).size(), 2);
    // Further down: load 498 records once it is in sight; load 497 is featured without an
    // advertisement and records nothing.
    QListView *list = column->list();
    const QRect further = list->visualRect(list->model()->index(rowOf(column, 498), 0));
    // The row's top, measured in the scrolled content, is also the bar value that puts the row at
    // the upper edge of the viewport. The bar limits the value if the content ends sooner.
    bar->setValue(list->mapTo(column->scrollArea()->widget(), further.topLeft()).y());
    QTRY_COMPARE(f.impressions().filter(QStringLiteral("73/impression")).size(), 1);
    // The negative lookahead keeps every entry that is not from advertisements 71 to 75 or the
    // banner 11. An entry such as "76/impression" would stay in the list and fail the comparison.
    QCOMPARE(sorted(f.impressions()).filter(QRegularExpression("^(?!7[1-5]/|11/)")), QStringList());
  }

  // Hiding the window (close to the dock) and showing it again, or minimising it, is no row
  // leaving the band: impressions are billed, so none is counted again.
  void hidingTheWindowCountsNoNewImpression() {
    CardsFixture f;
    f.makeScreen(1280, 900);
    const QStringList first = sponsoredInSight(f.column());
    QVERIFY(!first.isEmpty());
    QTRY_COMPARE(sorted(f.impressions().filter(QRegularExpression("^7\\d/"))), sorted(first));
    const QStringList before = f.impressions();
    f.root.hide();
    QTest::qWait(50);
    f.root.show();
    // Waits until the window is really on screen again, so that minimising starts from a shown
    // window and both ways of hiding are tried.
    QVERIFY(QTest::qWaitForWindowExposed(&f.root));
    f.root.showMinimized();
    QTest::qWait(50);
    f.root.showNormal();
    // Long enough for a recorded impression to reach the server (a shorter wait let a second
    // count pass unseen).
    QTest::qWait(1000);
    QCOMPARE(f.impressions(), before);
  }

  void aRowGivenAnotherAdvertisementRecordsAgain() {
    CardsFixture f;
    f.makeScreen();
    // The first campaign must have been recorded before the answer is replaced, or the final count
    // of 1 for advertisement 71 would not be certain.
    QTRY_VERIFY(f.impressions().contains(QStringLiteral("71/impression")));
    // The board's next answer runs another campaign on the same load.
    QJsonArray loads;
    // The load id stays 501 and only the advertisement changes, from 71 to 81. Remembering
    // impressions by row or by post id alone would miss the new campaign.
    const QJsonObject sample = QJsonObject{{"id", 501},
                                           {"origin_city", "Prishtinë"},
                                           {"destination_city", "München"},
                                           {"featured", true},
                                           {"active_advertisement_id", 81},
                                           {"company", QJsonObject{{"id", 12}, {"company_name", "Balkan Cargo"}}}};
    loads.append(sample);
    f.chats.server.route(
        "GET", "/api/loads",
        StandinResponse::json(
            QJsonObject{{"data", loads}, {"meta", QJsonObject{{"total", 1}, {"current_page", 1}, {"last_page", 1}}}}));
    awaitTask(f.chats.state->exchange().refreshExchangeBoard());
    QTRY_VERIFY(f.impressions().contains(QStringLiteral("81/impression")));
    QCOMPARE(f.impressions().filter(QStringLiteral("71/impression")).size(), 1);
  }

  // ---- The banner.

  void theBannerRecordsOneImpressionPerAdvertisement() {
    CardsFixture f;
    f.makeScreen();
    ExchangeBannerAd *banner = f.column()->bannerAd();
    QVERIFY(banner);
    QCOMPARE(banner->banner().id, 11);
    QTRY_COMPARE(f.impressions().filter(QStringLiteral("11/impression")).size(), 1);
    QTRY_COMPARE(banner->creative()->look(), BannerCreative::Look::image);
    // Rebuilds with the same first banner: new board data, a theme change.
    f.screen->toggleStats();
    awaitTask(f.chats.state->exchange().refreshExchangeBoard());
    CardsFixture::applyTheme(true);
    CardsFixture::applyTheme(false);
    QTest::qWait(150);
    // Comparing pointers shows that the same widget lived through the refresh and the theme
    // changes. A banner built anew could record its impression a second time.
    QCOMPARE(f.column()->bannerAd(), banner);
    QCOMPARE(f.impressions().filter(QStringLiteral("11/impression")).size(), 1);
    // Another first banner records once.
    f.chats.server.route(
        "GET", "/api/advertisements/banners",
        StandinResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 13}, {"title", "Ferry slots"}}}}}));
    awaitTask(f.chats.state->exchange().refreshExchangeBoard());
    QTRY_COMPARE(f.impressions().filter(QStringLiteral("13/impression")).size(), 1);
    // Banner 13 comes without an image, so the creative falls back to the gradient. The old
    // pointer is still used here, as the widget took over the new advertisement.
    QCOMPARE(banner->creative()->look(), BannerCreative::Look::gradient);
    // No banner: the placeholder.
    f.chats.server.route("GET", "/api/advertisements/banners",
                         StandinResponse::json(QJsonObject{{"data", QJsonArray{}}}));
    awaitTask(f.chats.state->exchange().refreshExchangeBoard());
    // From here on the column has no banner widget, so the pointer taken at the start must not be
    // used any more.
    QTRY_VERIFY(!f.column()->bannerAd());
    QVERIFY(f.column()->bannerSlot()->findChild<ExchangeBannerPlaceholder *>());
  }

  void aPreviewBannerSendsNothingAndCannotChat() {
    CardsFixture f;
    f.makeScreen();
    // value() gives a default banner when the list is too short, and the check of previewOnly then
    // stops the test.
    const AdvertisementBanner preview = f.chats.state->exchange().bannerAds().value(1);
    QVERIFY(preview.previewOnly);
    FakeUrlLauncher launcher;
    // The screen is the parent and deletes the banner with the fixture. The empty callback is
    // enough because a preview cannot start a chat.
    auto *banner = new ExchangeBannerAd(
        preview, [] {}, f.screen);
    // Has to be set before the click, so that the link is noted by the fake and no real browser
    // opens.
    banner->setUrlLauncher(&launcher);
    banner->resize(700, 130);
    banner->show();
    QVERIFY(!banner->chatButton()->isEnabled());
    QVERIFY(banner->openButton()->isEnabled());
    QTest::mouseClick(banner->openButton(), Qt::LeftButton);
    QTRY_COMPARE(launcher.opened, QList<QUrl>{QUrl("https://krasniqi-transport.example/groupage")});
    QTest::qWait(100);
    // The link of a preview still opens, but neither an impression nor a click is sent for its
    // advertisement 12.
    QVERIFY(f.adEvents().filter(QRegularExpression("^12/")).isEmpty());
    QCOMPARE(banner->creative()->look(), BannerCreative::Look::gradient);
  }

  // Covers the ways a link can fail to be a web page: nothing or only blanks, a scheme other than
  // a web one, a web scheme without a host, and plain words without a scheme.
  void bannerLinksThatAreNoWebPage_data() {
    QTest::addColumn<QString>("link");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("javascript") << "javascript:alert(document.cookie)";
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("custom scheme") << "vemtor://chats/41";
    QTest::newRow("no host") << "https://";
    QTest::newRow("not a link") << "see our offer";
  }
  void bannerLinksThatAreNoWebPage() {
    QFETCH(QString, link);
    CardsFixture f;
    f.makeScreen();
    // Takes the board's real banner and changes only the link. That banner is no preview, so a
    // missing click can only come from the link being refused.
    AdvertisementBanner banner = f.chats.state->exchange().bannerAds().value(0);
    banner.destinationUrl = link;
    FakeUrlLauncher launcher;
    auto *view = new ExchangeBannerAd(
        banner, [] {}, f.screen);
    view->setUrlLauncher(&launcher);
    view->show();
    QTest::mouseClick(view->openButton(), Qt::LeftButton);
    QTRY_VERIFY(MessageBar::current(f.screen));
    QCOMPARE(MessageBar::current(f.screen)->text(), QStringLiteral("This advertisement has no link yet."));
    QCOMPARE(MessageBar::current(f.screen)->duration(), 4000ms);
    QTest::qWait(100);
    QVERIFY(launcher.opened.isEmpty());
    // The link is checked before the click is counted, so an advertisement without a usable link
    // gets no click.
    QVERIFY(f.adEvents().filter(QStringLiteral("/click")).isEmpty());
  }

  void openingTheBannerCountsTheClickFirst_data() {
    QTest::addColumn<bool>("clickFails");
    QTest::addColumn<bool>("launcherOpens");
    QTest::addColumn<QString>("message");  // empty: none
    QTest::newRow("opens") << false << true << "";
    // The launcher would succeed in this row. That nothing is opened therefore shows that the link
    // waits for the click to be counted and stays closed when counting fails.
    QTest::newRow("failed click keeps the link closed") << true << true << "Counting failed.";
    QTest::newRow("no browser") << false << false << "Could not open advertisement link.";
  }
  void openingTheBannerCountsTheClickFirst() {
    QFETCH(bool, clickFails);
    QFETCH(bool, launcherOpens);
    QFETCH(QString, message);
    CardsFixture f;
    if (clickFails)
      f.chats.server.route("POST", "/api/ads/{id}/click",
                           StandinResponse::json(QJsonObject{{"message", "Counting failed."}}, 500));
    f.makeScreen();
    ExchangeBannerAd *banner = f.column()->bannerAd();
    FakeUrlLauncher launcher;
    launcher.succeeds = launcherOpens;
    banner->setUrlLauncher(&launcher);
    QTest::mouseClick(banner->openButton(), Qt::LeftButton);
    // The flow first waits for the server and then calls the launcher. isOpening() turns false
    // when both are done, so the checks below see the final state in all three rows.
    QTRY_VERIFY(!banner->isOpening());
    QCOMPARE(f.chats.to("POST", "/ads/11/click").size(), 1);
    // The fake notes the address even when it reports failure, so the "no browser" row also
    // expects one entry.
    QCOMPARE(launcher.opened.size(), clickFails ? 0 : 1);
    if (message.isEmpty())
      QVERIFY(!MessageBar::current(f.screen));
    else
      QCOMPARE(MessageBar::current(f.screen)->text(), message);
    QVERIFY(banner->openButton()->isEnabled());
  }

  void theBannersChatOpensTheConversationOrSaysWhyNot() {
    CardsFixture f;
    f.makeScreen();
    ExchangeBannerAd *banner = f.column()->bannerAd();
    QTest::mouseClick(banner->chatButton(), Qt::LeftButton);
    // Checked directly after the click, without waiting: the button has to be busy and disabled
    // before the server answers, so that a second click cannot start another contact.
    QVERIFY(banner->chatButton()->isBusy());
    QVERIFY(!banner->chatButton()->isEnabled());
    QTRY_COMPARE(f.chatsOpened, 1);
    QTRY_VERIFY(banner->chatButton()->isEnabled());
    QCOMPARE(f.chats.to("POST", "/advertisements/11/contact").size(), 1);
    // The prefix "11/c" matches both "11/click" and "11/chat-started", so one check shows that the
    // banner's chat sends neither event.
    QVERIFY(f.adEvents().filter(QStringLiteral("11/c")).isEmpty());

    // Routes can be replaced while the screen is open. The first contact used the normal answer,
    // the next one gets the 410.
    f.chats.server.route("POST", "/api/advertisements/{id}/contact",
                         StandinResponse::json(QJsonObject{{"message", "The campaign has ended."}}, 410));
    QTest::mouseClick(banner->chatButton(), Qt::LeftButton);
    QTRY_VERIFY(MessageBar::current(f.screen));
    QCOMPARE(MessageBar::current(f.screen)->text(), QStringLiteral("The campaign has ended."));
    QCOMPARE(f.chatsOpened, 1);
    QTRY_VERIFY(banner->chatButton()->isEnabled());
  }

  void aCreativeThatFailsShowsTheBox() {
    CardsFixture f;
    f.chats.server.route("GET", "/api/ad-creatives/{file}",
                         StandinResponse::json(QJsonObject{{"message", "Gone."}}, 404));
    f.makeScreen();
    // A creative that cannot be loaded has a look of its own, different from the gradient shown
    // when the banner has no image at all.
    QTRY_COMPARE(f.column()->bannerAd()->creative()->look(), BannerCreative::Look::failed);
  }

  // ---- Looks.

  void screenshots() {
    for (const bool dark : {false, true}) {
      CardsFixture::applyTheme(dark);
      CardsFixture f;
      f.makeScreen(1500, 900);
      // The image arrives after the screen is built. Without this wait the picture could be taken
      // while the banner is still loading.
      QTRY_COMPARE(f.column()->bannerAd()->creative()->look(), BannerCreative::Look::image);
      QTest::qWait(50);
      const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
      QVERIFY(f.root.grab().save(QDir::temp().filePath(QStringLiteral("cards_board_%1.png").arg(suffix))));
      // A featured load and a featured vehicle as the shared-post sheet shows them.
      QWidget sheet;
      // A plain QWidget paints a style sheet background only with this attribute.
      sheet.setAttribute(Qt::WA_StyledBackground);
      // The sheet is a window of its own outside the fixture's root, so the cards in it need the
      // state provided here.
      AppState::provide(&sheet, f.chats.state.get());
      auto *column = new QVBoxLayout(&sheet);
      FreightLoad load = f.chats.state->exchange().loads().value(1);
      QCOMPARE(load.id, 501);
      column->addWidget(new PostCardView(load, {}));
      VehiclePost vehicle = f.chats.state->exchange().vehicles().value(0);
      column->addWidget(new PostCardView(vehicle, {}));
      sheet.resize(900, 400);
      sheet.show();
      QVERIFY(QTest::qWaitForWindowExposed(&sheet));
      QVERIFY(sheet.grab().save(QDir::temp().filePath(QStringLiteral("cards_single_%1.png").arg(suffix))));
    }
    // The theme belongs to the whole application, so it is set back to light for whatever runs
    // next.
    CardsFixture::applyTheme(false);
  }
};

QTEST_MAIN(BoardAdsTest)
#include "board_ads_test.moc"
