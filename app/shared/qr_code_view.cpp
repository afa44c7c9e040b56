/*
 * Shows a text as a QR code in a white box of fixed size. setPayload() encodes the text once into
 * a two-colour image with one pixel per module, and paintEvent() enlarges that image on each
 * repaint. While there is no payload the image is null, so only the box is painted and the spinner
 * sits on it.
 */
#include "shared/qr_code_view.h"

#include "shared/busy_spinner.h"
#include "shared/icons.h"
#include "theme/theme.h"

#include <qrencode.h>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr QRgb kModuleColor = 0xFF093D32;
// Modules of white kept around the symbol inside the code's square; the box's own white inset
// adds to it, so scanners see a quiet zone of about four modules.
constexpr int kQuietModules = 2;
}  // namespace

QrCodeView::QrCodeView(Options options, QWidget *parent)
    : QWidget(parent), options_(options), spinner_(new BusySpinner(36, this)) {
  setObjectName(QStringLiteral("qrCodeView"));
  // The code, the inset on both sides and one pixel of border on each: 230 + 24 + 2 gives 256.
  const int side = options_.codeSize + 2 * kInset + 2;
  setFixedSize(side, side);
  spinner_->move((side - spinner_->width()) / 2, (side - spinner_->height()) / 2);
}

void QrCodeView::setPayload(const std::optional<QString> &payload) {
  if (payload == payload_) return;
  payload_ = payload;
  modules_ = payload ? encode(*payload, options_.brandIcon) : QImage();
  spinner_->setVisible(!payload);
  update();
}

QImage QrCodeView::encode(const QString &text, bool underIcon) {
  const QByteArray utf8 = text.toUtf8();
  // Version 0 lets libqrencode choose the smallest symbol that holds the data at the given
  // correction level.
  QRcode *code = QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0,
                                   underIcon ? QR_ECLEVEL_H : QR_ECLEVEL_M);
  if (!code) return {};
  const int width = code->width;
  const int side = width + 2 * kQuietModules;
  QImage image(side, side, QImage::Format_Mono);
  image.setColor(0, qRgb(255, 255, 255));
  image.setColor(1, kModuleColor);
  image.fill(0);
  // In libqrencode's data the lowest bit of each byte is the module's colour; the other bits are
  // masked off.
  for (int y = 0; y < width; ++y)
    for (int x = 0; x < width; ++x)
      if (code->data[y * width + x] & 1) image.setPixel(x + kQuietModules, y + kQuietModules, 1);
  QRcode_free(code);
  return image;
}

void QrCodeView::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards, so the one-pixel outline, centred on its path, stays inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(box, 8, 8);
  painter.fillPath(outline, Qt::white);
  painter.setPen(QPen(VemtorTheme::current().scheme.outline, 1));
  painter.drawPath(outline);
  if (modules_.isNull()) return;

  // Whole device pixels per module keep every edge sharp for a scanner; the rest of the square
  // stays white around the symbol.
  const qreal dpr = devicePixelRatioF();
  const int deviceSide = qRound(options_.codeSize * dpr);
  // For a 25-module symbol the image is 29 wide; at a ratio of 1, 230 / 29 gives 7 pixels per
  // module and 203 drawn, and the 27 left over are split between the two sides.
  const int module = std::max(1, deviceSide / modules_.width());
  const int drawn = module * modules_.width();
  const QPointF origin(kInset + 1 + (deviceSide - drawn) / (2 * dpr), kInset + 1 + (deviceSide - drawn) / (2 * dpr));
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(origin, QSizeF(drawn / dpr, drawn / dpr)), modules_);

  if (!options_.brandIcon) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF icon((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
  painter.drawPixmap(icon.toRect(), brandIconPixmap(kIconSize, dpr));
}
