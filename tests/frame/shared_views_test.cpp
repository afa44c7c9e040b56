// test-label: frame
// The canvas, the page header, the search action, the keyboard scope and the brand views.
#include "backend/standin_server.h"
#include "shared/app_canvas.h"
#include "shared/brand_views.h"
#include "shared/collapsing_mobile_header.h"
#include "shared/expanding_search_action.h"
#include "shared/keyboard_dismiss_scope.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QBuffer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The widget must already carry a QGraphicsOpacityEffect, since neither the pointer nor the cast
// is checked.
double opacityOf(QWidget *w) { return static_cast<QGraphicsOpacityEffect *>(w->graphicsEffect())->opacity(); }

// A fixed size gives the header's arithmetic an exact action width to work with.
QWidget *square(int side) {
  auto *w = new QWidget;
  w->setFixedSize(side, side);
  return w;
}

}  // namespace

class SharedViewsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void canvasScrollsOnlyBelowMinimum_data();
  void canvasScrollsOnlyBelowMinimum();
  void canvasGivesRoutesItsMedia();
  void headerPaddings_data();
  void headerPaddings();
  void headerTitlesFollowFlags();
  void compactTitleStaysBetweenActionRows();
  void searchActionWidthIsClamped_data();
  void searchActionWidthIsClamped();
  void searchActionReportsEdits();
  void searchActionFollowsCanvasAndCastsShadow();
  void keyboardScopeDismissesOutsideFocusedField();
  void keyboardScopeGoesBeforeItsRegions();
  void initials_data();
  void initials();
  void seedColours();
  void initialsBoxOfVemtor();
  void coverWithoutPictureIsGenerated();
  void coverRefusesOtherSchemes_data();
  void coverRefusesOtherSchemes();
  void coverLoadsItsPicture();
};

// The last two columns are scroll ranges: the part of the canvas that does not fit in the window.
// At 700x500 that is 820 - 700 = 120 across and 620 - 500 = 120 down.
void SharedViewsTest::canvasScrollsOnlyBelowMinimum_data() {
  QTest::addColumn<QSize>("window");
  QTest::addColumn<QSize>("canvas");
  QTest::addColumn<int>("horizontal");
  QTest::addColumn<int>("vertical");
  QTest::newRow("700x500") << QSize(700, 500) << QSize(820, 620) << 120 << 120;
  // One pixel short in width only. The vertical range stays 0 although the horizontal bar is
  // shown, so that bar must not take any height from the view.
  QTest::newRow("819x620") << QSize(819, 620) << QSize(820, 620) << 1 << 0;
  QTest::newRow("820x620") << QSize(820, 620) << QSize(820, 620) << 0 << 0;
  QTest::newRow("1200x800") << QSize(1200, 800) << QSize(1200, 800) << 0 << 0;
}

void SharedViewsTest::canvasScrollsOnlyBelowMinimum() {
  QFETCH(QSize, window);
  QFETCH(QSize, canvas);
  QFETCH(int, horizontal);
  QFETCH(int, vertical);
  AppCanvas view;
  view.setRoute(new QLabel(QStringLiteral("route")));
  view.resize(window);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  QCOMPARE(view.box()->size(), canvas);
  QCOMPARE(view.route()->size(), canvas);
  // The media carry the size of the canvas, not that of the window, so a route in a window of
  // 700x500 still lays itself out for 820x620.
  QCOMPARE(view.media().size, QSizeF(canvas));
  QCOMPARE(view.horizontalScrollBar()->maximum(), horizontal);
  QCOMPARE(view.verticalScrollBar()->maximum(), vertical);
  auto *hBar = view.findChild<QScrollBar *>(QStringLiteral("appCanvasHorizontalBar"));
  auto *vBar = view.findChild<QScrollBar *>(QStringLiteral("appCanvasVerticalBar"));
  QCOMPARE(hBar->isVisible(), horizontal > 0);
  QCOMPARE(vBar->isVisible(), vertical > 0);
  if (vertical > 0) {
    // Moving the bar found by name must move the view's own scroll value and shift the box up by
    // the same amount, here to y = -120.
    vBar->setValue(vertical);
    QCOMPARE(view.verticalScrollBar()->value(), vertical);
    QCOMPARE(view.box()->y(), -vertical);
  }
}

void SharedViewsTest::canvasGivesRoutesItsMedia() {
  AppCanvas view;
  auto *route = new QWidget;
  // A child without media of its own, used below to check that the lookup climbs through its
  // parents.
  auto *inner = new QWidget(route);
  view.setRoute(route);
  view.resize(900, 700);
  view.show();
  // Created after the resize and show, so that only the changes of text scale below are counted.
  QSignalSpy spy(&view, &AppCanvas::mediaChanged);
  view.setTextScaler(DesktopPreferenceTextScaler::fromFontScalePercent(125));
  QCOMPARE(spy.count(), 1);
  view.setTextScaler(DesktopPreferenceTextScaler::fromFontScalePercent(125));
  QCOMPARE(spy.count(), 1);  // an equal scaler is no change
  const MediaData media = MediaData::of(inner);
  QCOMPARE(media.size, QSizeF(900, 700));
  // 125 percent of 16 is 16 * 1.25 = 20.
  QCOMPARE(media.textScaler.scale(16), 20.0);
}

void SharedViewsTest::headerPaddings_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<double>("textScale");  // the desktop's scale times the preference
  QTest::addColumn<double>("scrollPadding");
  QTest::addColumn<double>("compactPadding");
  // Only part of each padding follows the text: going from scale 1 to 2 adds 35.6 to the first and
  // 5.2 to the second, far from doubling them.
  QTest::newRow("scale 1") << 900 << 1.0 << 110.0 << 66.0;
  QTest::newRow("scale 2") << 900 << 2.0 << 145.6 << 71.2;
  // The wider page lowers the scroll padding from 145.6 to 141.0 at the same text scale, while the
  // compact padding does not depend on this change of width.
  QTest::newRow("scale 2, expanded") << 1024 << 2.0 << 141.0 << 71.2;
}

void SharedViewsTest::headerPaddings() {
  QFETCH(int, width);
  QFETCH(double, textScale);
  QFETCH(double, scrollPadding);
  QFETCH(double, compactPadding);
  QWidget page;
  // The page provides the media that a canvas would otherwise give, and the header finds them
  // through its parent. The preference stays at 100 percent, so the second argument alone sets the
  // scale.
  MediaData::provide(&page, {QSizeF(width, 700), DesktopPreferenceTextScaler::fromFontScalePercent(100, textScale)});
  auto *header = new CollapsingMobileHeader(&page);
  // The comparison allows a tiny difference because values such as 145.6 have no exact binary
  // form.
  QVERIFY(qAbs(CollapsingMobileHeader::scrollContentTopPaddingFor(header) - scrollPadding) < 1e-9);
  QVERIFY(qAbs(CollapsingMobileHeader::compactContentTopPaddingFor(header) - compactPadding) < 1e-9);
}

void SharedViewsTest::headerTitlesFollowFlags() {
  QWidget page;
  MediaData::provide(&page, {QSizeF(900, 700), {}});
  auto *header = new CollapsingMobileHeader(&page);
  header->setTitle(QStringLiteral("Exchange"));
  header->resize(900, 110);
  page.show();
  QLabel *large = header->findChild<QLabel *>(QStringLiteral("collapsing-mobile-header-large-title"));
  QLabel *compact = header->findChild<QLabel *>(QStringLiteral("collapsing-mobile-header-compact-title"));
  QVERIFY(large && compact);
  // Read without waiting: the expanded header must start in its final state, not fade into it.
  QCOMPARE(opacityOf(large), 1.0);
  QCOMPARE(opacityOf(compact), 0.0);
  // The label must let clicks through to whatever lies under it.
  QVERIFY(large->testAttribute(Qt::WA_TransparentForMouseEvents));

  header->setCollapsed(true);
  // The opacities may take time to reach their ends, so these checks poll while the event loop
  // runs.
  QTRY_COMPARE(opacityOf(compact), 1.0);
  QTRY_COMPARE(opacityOf(large), 0.0);

  // An open search hides both titles, whatever the collapsed flag says.
  header->setSearchActive(true);
  QTRY_COMPARE(opacityOf(compact), 0.0);
  header->setCollapsed(false);
  // The flags are checked straight after the call and must already give the final state, while the
  // opacity below is waited for. With the search closed, setCollapsed(false) would bring the large
  // title back.
  QVERIFY(!header->largeTitleShown());
  QVERIFY(!header->compactTitleShown());
  QTRY_COMPARE(opacityOf(large), 0.0);
  // The hidden title keeps its place; only its opacity has changed.
  QCOMPARE(large->geometry().topLeft(), QPoint(20, 66));
}

void SharedViewsTest::compactTitleStaysBetweenActionRows() {
  QWidget page;
  MediaData::provide(&page, {QSizeF(900, 700), {}});
  auto *header = new CollapsingMobileHeader(&page);
  header->resize(900, 110);
  // Two hundred wide letters cannot fit in 900 pixels, so the compact title has to be cut with an
  // ellipsis.
  header->setTitle(QString(200, QLatin1Char('W')));
  header->setLeadingActions({square(48)});
  header->setTrailingActions({square(48)});
  // The leading span uses this width of 56 and not the 48 of the action itself, which is why the
  // title starts at 64 and not at 56.
  header->setLeadingWidth(56);
  header->setCollapsed(true);
  page.show();
  const QRect box = header->compactTitleLabel()->geometry();
  // Leading span: 8 + 56; trailing: one action of 48 plus 8, plus 8 from the edge.
  QCOMPARE(box.left(), 64);
  // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge: 900 - 64
  // = 836.
  QCOMPARE(box.right() + 1, 900 - 64);
  QVERIFY(header->compactTitleLabel()->text().endsWith(QChar(0x2026)));
  // The large title leaves the trailing action's slot free.
  QVERIFY(header->largeTitleLabel()->geometry().right() + 1 <= 900 - 72);

  // A short title sits in the middle of the header.
  header->setTitle(QStringLiteral("Chats"));
  const QRect shortBox = header->compactTitleLabel()->geometry();
  // The spans on both sides are 64 here, so the middle of the free space is also the middle of the
  // header, 900 / 2 = 450. One pixel is allowed for rounding.
  QVERIFY(qAbs(shortBox.center().x() - 450) <= 1);
}

// The asked width is held between 180 and the width of the media less 32. On the page of 900 a
// request for 5000 ends at 868, one for 100 is raised to 180, and 420 passes unchanged.
void SharedViewsTest::searchActionWidthIsClamped_data() {
  QTest::addColumn<double>("asked");
  QTest::addColumn<int>("expected");
  QTest::newRow("narrow") << 100.0 << 180;
  QTest::newRow("fits") << 420.0 << 420;
  QTest::newRow("too wide") << 5000.0 << 900 - 32;
}

void SharedViewsTest::searchActionWidthIsClamped() {
  QFETCH(double, asked);
  QFETCH(int, expected);
  QWidget page;
  MediaData::provide(&page, {QSizeF(900, 700), {}});
  auto *search = new ExpandingSearchAction(&page);
  search->setExpandedWidth(asked);
  page.show();
  // The asked width has no effect while the action is collapsed; it stays at 48.
  QCOMPARE(search->width(), 48);
  // hasFocus() can only be true in an active window, so the check of the field's focus further
  // down depends on this wait.
  QVERIFY(QTest::qWaitForWindowActive(&page));
  search->setExpanded(true);
  // The target is known as soon as the action expands, while the real width is polled until it
  // gets there.
  QCOMPARE(search->targetExpandedWidth(), expected);
  QTRY_COMPARE(search->width(), expected);
  QVERIFY(search->field()->hasFocus());  // the field takes the focus at once
  search->setExpanded(false);
  QTRY_COMPARE(search->width(), 48);
}

void SharedViewsTest::searchActionReportsEdits() {
  ExpandingSearchAction search;
  search.setHintText(QStringLiteral("Search chats"));
  search.setCloseTooltip(QStringLiteral("Clear search"));
  QSignalSpy open(&search, &ExpandingSearchAction::openRequested);
  QSignalSpy close(&search, &ExpandingSearchAction::closeRequested);
  QSignalSpy changed(&search, &ExpandingSearchAction::searchChanged);
  QSignalSpy submitted(&search, &ExpandingSearchAction::searchSubmitted);
  search.show();
  QVERIFY(QTest::qWaitForWindowActive(&search));
  // The search button is named by the screen's own hint, in the program's language.
  QCOMPARE(search.openButton()->toolTip(), QStringLiteral("Search chats"));
  QCOMPARE(search.openButton()->accessibleName(), QStringLiteral("Search chats"));
  // The test plays the part of the owner: the click is checked for its request alone, and
  // setExpanded() is a separate step.
  search.openButton()->click();
  QCOMPARE(open.count(), 1);
  search.setExpanded(true);
  QCOMPARE(search.field()->placeholderText(), QStringLiteral("Search chats"));
  QCOMPARE(search.closeButton()->toolTip(), QStringLiteral("Clear search"));
  QTest::keyClicks(search.field(), QStringLiteral("bel"));
  // One signal for each typed letter, each with the whole text so far: "b", "be", "bel".
  QCOMPARE(changed.count(), 3);
  QCOMPARE(changed.last().first().toString(), QStringLiteral("bel"));
  QTest::keyClick(search.field(), Qt::Key_Return);
  QCOMPARE(submitted.count(), 1);
  QCOMPARE(submitted.first().first().toString(), QStringLiteral("bel"));
  // Closing is checked in the same way as opening, by the request that it sends to the owner.
  search.closeButton()->click();
  QCOMPARE(close.count(), 1);
}

void SharedViewsTest::searchActionFollowsCanvasAndCastsShadow() {
  AppCanvas canvas;
  auto *route = new QWidget;
  // A plain white page gives the shadow a known background, so a darker pixel can only come from
  // the search action.
  route->setAutoFillBackground(true);
  QPalette white = route->palette();
  white.setColor(QPalette::Window, Qt::white);
  route->setPalette(white);
  auto *search = new ExpandingSearchAction(route);
  search->move(40, 40);
  // Wider than either window below, so the result shows the limit in force and not the asked
  // width.
  search->setExpandedWidth(5000);
  canvas.setRoute(route);
  canvas.resize(1200, 700);
  canvas.show();
  search->setExpanded(true);
  QTRY_COMPARE(search->width(), 1200 - 32);
  // A smaller window clamps the open field again, without reopening it.
  canvas.resize(900, 700);
  // 900 - 32 = 868. The window stays above the canvas's minimum of 820x620, so the media follow
  // its real size.
  QTRY_COMPARE(search->width(), 900 - 32);

  // The pill casts its shadow on the page below its lower edge.
  const QImage image = route->grab().toImage();
  // Both samples lie at x = 240, well inside the pill, which runs from 40 to 908. The first is 4
  // pixels below its lower edge and must be tinted; the second, 40 below, must still be pure
  // white.
  const QColor below = image.pixelColor(40 + 200, 40 + ExpandingSearchAction::kHeight + 4);
  QVERIFY2(below.lightness() < 250, qPrintable(below.name()));
  QCOMPARE(image.pixelColor(40 + 200, 40 + ExpandingSearchAction::kHeight + 40), QColor(Qt::white));
}

void SharedViewsTest::keyboardScopeGoesBeforeItsRegions() {
  // The regions below a scope are destroyed with it; they must not reach back into it (the
  // sanitizer build catches a slip here).
  auto *scope = new KeyboardDismissScope;
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *region = new KeyboardKeepFocusRegion(new QPushButton(QStringLiteral("Send")));
  layout->addWidget(region);
  layout->addWidget(new KeyboardKeepFocusRegion(new QLineEdit));
  scope->setChild(page);
  scope->show();
  // The spy lives outside the scope's tree, so it can still be read after the region has been
  // destroyed.
  QSignalSpy gone(region, &QObject::destroyed);
  delete scope;
  QCOMPARE(gone.count(), 1);

  // A region that outlives its scope forgets it.
  KeyboardDismissScope outer;
  auto *kept = new KeyboardKeepFocusRegion(new QLabel(QStringLiteral("kept")));
  outer.setChild(kept);
  outer.show();
  // Taking the region out of the tree first means that it is deleted on its own, while the outer
  // scope lives until the end of the test and is then destroyed without it.
  kept->setParent(nullptr);
  delete kept;
}

void SharedViewsTest::keyboardScopeDismissesOutsideFocusedField() {
  KeyboardDismissScope scope;
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *field = new QLineEdit;
  auto *elsewhere = new QLabel(QStringLiteral("elsewhere"));
  // The height gives the label a solid area to click, away from the field and the button.
  elsewhere->setMinimumHeight(40);
  auto *send = new QPushButton(QStringLiteral("Send"));
  // The button must not take the focus by itself. Otherwise the field would lose it on the click,
  // whatever the scope decides.
  send->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(field);
  layout->addWidget(elsewhere);
  layout->addWidget(new KeyboardKeepFocusRegion(send));
  scope.setChild(page);
  scope.resize(400, 300);
  scope.show();
  QVERIFY(QTest::qWaitForWindowActive(&scope));

  field->setFocus();
  QTRY_VERIFY(field->hasFocus());
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
  QVERIFY(field->hasFocus());  // inside the focused field
  QTest::mouseClick(send, Qt::LeftButton);
  QVERIFY(field->hasFocus());  // a registered region keeps it
  // A label does not take the focus when clicked, so the field can lose it only through the scope.
  QTest::mouseClick(elsewhere, Qt::LeftButton);
  QVERIFY(!field->hasFocus());  // anywhere else removes it
}

// The rule is the first letter of each of the first two words, in capitals. A name without any
// word gives "VT", and one word gives a single letter.
void SharedViewsTest::initials_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("expected");
  QTest::newRow("empty") << QString() << QStringLiteral("VT");
  QTest::newRow("only spaces") << QStringLiteral("   \t ") << QStringLiteral("VT");
  QTest::newRow("one word") << QStringLiteral("acme") << QStringLiteral("A");
  QTest::newRow("three words, several spaces")
      << QStringLiteral("  acme   freight  logistics ") << QStringLiteral("AF");
  // Capitals must follow Unicode and not only ASCII, so Cyrillic, Greek and accented letters
  // change as well.
  QTest::newRow("Cyrillic") << QStringLiteral("љубав транспорт") << QStringLiteral("ЉТ");
  QTest::newRow("Greek") << QStringLiteral("ωμέγα δέλτα") << QStringLiteral("ΩΔ");
  QTest::newRow("Albanian") << QStringLiteral("çeliku") << QStringLiteral("Ç");
  QTest::newRow("digits") << QStringLiteral("3 ways") << QStringLiteral("3W");
  // The separators are Unicode white space, not only the plain space; otherwise this name would
  // count as one word and give "A".
  QTest::newRow("no-break space") << QStringLiteral("Acme\u00A0Freight") << QStringLiteral("AF");
  QTest::newRow("ideographic and thin spaces")
      << QStringLiteral("\u3000acme\u2009\u2009freight\u3000lines") << QStringLiteral("AF");
  QTest::newRow("line break and tab") << QStringLiteral("acme\n\tfreight") << QStringLiteral("AF");
}

void SharedViewsTest::initials() {
  QFETCH(QString, name);
  QFETCH(QString, expected);
  QCOMPARE(brand_detail::initials(name), expected);
}

// The colour is picked by the sum of the character codes modulo 5. An empty name sums to 0 and so
// shares its colour with "A"; "B" is 66 % 5 = 1 and "E" is 69 % 5 = 4.
void SharedViewsTest::seedColours() {
  QCOMPARE(brand_detail::seedColor(QString()).rgba(), 0xFF0F5F4Cu);
  QCOMPARE(brand_detail::seedColor(QStringLiteral("A")).rgba(), 0xFF0F5F4Cu);  // 65 % 5 = 0
  QCOMPARE(brand_detail::seedColor(QStringLiteral("B")).rgba(), 0xFF3267A8u);
  QCOMPARE(brand_detail::seedColor(QStringLiteral("E")).rgba(), 0xFF28736Eu);
  // Sums that differ by a multiple of 5 share a colour; the untrimmed name counts.
  QCOMPARE(brand_detail::seedColor(QStringLiteral("F")), brand_detail::seedColor(QStringLiteral("A")));
  QCOMPARE(brand_detail::seedColor(QStringLiteral("Acme")).rgba(), 0xFF28736Eu);   // 374 % 5 = 4
  // The trailing space adds 32 to the sum of 374, which moves the name to another colour. A caller
  // that trims a name in one place only would show two colours for one company.
  QCOMPARE(brand_detail::seedColor(QStringLiteral("Acme ")).rgba(), 0xFF3267A8u);  // 406 % 5 = 1
}

void SharedViewsTest::initialsBoxOfVemtor() {
  CompanyInitialsBox box(QStringLiteral("Vemtor"), 24);
  QCOMPARE(box.initials(), QStringLiteral("V"));
  // "Vemtor": 86+101+109+116+111+114 = 637, 637 % 5 = 2.
  QCOMPARE(box.seedColor().rgba(), 0xFF8B6A23u);
  // The number passed in is half of the side: 24 gives a box of 48x48.
  QCOMPARE(box.size(), QSize(48, 48));
}

void SharedViewsTest::coverWithoutPictureIsGenerated() {
  QWidget page;
  page.setAutoFillBackground(true);
  QPalette black = page.palette();
  // Black adds nothing when a translucent colour is drawn over it, so the start of the gradient
  // should read as the seed times 0.85.
  black.setColor(QPalette::Window, Qt::black);
  page.setPalette(black);
  auto *cover = new GeneratedCover(QStringLiteral("Acme"), QString(), &page);
  cover->resize(400, 200);
  page.resize(400, 200);
  // An empty address means that there is nothing to load, so the generated cover can be checked
  // without waiting.
  QVERIFY(!cover->showsPicture());
  const QImage image = page.grab().toImage();
  // Up to 3 steps in each channel are allowed, for rounding and because the samples lie one pixel
  // inside the corners, where the gradient has already moved a little.
  auto near = [](const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
  };
  // The gradient runs from the name's seed at 85 % (over black here) to the ink colour.
  const QColor seed = brand_detail::seedColor(QStringLiteral("Acme"));
  const QColor start(qRound(seed.red() * 0.85), qRound(seed.green() * 0.85), qRound(seed.blue() * 0.85));
  QVERIFY2(near(image.pixelColor(1, 1), start), qPrintable(image.pixelColor(1, 1).name()));
  QVERIFY2(near(image.pixelColor(398, 198), QColor::fromRgba(kBrandInk)),
           qPrintable(image.pixelColor(398, 198).name()));
  // The truck, white at half strength, 22 from the right and 18 from the bottom: its box holds
  // pixels far lighter than the gradient around it, and nothing of it shows beside it.
  const QRect truck(400 - 22 - 68, 200 - 18 - 68, 68, 68);
  // The drawing fills only part of its box, so the lightest pixel is searched for instead of
  // reading one fixed point.
  int lightest = 0;
  for (int y = truck.top(); y <= truck.bottom(); ++y)
    for (int x = truck.left(); x <= truck.right(); ++x)
      lightest = std::max(lightest, image.pixelColor(x, y).lightness());
  const int around = image.pixelColor(truck.left() - 6, truck.center().y()).lightness();
  // White at half strength lifts a value of 40 to about (40 + 255) / 2 = 147, so a visible truck
  // passes the margin of 60 easily on a dark gradient.
  QVERIFY2(lightest > around + 60, qPrintable(QStringLiteral("%1 vs %2").arg(lightest).arg(around)));
}

void SharedViewsTest::coverRefusesOtherSchemes_data() {
  QTest::addColumn<QString>("url");
  QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
  QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/cover.png");
  QTest::newRow("data") << QStringLiteral("data:image/png;base64,AAAA");
}

void SharedViewsTest::coverRefusesOtherSchemes() {
  QFETCH(QString, url);
  GeneratedCover cover(QStringLiteral("Acme"), url);
  cover.show();
  // The address must already be empty right after construction, so the refusal does not depend on
  // a failed request.
  QVERIFY(cover.pictureUrl().isEmpty());
  QVERIFY(!cover.showsPicture());
}

void SharedViewsTest::coverLoadsItsPicture() {
  // Declared before the covers on the stack, so the server is destroyed after them.
  StandinServer server;
  QVERIFY(server.start());
  // The picture has the same 2:1 shape as the cover of 200x100, so it can fill the cover without
  // being cut or leaving a border.
  QImage red(8, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  server.route("GET", QStringLiteral("/media/cover.png"), StandinResponse::raw(200, png, "image/png"));
  server.route("GET", QStringLiteral("/media/broken.png"), StandinResponse::raw(404, {}, "text/plain"));

  GeneratedCover cover(QStringLiteral("Acme"), server.origin() + QStringLiteral("/media/cover.png"));
  cover.resize(200, 100);
  QTRY_VERIFY(cover.showsPicture());
  // PNG is lossless and the picture has one colour, so the pixel can be compared exactly.
  QCOMPARE(cover.grab().toImage().pixelColor(100, 50), QColor(Qt::red));

  GeneratedCover broken(QStringLiteral("Acme"), server.origin() + QStringLiteral("/media/broken.png"));
  QTRY_COMPARE(server.requestsTo("GET", QStringLiteral("/media/broken.png")).size(), 1);
  // That a picture does not appear cannot be polled for. The test first waits for the request to
  // arrive, then gives the reply a moment to be handled.
  QTest::qWait(50);
  QVERIFY(!broken.showsPicture());

  // More than the cap is dropped, however the picture would decode.
  QImage huge(3000, 3000, QImage::Format_RGB32);
  huge.fill(Qt::blue);
  QByteArray bmp;
  QBuffer hugeBuffer(&bmp);
  hugeBuffer.open(QIODevice::WriteOnly);
  huge.save(&hugeBuffer, "BMP");
  // This guards the test's own premise. BMP stores the pixels uncompressed, at least 3000 * 3000 *
  // 3 = 27,000,000 bytes here; if the cap ever grew beyond the file, the test would fail at this
  // line.
  QVERIFY(bmp.size() > GeneratedCover::kMaxPictureBytes);
  server.route("GET", QStringLiteral("/media/huge.bmp"), StandinResponse::raw(200, bmp, "image/bmp"));
  GeneratedCover tooLarge(QStringLiteral("Acme"), server.origin() + QStringLiteral("/media/huge.bmp"));
  QTRY_COMPARE(server.requestsTo("GET", QStringLiteral("/media/huge.bmp")).size(), 1);
  // The wait is longer than for the missing picture, since far more bytes have to travel before
  // the cover can drop them.
  QTest::qWait(200);
  QVERIFY(!tooLarge.showsPicture());

  // A cover that goes while its picture is on the way takes its request with it.
  StandinResponse slow = StandinResponse::raw(200, png, "image/png");
  slow.delayMs = 300;
  server.route("GET", QStringLiteral("/media/slow.png"), slow);
  auto *leaving = new GeneratedCover(QStringLiteral("Acme"), server.origin() + QStringLiteral("/media/slow.png"));
  QTRY_COMPARE(server.requestsTo("GET", QStringLiteral("/media/slow.png")).size(), 1);
  // The request has reached the server but its answer is held back for 300 ms, so the cover goes
  // in the middle of the load.
  delete leaving;
  // 400 ms outlast the delay of 300, so a late answer would arrive while the event loop still
  // runs. Nothing is compared afterwards: the test passes if the answer does not reach the deleted
  // cover and crash.
  QTest::qWait(400);
}

QTEST_MAIN(SharedViewsTest)
#include "shared_views_test.moc"
