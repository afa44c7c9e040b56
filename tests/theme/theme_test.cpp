// test-label: frame
// The colour schemes generated from the brand seed, the two themes and the typography.
#include "theme/theme.h"
#include "theme/app_typography.h"
#include "theme/color_scheme.h"
#include "theme/hct.h"
#include "theme/media_query.h"

#include <QTest>
#include <QWidget>
#include <cmath>

namespace {

// Largest difference of one channel between two colours.
int channelDistance(QRgb a, QRgb b) {
  // Alpha takes no part: 0xFF343DFF against 0xFF353BFF gives 2, from the green channel.
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

// The slots share no fields and install no application theme; each builds the values it checks, so
// they do not depend on their order. They climb from the colour model through palettes and schemes
// to the finished themes, then cover typography, text scaling and fonts.
class ThemeTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void hctOfKnownColours_data();
  void hctOfKnownColours();
  void tonalPaletteMatchesPublishedTones_data();
  void tonalPaletteMatchesPublishedTones();
  void seedPaletteKeepsHueAndTone_data();
  void seedPaletteKeepsHueAndTone();
  void themesCarryTheBrandColours();
  void schemeRolesFollowBrightness();
  void windowClasses_data();
  void windowClasses();
  void typographyAdaptsOnlyLargeTitle();
  void typographyLerp();
  void textScaler();
  void fontScaleIsClamped_data();
  void fontScaleIsClamped();
  void typographyOfWidgetFollowsCanvas();
  void scaledFontKeepsTheSizesUnit();
};

void ThemeTest::hctOfKnownColours_data() {
  // QFETCH has to name the same type as the column. QRgb is an unsigned int, so uint fits both
  // here and in Hct::fromArgb().
  QTest::addColumn<uint>("argb");
  QTest::addColumn<double>("hue");
  QTest::addColumn<double>("chroma");
  QTest::addColumn<double>("tone");
  // Reference values of the published colour appearance model.
  QTest::newRow("red") << 0xFFFF0000u << 27.408 << 113.357 << 53.233;
  QTest::newRow("green") << 0xFF00FF00u << 142.139 << 108.410 << 87.737;
  QTest::newRow("blue") << 0xFF0000FFu << 282.788 << 87.230 << 32.302;
  // White is not quite neutral in this model: its chroma is 2.869 rather than 0, so a shortcut
  // that gave greys no chroma would fail this row.
  QTest::newRow("white") << 0xFFFFFFFFu << 209.492 << 2.869 << 100.0;
}

void ThemeTest::hctOfKnownColours() {
  QFETCH(uint, argb);
  QFETCH(double, hue);
  QFETCH(double, chroma);
  QFETCH(double, tone);
  const Hct hct = Hct::fromArgb(argb);
  // The hue is compared as a plain number, with no wrap at 360: 359.999 against 0.001 would fail.
  // Any new row should therefore have a hue well away from 0.
  QVERIFY2(std::abs(hct.hue - hue) < 0.01, qPrintable(QString::number(hct.hue)));
  QVERIFY2(std::abs(hct.chroma - chroma) < 0.01, qPrintable(QString::number(hct.chroma)));
  QVERIFY2(std::abs(hct.tone - tone) < 0.01, qPrintable(QString::number(hct.tone)));
}

void ThemeTest::tonalPaletteMatchesPublishedTones_data() {
  QTest::addColumn<int>("tone");
  QTest::addColumn<uint>("expected");
  // The published tones of the palette of pure blue: a hard case, most tones lie on the gamut edge.
  const QList<QPair<int, uint>> tones{{0, 0xFF000000},  {10, 0xFF00006E}, {20, 0xFF0001AC}, {30, 0xFF0000EF},
                                      {40, 0xFF343DFF}, {50, 0xFF5A64FF}, {60, 0xFF7C84FF}, {70, 0xFF9DA3FF},
                                      {80, 0xFFBEC2FF}, {90, 0xFFE0E0FF}, {95, 0xFFF1EFFF}, {99, 0xFFFFFBFF},
                                      {100, 0xFFFFFFFF}};
  // addRow() formats its name like printf, giving "tone 40" and so on, so a failure names the
  // tone.
  for (const auto &[tone, argb] : tones) QTest::addRow("tone %d", tone) << tone << argb;
}

void ThemeTest::tonalPaletteMatchesPublishedTones() {
  QFETCH(int, tone);
  QFETCH(uint, expected);
  // One palette built from pure blue serves the whole table; only the tone changes. Blue's own
  // tone is about 32.3, so no row simply returns the source colour.
  const TonalPalette palette = TonalPalette::fromArgb(0xFF0000FF);
  const QRgb actual = palette.tone(tone);
  // One step of rounding either way is within what the published solver itself allows.
  QVERIFY2(channelDistance(actual, expected) <= 1,
           qPrintable(QStringLiteral("%1 vs %2").arg(actual, 8, 16).arg(expected, 8, 16)));
}

void ThemeTest::seedPaletteKeepsHueAndTone_data() {
  QTest::addColumn<int>("tone");
  // Tones 0 and 100 are absent because black and white have no meaningful hue to compare with the
  // seed's.
  for (int tone : {10, 20, 30, 40, 50, 60, 70, 80, 90, 95}) QTest::addRow("tone %d", tone) << tone;
}

void ThemeTest::seedPaletteKeepsHueAndTone() {
  QFETCH(int, tone);
  const Hct seed = Hct::fromArgb(kBrandSeed);
  // Only the hue comes from the seed; the chroma is fixed at 36, whatever the seed's own chroma
  // is.
  const TonalPalette primary(seed.hue, 36);
  // A round trip: the palette's colour, already rounded to 8 bits per channel, is measured again.
  // The tolerances below absorb that rounding.
  const Hct got = Hct::fromArgb(primary.tone(tone));
  QVERIFY2(std::abs(got.tone - tone) < 0.5, qPrintable(QString::number(got.tone)));
  QVERIFY2(std::abs(got.hue - seed.hue) < 2.0, qPrintable(QString::number(got.hue)));
  // Chroma has only an upper bound. Very dark and very light colours cannot always reach 36 within
  // sRGB, so a duller colour is accepted there as long as tone and hue hold.
  QVERIFY2(got.chroma < 36.0 + 1.0, qPrintable(QString::number(got.chroma)));
}

void ThemeTest::themesCarryTheBrandColours() {
  const VemtorTheme light = buildVemtorTheme();
  const VemtorTheme dark = buildVemtorDarkTheme();
  // These are exact matches, with no tolerance. The themes do not take each role as fromSeed()
  // generates it: the light surface here is pure white, tone 100, while the generated one has tone
  // 98.
  QCOMPARE(light.scheme.primary.rgba(), 0xFF0F5F4Cu);
  QCOMPARE(dark.scheme.primary.rgba(), 0xFF28B487u);
  QCOMPARE(light.scheme.secondary.rgba(), 0xFFC67521u);
  QCOMPARE(dark.scheme.secondary.rgba(), 0xFFE0A24Au);
  QCOMPARE(light.scheme.surface.rgba(), 0xFFFFFFFFu);
  QCOMPARE(dark.scheme.surface.rgba(), 0xFF1B2220u);
  QCOMPARE(light.scaffoldBackground.rgba(), 0xFFF3F5F2u);
  QCOMPARE(dark.scaffoldBackground.rgba(), 0xFF111715u);
  QCOMPARE(light.border.rgba(), 0xFFDCE4DEu);
  QCOMPARE(dark.fieldFill.rgba(), 0xFF151B19u);
  QCOMPARE(light.appBarForeground.rgba(), 0xFF093D32u);
  QCOMPARE(light.ink.rgba(), kBrandInk);
  QCOMPARE(light.muted.rgba(), kBrandMuted);
  // The dark scheme is still generated from the brand seed: its primary container is a dark
  // green of the seed's hue, not a shade of the dark primary.
  const Hct seed = Hct::fromArgb(kBrandSeed);
  const Hct container = Hct::fromArgb(dark.scheme.primaryContainer.rgba());
  QVERIFY(std::abs(container.hue - seed.hue) < 2.0);
  QVERIFY(std::abs(container.tone - 30) < 0.5);
  // The palette's window colour has to be the scaffold background, so that plain widgets painted
  // from the palette match the page.
  QCOMPARE(light.palette().color(QPalette::Window), light.scaffoldBackground);
  // has_value() comes first, so an empty typography fails the check instead of being dereferenced.
  QVERIFY(light.typography.has_value() && *light.typography == AppTypography::defaults());
  QCOMPARE(light.fontFamilyFallback, QStringList{QStringLiteral("Noto Sans Variable")});
}

// The same seed gives both schemes; brightness decides which tone a role takes. Primary goes from
// 40 in light to 80 in dark, and surface from 98 to 6.
void ThemeTest::schemeRolesFollowBrightness() {
  const ColorScheme light = ColorScheme::fromSeed(kBrandSeed, false);
  const ColorScheme dark = ColorScheme::fromSeed(kBrandSeed, true);
  // L* is the same scale as the tone in Hct. It is read back from the finished 8-bit colour, hence
  // the margin of 0.5 in the checks.
  auto tone = [](const QColor &c) { return color_math::lstarFromArgb(c.rgba()); };
  QVERIFY(std::abs(tone(light.primary) - 40) < 0.5);
  QVERIFY(std::abs(tone(dark.primary) - 80) < 0.5);
  QVERIFY(std::abs(tone(light.surface) - 98) < 0.5);
  QVERIFY(std::abs(tone(dark.surface) - 6) < 0.5);
  QVERIFY(std::abs(tone(light.onSurface) - 10) < 0.5);
  QVERIFY(std::abs(tone(dark.outlineVariant) - 30) < 0.5);
  QVERIFY(std::abs(tone(light.surfaceContainerHighest) - 90) < 0.5);
  QVERIFY(std::abs(tone(dark.surfaceContainerHighest) - 22) < 0.5);
  // The error palette keeps its own red hue whatever the seed.
  QVERIFY(std::abs(Hct::fromArgb(light.error.rgba()).hue - 25) < 2.5);
}

void ThemeTest::windowClasses_data() {
  QTest::addColumn<double>("width");
  QTest::addColumn<AppWindowClass>("expected");
  QTest::addColumn<double>("largeTitle");
  // The lower bound of each class is inclusive: 599 is compact, 600 medium and 1024 expanded. The
  // large title depends on the class too, with 32 for compact and medium and 30 for expanded.
  QTest::newRow("599") << 599.0 << AppWindowClass::compact << 32.0;
  QTest::newRow("600") << 600.0 << AppWindowClass::medium << 32.0;
  QTest::newRow("1023") << 1023.0 << AppWindowClass::medium << 32.0;
  // A fractional width just below the limit must not be rounded up to 1024 and so become expanded.
  QTest::newRow("1023.9") << 1023.9 << AppWindowClass::medium << 32.0;
  QTest::newRow("1024") << 1024.0 << AppWindowClass::expanded << 30.0;
  // Every ordered comparison with NaN is false, so the result depends on which way round the width
  // is tested. This row pins it to expanded.
  QTest::newRow("not a number") << std::nan("") << AppWindowClass::expanded << 30.0;
}

void ThemeTest::windowClasses() {
  QFETCH(double, width);
  QFETCH(AppWindowClass, expected);
  QFETCH(double, largeTitle);
  // Comparing the names makes a failure print the class instead of a bare number.
  QCOMPARE(toString(windowClassForWidth(width)), toString(expected));
  QCOMPARE(AppTypography::defaults().forWindowClass(windowClassForWidth(width)).largeTitle.size, largeTitle);
}

void ThemeTest::typographyAdaptsOnlyLargeTitle() {
  const AppTypography &base = AppTypography::defaults();
  const AppTypography expanded = base.forWindowClass(AppWindowClass::expanded);
  QCOMPARE(expanded.largeTitle.weight, 700);
  // The height has to hold a value here, since it is dereferenced without a check.
  QCOMPARE(*expanded.largeTitle.height, 1.15);
  // Putting the base large title back into the expanded typography must give the base again, which
  // proves that no other compared style was changed.
  QCOMPARE(expanded.withLargeTitle(base.largeTitle), base);
  QCOMPARE(toString(AppWindowClass::medium), QStringLiteral("AppWindowClass.medium"));
  const auto tt = base.textTheme();
  QCOMPARE(tt.displaySmall, base.largeTitle);
  QCOMPARE(tt.titleSmall.weight, 600);
  QCOMPARE(tt.titleSmall.size, 16.0);
  QCOMPARE(tt.labelSmall, base.badgeLabel);
}

void ThemeTest::typographyLerp() {
  const AppTypography &base = AppTypography::defaults();
  // With no other typography to move towards, the base comes back unchanged, even at t = 0.3.
  QCOMPARE(base.lerp(nullptr, 0.3), base);
  // Between two equal ends t must make no difference, including at the limits 0 and 1.
  for (double t : {0.0, 0.25, 0.5, 1.0}) QCOMPARE(base.lerp(&base, t), base);
  const AppTypography expanded = base.forWindowClass(AppWindowClass::expanded);
  // The large title is 32 in the base and 30 in the expanded typography, so halfway is 31.
  QCOMPARE(base.lerp(&expanded, 0.5).largeTitle.size, 31.0);
}

void ThemeTest::textScaler() {
  const auto scaler = DesktopPreferenceTextScaler::fromFontScalePercent(125);
  // 125 % is a factor of 1.25, and 16 × 1.25 = 20.
  QCOMPARE(scaler.scale(16), 20.0);
  // The optional second argument is the system's own scale, which is multiplied in: 1.00 × 1.1 =
  // 1.1.
  QCOMPARE(DesktopPreferenceTextScaler::fromFontScalePercent(100, 1.1).textScaleFactor(), 1.1);
  QVERIFY(DesktopPreferenceTextScaler::fromFontScalePercent(125) == scaler);
  QVERIFY(!(DesktopPreferenceTextScaler::fromFontScalePercent(120) == scaler));
  QCOMPARE(AppTypography::defaults().messageText.font(scaler).pixelSize(), 20);
}

// The percentage is held between 90 and 125, so 0 and -40 both give 0.9 and 5000 gives 1.25.
// Within that range it is not snapped to an offered step: 115 stays 1.15.
void ThemeTest::fontScaleIsClamped_data() {
  QTest::addColumn<int>("percent");
  QTest::addColumn<double>("factor");
  QTest::newRow("zero") << 0 << 0.9;
  QTest::newRow("negative") << -40 << 0.9;
  QTest::newRow("89") << 89 << 0.9;
  QTest::newRow("smallest offered") << 90 << 0.9;
  QTest::newRow("default") << 100 << 1.0;
  QTest::newRow("between offered") << 115 << 1.15;
  QTest::newRow("largest offered") << 125 << 1.25;
  QTest::newRow("126") << 126 << 1.25;
  QTest::newRow("150") << 150 << 1.25;
  QTest::newRow("5000") << 5000 << 1.25;
}

void ThemeTest::fontScaleIsClamped() {
  QFETCH(int, percent);
  QFETCH(double, factor);
  // The system scale of 1.2 is passed along to show that the clamp covers the user's percentage
  // alone. At 5000 % the factor stops at 1.25 while systemScale() still returns 1.2.
  const auto scaler = DesktopPreferenceTextScaler::fromFontScalePercent(percent, 1.2);
  QCOMPARE(scaler.factor(), factor);
  QCOMPARE(scaler.systemScale(), 1.2);
}

void ThemeTest::typographyOfWidgetFollowsCanvas() {
  QWidget canvas;
  // The child is given no media data of its own, so of() has to find what was provided on its
  // parent.
  QWidget child(&canvas);
  MediaData::provide(&canvas, {QSizeF(1024, 700), {}});
  QCOMPARE(AppTypography::of(&child).largeTitle.size, 30.0);
  // Providing again replaces the earlier size, and the next of() must see it: one unit narrower is
  // medium, so the title goes from 30 back to 32.
  MediaData::provide(&canvas, {QSizeF(1023, 700), {}});
  QCOMPARE(AppTypography::of(&child).largeTitle.size, 32.0);
}

// The theme's fonts are sized in pixels; a smaller line of text must shrink them too, and a font
// sized in points keeps points.
void ThemeTest::scaledFontKeepsTheSizesUnit() {
  QFont pixels;
  pixels.setPixelSize(20);
  const QFont smallPixels = scaledFont(pixels, 0.85);
  // 20 × 0.85 = 17 pixels.
  QCOMPARE(smallPixels.pixelSize(), 17);

  QFont points;
  points.setPointSizeF(10);
  const QFont smallPoints = scaledFont(points, 0.9);
  QCOMPARE(smallPoints.pointSizeF(), 9.0);
  // QFont reports a pixel size of -1 when its size was set in points, so this shows that the unit
  // was kept.
  QCOMPARE(smallPoints.pixelSize(), -1);

  // 20 × 0.01 is 0.2, which would round to 0, a size QFont does not accept. The result is
  // therefore held at one pixel or more.
  QCOMPARE(scaledFont(pixels, 0.01).pixelSize(), 1);
}

// The canvas test creates widgets, so the generated main() has to set up a QApplication; including
// the QWidget header along with QTest brings that about.
QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
