// test-label: profile
// The cut of a company picture for upload and the crop dialog around it: which area the sliders
// choose, the exact JPEG output, unreadable bytes, and a preview that shows what the cut takes.
#include "features/profile/image_crop.h"
#include "core/errors.h"
#include "features/profile/image_crop_dialog.h"
#include "l10n/app_localizations_scope.h"
#include "shared/message_bar.h"

#include <QBuffer>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

Q_DECLARE_METATYPE(CropPlacement)

namespace {

const QList<QColor> kColours = {QColor(0xD0, 0x20, 0x20), QColor(0x20, 0xA0, 0x30), QColor(0x20, 0x40, 0xD0),
                                QColor(0xE0, 0xC0, 0x20), QColor(0x90, 0x20, 0xA0), QColor(0x20, 0xB0, 0xB0),
                                QColor(0xF0, 0x80, 0x30), QColor(0x60, 0x60, 0x60), QColor(0xF0, 0xF0, 0xF0)};

// A picture in `columns` x `rows` cells of the colours above, row by row.
QImage cells(QSize size, int columns, int rows) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const QRectF cell(size.width() * column / double(columns), size.height() * row / double(rows),
                        size.width() / double(columns), size.height() / double(rows));
      painter.fillRect(cell, kColours[row * columns + column]);
    }
  return image;
}

QByteArray encoded(const QImage &image, const char *format = "PNG") {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out;
}

bool near(const QColor &a, const QColor &b) {
  return qAbs(a.red() - b.red()) <= 40 && qAbs(a.green() - b.green()) <= 40 && qAbs(a.blue() - b.blue()) <= 40;
}

// Whether the JPEG is baseline: a start-of-frame marker 0xC0 and no progressive 0xC2.
bool isBaselineJpeg(const QByteArray &bytes) {
  return bytes.startsWith("\xFF\xD8") && bytes.contains("\xFF\xC0") && !bytes.contains("\xFF\xC2");
}

}  // namespace

class ImageCropTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void cutTakesTheFramedArea_data();
  void cutTakesTheFramedArea();
  void undecodableBytesFail();
  void previewShowsWhatTheCutTakes_data();
  void previewShowsWhatTheCutTakes();
};

void ImageCropTest::cutTakesTheFramedArea_data() {
  QTest::addColumn<QImage>("picture");
  QTest::addColumn<double>("aspect");
  QTest::addColumn<QSize>("output");
  QTest::addColumn<CropPlacement>("placement");
  // The colours at the output's top, bottom, left and right edge (half way along each).
  QTest::addColumn<QList<QColor>>("edges");
  const double cover = 16.0 / 7.0;
  const QSize coverSize(1600, 700);
  const QSize square(640, 640);
  const QList<QColor> &c = kColours;
  // Four horizontal bands: the cover's area is 437.5 high and the vertical offset moves it.
  const QImage stripes = cells(QSize(1000, 1000), 1, 4);
  QTest::newRow("cover of a square, top")
      << stripes << cover << coverSize << CropPlacement{1, 0, -1} << QList<QColor>{c[0], c[1], c[0], c[0]};
  QTest::newRow("cover of a square, middle")
      << stripes << cover << coverSize << CropPlacement{1, 0, 0} << QList<QColor>{c[1], c[2], QColor(), QColor()};
  // 562.5 rounds to 563, and 563 + 438 would pass the bottom by a row.
  QTest::newRow("cover of a square, bottom")
      << stripes << cover << coverSize << CropPlacement{1, 0, 1} << QList<QColor>{c[2], c[3], c[3], c[3]};
  // Three vertical bands: the square is one band, chosen by the horizontal offset.
  const QImage wide = cells(QSize(3000, 1000), 3, 1);
  QTest::newRow("profile of a wide picture, left")
      << wide << 1.0 << square << CropPlacement{1, -1, 0} << QList<QColor>{c[0], c[0], c[0], c[0]};
  QTest::newRow("profile of a wide picture, right")
      << wide << 1.0 << square << CropPlacement{1, 1, 0} << QList<QColor>{c[2], c[2], c[2], c[2]};
  QTest::newRow("zoom 3 at the bottom-right third") << cells(QSize(900, 900), 3, 3) << 1.0 << square
                                                    << CropPlacement{3, 1, 1} << QList<QColor>{c[8], c[8], c[8], c[8]};
  // A 100.5-pixel square at x 899.5 of 1000: rounded on their own, 900 + 101 passes the edge.
  QTest::newRow("half-pixel area at the far edges") << cells(QSize(1000, 201), 1, 1) << 1.0 << square
                                                    << CropPlacement{2, 1, 1} << QList<QColor>{c[0], c[0], c[0], c[0]};
  QTest::newRow("smaller than the output") << cells(QSize(80, 35), 2, 1) << cover << coverSize << CropPlacement{}
                                           << QList<QColor>{QColor(), QColor(), c[0], c[1]};
}

void ImageCropTest::cutTakesTheFramedArea() {
  QFETCH(QImage, picture);
  QFETCH(double, aspect);
  QFETCH(QSize, output);
  QFETCH(CropPlacement, placement);
  QFETCH(QList<QColor>, edges);
  const QByteArray jpeg = image_crop::cropImage(encoded(picture), CropTarget{aspect, output}, placement);
  QVERIFY(isBaselineJpeg(jpeg));
  const QImage cut = QImage::fromData(jpeg, "JPEG");
  QCOMPARE(cut.size(), output);
  const QList<QPoint> points = {{output.width() / 2, 2},
                                {output.width() / 2, output.height() - 3},
                                {2, output.height() / 2},
                                {output.width() - 3, output.height() / 2}};
  for (qsizetype i = 0; i < points.size(); ++i) {
    if (!edges[i].isValid()) continue;
    const QColor seen = cut.pixelColor(points[i]);
    if (!near(seen, edges[i]))
      QFAIL(qPrintable(QStringLiteral("edge %1: %2 instead of %3").arg(i).arg(seen.name(), edges[i].name())));
  }
}

void ImageCropTest::undecodableBytesFail() {
  const CropTarget target{1.0, QSize(640, 640)};
  try {
    image_crop::cropImage(QByteArray("%PDF-1.4 not a picture"), target, CropPlacement{});
    QFAIL("no failure");
  } catch (const AppError &error) {
    QCOMPARE(error.message(), QStringLiteral("Unsupported image file."));
  }
  // In the dialog the text goes to its message bar and the dialog stays open for Cancel.
  QWidget root;
  new AppLocalizationsScope(&root, QLocale(QLocale::English));
  root.show();
  auto *dialog = new ImageCropDialog(
      {[](const AppLocalizations &) { return QStringLiteral("Edit cover"); }, QByteArray("not a picture"), target},
      &root);
  dialog->show();
  QTRY_VERIFY(dialog->preview()->failed());
  dialog->saveButton()->click();
  QTRY_VERIFY(MessageBar::current(dialog));
  QCOMPARE(MessageBar::current(dialog)->text(), QStringLiteral("Unsupported image file."));
  QTRY_VERIFY(!dialog->saving());
  QVERIFY(dialog->isVisible());
  QVERIFY(dialog->saveButton()->isEnabled());
}

void ImageCropTest::previewShowsWhatTheCutTakes_data() {
  QTest::addColumn<int>("horizontal");  // the slider's position, 0 to 20
  QTest::addColumn<int>("band");
  QTest::newRow("right") << 20 << 2;
  QTest::newRow("left") << 0 << 0;
}

void ImageCropTest::previewShowsWhatTheCutTakes() {
  QFETCH(int, horizontal);
  QFETCH(int, band);
  QWidget root;
  new AppLocalizationsScope(&root, QLocale(QLocale::English));
  root.show();
  const QImage wide = cells(QSize(3000, 1000), 3, 1);
  auto *dialog = new ImageCropDialog({[](const AppLocalizations &) { return QStringLiteral("Edit profile picture"); },
                                      encoded(wide, "JPEG"), CropTarget{1.0, QSize(640, 640)}},
                                     &root);
  dialog->show();
  QTRY_VERIFY(dialog->preview()->hasPicture());
  dialog->slider(ImageCropDialog::Slider::Horizontal)->setValue(horizontal);
  const QImage shown = dialog->preview()->grab().toImage();
  for (const QPoint point :
       {QPoint(20, shown.height() / 2), shown.rect().center(), QPoint(shown.width() - 20, shown.height() / 2)})
    QVERIFY2(near(shown.pixelColor(point), kColours[band]), qPrintable(shown.pixelColor(point).name()));
  // And the bytes that Save answers are that band too.
  QSignalSpy accepted(dialog, &QDialog::accepted);
  dialog->saveButton()->click();
  QTRY_COMPARE(accepted.size(), 1);
  const QImage cut = QImage::fromData(dialog->result(), "JPEG");
  QCOMPARE(cut.size(), QSize(640, 640));
  QVERIFY(near(cut.pixelColor(20, 320), kColours[band]));
  QVERIFY(near(cut.pixelColor(620, 320), kColours[band]));
}

QTEST_MAIN(ImageCropTest)
#include "image_crop_test.moc"
