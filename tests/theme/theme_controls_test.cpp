// test-label: frame theme
// The stock controls as the application style sheet draws them, in both themes and at the
// largest text size: a drop-down list opens tall enough for its entries, a disabled menu entry
// is drawn in the disabled text colour, and an unchecked box can be seen on either page.
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The theme is installed for the whole application, not for one widget, so it stays in force after
// the calling test until applyTheme() runs again.
void applyTheme(bool dark, int textPercent) {
  const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
  const DesktopPreferenceTextScaler scaler = DesktopPreferenceTextScaler::fromFontScalePercent(textPercent);
  applyThemeToApplication(theme, scaler);
}

// Takes the largest gap on a single channel, from 0 to 255, not the sum: (10, 20, 30) against (15,
// 60, 25) gives 40. Alpha is ignored.
int channelDistance(const QColor &a, const QColor &b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The pixel of `area` that stands out most from `background`: the solid middle of the text's
// strokes.
QColor strongestInk(const QImage &image, const QRect &area, const QColor &background) {
  // Starting from the background itself means that an area with nothing drawn in it, or an empty
  // one, returns the background, at distance 0 from itself. `area` has to be in the image's own
  // pixel coordinates.
  QColor strongest = background;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Antialiased edges are mixed with the background and so lie closer to it than the middle of
      // a stroke. On a tie the first pixel in row order stays.
      if (channelDistance(pixel, background) > channelDistance(strongest, background)) strongest = pixel;
    }
  return strongest;
}

}  // namespace

// Qt Test runs each test slot once per row of the _data slot with the same name. Each test applies
// its theme before it builds widgets, then measures real geometry or grabbed pixels.
class ThemeControlsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test calls this after each data row, failed ones included, so a dark theme or a 125 % text
  // size does not leak into the next row.
  void cleanup() { applyTheme(false, 100); }
  void dropDownListShowsEveryEntry_data();
  void dropDownListShowsEveryEntry();
  void disabledMenuEntryIsDrawnDisabled_data();
  void disabledMenuEntryIsDrawnDisabled();
  void uncheckedBoxStandsOutFromThePage_data();
  void uncheckedBoxStandsOutFromThePage();
};

void ThemeControlsTest::dropDownListShowsEveryEntry_data() {
  QTest::addColumn<int>("entries");
  QTest::addColumn<bool>("dark");
  QTest::addColumn<int>("textPercent");
  // The zero-based index of the selected entry. The rows select the first entry (0 of 3), the last
  // (4 of 5, 7 of 8) and one in between (3 of 8), since a style may place the list relative to the
  // selected entry.
  QTest::addColumn<int>("current");
  QTest::newRow("3 entries, light") << 3 << false << 100 << 0;
  QTest::newRow("5 entries, dark, 125 %") << 5 << true << 125 << 4;
  QTest::newRow("8 entries, light, 125 %") << 8 << false << 125 << 3;
  QTest::newRow("8 entries, dark, 90 %") << 8 << true << 90 << 7;
}

void ThemeControlsTest::dropDownListShowsEveryEntry() {
  QFETCH(int, entries);
  QFETCH(bool, dark);
  QFETCH(int, textPercent);
  QFETCH(int, current);
  applyTheme(dark, textPercent);
  QWidget window;
  window.resize(600, 500);
  auto *layout = new QVBoxLayout(&window);
  auto *box = new QComboBox;
  for (int i = 0; i < entries; ++i) box->addItem(QStringLiteral("Entry %1").arg(i + 1));
  box->setCurrentIndex(current);
  layout->addWidget(box);
  // The stretch takes the spare height, which keeps the box at the top of the window.
  layout->addStretch(1);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  box->showPopup();
  QAbstractItemView *list = box->view();
  QTRY_VERIFY(list->isVisible());
  // A visible list may still have layout work pending, so the event loop runs a little longer
  // before the rows are measured.
  QTest::qWait(50);
  // No entry hides behind the list's edge or a scroll arrow: nothing to scroll, every row inside.
  QCOMPARE(list->verticalScrollBar()->maximum(), 0);
  // Both this rectangle and visualRect() are in viewport coordinates, so they can be compared
  // directly.
  const QRect shown = list->viewport()->rect();
  for (int row = 0; row < entries; ++row) {
    const QRect entry = list->visualRect(list->model()->index(row, 0));
    QVERIFY2(shown.contains(entry), qPrintable(QStringLiteral("row %1 at %2..%3 of %4")
                                                   .arg(row)
                                                   .arg(entry.top())
                                                   .arg(entry.bottom())
                                                   .arg(shown.height())));
    // The list could be taller than the popup window around it and be cut off there, even with
    // each row inside the viewport. The bottom pixel is therefore also checked against that
    // window: at a height of 200 the last valid y is 199.
    QVERIFY(list->viewport()->mapTo(list->window(), entry.bottomLeft()).y() < list->window()->height());
  }
  // Screenshots are written only when this variable is set. The folder has to exist already,
  // because saving does not create it.
  const QString folder = qEnvironmentVariable("VEMTOR_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    QPixmap look(window.width(), window.height());
    window.render(&look);
    {
      // The inner scope ends the painter before the pixmap is saved.
      QPainter painter(&look);
      // The popup is a window of its own, which window.render() leaves out. The difference between
      // the two global origins puts it where it appears on screen: a list at (110, 140) over a
      // window at (100, 100) is drawn at (10, 40).
      list->window()->render(&painter, list->window()->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()));
    }
    look.save(folder + QStringLiteral("/drop-down-") + QString::fromLatin1(QTest::currentDataTag()) + ".png");
  }
  box->hidePopup();
}

void ThemeControlsTest::disabledMenuEntryIsDrawnDisabled_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

void ThemeControlsTest::disabledMenuEntryIsDrawnDisabled() {
  QFETCH(bool, dark);
  applyTheme(dark, 100);
  // Read after applyTheme(), so that the expected colours belong to the theme being drawn.
  const ColorScheme &scheme = VemtorTheme::current().scheme;
  QMenu menu;
  QAction *usable = menu.addAction(QStringLiteral("Change role"));
  QAction *unusable = menu.addAction(QStringLiteral("Remove member"));
  unusable->setEnabled(false);
  // popup() returns at once, while exec() would block here until the menu closed.
  menu.popup(QPoint(40, 40));
  QVERIFY(QTest::qWaitForWindowExposed(&menu));
  const QImage image = menu.grab().toImage();
  const QColor background = scheme.surfaceContainer;

  // actionGeometry() is relative to the menu, as is the grabbed image, so the rectangle needs no
  // mapping.
  const QColor enabledInk = strongestInk(image, menu.actionGeometry(usable), background);
  const QColor disabledInk = strongestInk(image, menu.actionGeometry(unusable), background);
  // The enabled entry in the text colour, the disabled one in that colour at 38 %, as the
  // palette's disabled text.
  const QColor disabledText = blend(background, scheme.onSurface, 0.38);
  // The tolerance of 24 leaves room for thin strokes that never reach the full text colour. It
  // still separates the two states: black at 38 % over white is about 158, so an entry left in
  // full black would miss by 158.
  QVERIFY2(channelDistance(enabledInk, scheme.onSurface) <= 24, qPrintable(enabledInk.name()));
  QVERIFY2(channelDistance(disabledInk, disabledText) <= 24,
           qPrintable(disabledInk.name() + QStringLiteral(" instead of ") + disabledText.name()));
  menu.close();
}

void ThemeControlsTest::uncheckedBoxStandsOutFromThePage_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

void ThemeControlsTest::uncheckedBoxStandsOutFromThePage() {
  QFETCH(bool, dark);
  applyTheme(dark, 100);
  QWidget page;
  page.resize(300, 80);
  auto *layout = new QVBoxLayout(&page);
  auto *box = new QCheckBox(QStringLiteral("Add doodles"));
  layout->addWidget(box);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QStyleOptionButton option;
  option.initFrom(box);
  // The style works out the indicator from the box's laid-out size, so the page has to be shown
  // first. Searching this rectangle alone keeps the label's dark text from passing for the
  // outline.
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  const QColor pageColour = VemtorTheme::current().scaffoldBackground;
  const QImage image = box->grab().toImage();
  // The box's outline, not only its label, can be told from the page.
  const QColor outline = strongestInk(image, indicator, pageColour);
  // On a page of #F3F5F2, for example, a neutral grey outline passes at 155 or darker, as 245 -
  // 155 = 90 on the green channel.
  QVERIFY2(channelDistance(outline, pageColour) >= 90, qPrintable(outline.name() + " on " + pageColour.name()));

  // Checking the box does not move the indicator, so the same rectangle serves for the second
  // grab.
  box->setChecked(true);
  const QColor checked = strongestInk(box->grab().toImage(), indicator, pageColour);
  QVERIFY2(channelDistance(checked, pageColour) >= 90, qPrintable(checked.name()));
}

// Creates the QApplication that widgets need and runs the slots. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ThemeControlsTest)
#include "theme_controls_test.moc"
