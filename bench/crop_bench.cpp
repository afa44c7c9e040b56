// A company cover cut from a 6000 x 4000 JPEG photo as the crop dialog's Save does it: decode
// (orientation applied, bounded to 4096 a side), cut and resize to 1600 x 700, JPEG encode, and
// the total, against the 600 ms target; and the dialog preview's repaint for one slider step,
// against 4 ms. Medians of several runs are judged: on a shared machine the worst one mostly
// measures the load.
#include "features/profile/image_crop.h"
#include "features/profile/image_crop_dialog.h"
#include "shared/image_decoder.h"
#include "theme/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 7;
constexpr int kSteps = 60;
constexpr double kTotalTargetMs = 600.0;
constexpr double kStepTargetMs = 4.0;

// A photo-like picture: gradients under many small shapes, so that JPEG has detail to code.
QByteArray photo() {
  QImage image(6000, 4000, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 6000, 4000);
  sky.setColorAt(0, QColor(0x6A, 0x9F, 0xC8));
  sky.setColorAt(1, QColor(0x2A, 0x4F, 0x3B));
  painter.fillRect(image.rect(), sky);
  QRandomGenerator random(52);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 6000; ++i) {
    painter.setBrush(QColor::fromRgb(random.generate() | 0xFF000000u));
    painter.drawEllipse(
        QRectF(random.bounded(6000), random.bounded(4000), 8 + random.bounded(120), 8 + random.bounded(120)));
  }
  painter.end();
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 90);
  return out;
}

double median(QList<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double timed(const std::function<void()> &work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  VemtorTheme::setCurrent(buildVemtorTheme());
  const QByteArray bytes = photo();
  const CropTarget cover{16.0 / 7.0, QSize(1600, 700)};
  const CropPlacement placement{1.4, 0.3, -0.5};

  QList<double> decode, cut, encode, total;
  QImage picture;
  for (int run = 0; run < kRuns; ++run) {
    QImage scaled;
    decode.append(timed([&] { picture = image_decoder::decode(bytes); }));
    cut.append(timed([&] { scaled = image_crop::cutAndScale(picture, cover, placement); }));
    encode.append(timed([&] { (void)image_crop::encodeJpeg(scaled); }));
    total.append(timed([&] { (void)image_crop::cropImage(bytes, cover, placement); }));
  }
  std::printf("cover from a 6000x4000 JPEG (%.1f MB): decode %.1f ms, cut and resize %.1f ms, encode %.1f ms\n",
              bytes.size() / 1e6, median(decode), median(cut), median(encode));
  std::printf("  total %.1f ms (target %.0f ms) %s\n", median(total), kTotalTargetMs,
              median(total) <= kTotalTargetMs ? "ok" : "OVER");

  CropPreview preview(cover.aspect);
  preview.setPicture(picture);
  QImage screen(preview.size(), QImage::Format_ARGB32_Premultiplied);
  QList<double> steps;
  for (int i = 0; i < kSteps; ++i) {
    // One slider step at a time, as a drag moves it.
    preview.setPlacement(CropPlacement{1 + (i % 21) / 10.0, -1 + (i % 21) / 10.0, 0});
    steps.append(timed([&] { preview.render(&screen); }));
  }
  std::printf("preview repaint per slider step: median %.2f ms, worst %.2f ms (target %.1f ms) %s\n", median(steps),
              *std::max_element(steps.begin(), steps.end()), kStepTargetMs,
              median(steps) <= kStepTargetMs ? "ok" : "OVER");
  return 0;
}
