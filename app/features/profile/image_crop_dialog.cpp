#include "features/profile/image_crop_dialog.h"

#include "core/errors.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/await_dialog.h"
#include "shared/busy_spinner.h"
#include "shared/dialog_layout.h"
#include "shared/image_decoder.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QCoro/QCoroFuture>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

constexpr int kPreviewCorner = 8;
constexpr int kSliderSteps = 20;
constexpr int kSliderLabelWidth = 86;
constexpr int kCropSpinner = 18;
// What the dialog leaves free above and below itself in its window.
constexpr int kWindowMargin = 16;
// The height of a window manager's title bar where the window's own frame does not tell it.
constexpr int kTitleBarAllowance = 40;

// A slider position (0 to 20) as the value it stands for, and back.
double zoomAt(int step) { return 1 + step / 10.0; }
double offsetAt(int step) { return -1 + step / 10.0; }

// The outcome of a cut on the worker thread: the bytes or the failure's text.
struct CutOutcome {
  QByteArray bytes;
  QString error;
};

CutOutcome cutNow(const QImage &picture, const CropTarget &target, CropPlacement placement) {
  try {
    return {image_crop::cropImage(picture, target, placement), {}};
  } catch (const std::exception &error) {
    return {{}, errorText(error)};
  }
}

}  // namespace

// ---- Preview.

CropPreview::CropPreview(double aspect, QWidget *parent)
    : QWidget(parent),
      aspect_(aspect),
      spinner_(new BusySpinner(32, this)),
      broken_(new ThemedIcon(
          QStringLiteral("broken_image"), 44, [] { return QColor(Qt::white); }, this)) {
  setObjectName(QStringLiteral("cropPreview"));
  setFixedSize(kWidth, qRound(kWidth / aspect));
  broken_->adjustSize();
  broken_->hide();
  placeMarks();
}

void CropPreview::fitHeight(int maxHeight) {
  const int natural = qRound(kWidth / aspect_);
  const int height = std::clamp(maxHeight, std::min(natural, 120), natural);
  if (height == this->height()) return;
  setFixedSize(std::min(kWidth, qRound(height * aspect_)), height);
  placeMarks();
  update();
}

void CropPreview::placeMarks() {
  spinner_->move((width() - 32) / 2, (height() - 32) / 2);
  broken_->move((width() - broken_->width()) / 2, (height() - broken_->height()) / 2);
}

void CropPreview::setPicture(const QImage &picture) {
  spinner_->hide();
  failed_ = picture.isNull();
  broken_->setVisible(failed_);
  display_ = QPixmap();
  if (!failed_) {
    // Scaled once: the base area (zoom 1) at most kDetail times the frame's device pixels.
    const QRectF base = image_crop::area(QSizeF(picture.size()), aspect_, CropPlacement{});
    const double wanted = kDetail * width() * devicePixelRatioF();
    const double factor = std::min(1.0, wanted / base.width());
    const QImage shown = factor < 1 ? picture.scaled((QSizeF(picture.size()) * factor).toSize().expandedTo(QSize(1, 1)),
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    : picture;
    display_ = QPixmap::fromImage(shown);
  }
  update();
}

void CropPreview::setPlacement(CropPlacement placement) {
  if (placement == placement_) return;
  placement_ = placement;
  update();
}

QRectF CropPreview::shownArea() const {
  if (display_.isNull()) return {};
  return image_crop::area(QSizeF(display_.size()), aspect_, placement_);
}

void CropPreview::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(rect()), kPreviewCorner, kPreviewCorner);
  painter.setClipPath(frame);
  painter.fillRect(rect(), Qt::black);
  // The same area the cut takes, so that what the user frames is what is uploaded.
  if (!display_.isNull()) painter.drawPixmap(QRectF(rect()), display_, shownArea());
}

// ---- Dialog.

ImageCropDialog::ImageCropDialog(Options options, QWidget *parent)
    : QDialog(parent),
      options_(std::move(options)),
      title_(plainLabel()),
      preview_(new CropPreview(options_.target.aspect)),
      cancel_(new QPushButton),
      save_(new QPushButton) {
  setObjectName(QStringLiteral("imageCropDialog"));
  QVBoxLayout *column = dialogColumn(this, DialogKind::ImageCrop, title_);
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->addWidget(preview_, 0, Qt::AlignHCenter);
  column->addSpacing(18 - column->spacing());
  // The names in a column of their own, as wide as the longest at the current text size.
  auto *sliders = new QWidget;
  // The content stays as wide when a short window makes the frame smaller.
  sliders->setMinimumWidth(CropPreview::kWidth);
  auto *grid = new QGridLayout(sliders);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(column->spacing());
  grid->setColumnMinimumWidth(0, kSliderLabelWidth);
  grid->setColumnStretch(1, 1);
  for (Slider which : {Slider::Zoom, Slider::Horizontal, Slider::Vertical}) addSliderRow(grid, which);
  column->addWidget(sliders);
  column->addSpacing(4);
  cancel_->setObjectName(QStringLiteral("cropCancel"));
  save_->setObjectName(QStringLiteral("cropSave"));
  setThemedIcon(save_, QStringLiteral("check"), icon_colour::onPrimary, kCropSpinner);
  saveSpinner_ = new ButtonSpinner(save_, kCropSpinner);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, [this] { runDetached(save(), QStringLiteral("crop the picture")); });
  column->addLayout(dialogButtonRow({.secondary = {cancel_}, .primary = save_}));
  retranslate();
  runDetached(decode(), QStringLiteral("decode the picture"));
}

void ImageCropDialog::addSliderRow(QGridLayout *grid, Slider which) {
  const int row = int(which);
  auto *label = plainLabel();
  applyTextStyle(label, &AppTypography::bodyMedium);
  applyTextWeight(label, 800);
  grid->addWidget(label, row, 0);
  auto *slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, kSliderSteps);
  slider->setPageStep(1);
  slider->setValue(which == Slider::Zoom ? 0 : kSliderSteps / 2);
  slider->setObjectName(which == Slider::Zoom         ? QStringLiteral("cropZoom")
                        : which == Slider::Horizontal ? QStringLiteral("cropHorizontal")
                                                      : QStringLiteral("cropVertical"));
  connect(slider, &QSlider::valueChanged, this, &ImageCropDialog::readSliders);
  grid->addWidget(slider, row, 1);
  sliders_[size_t(which)] = slider;
  sliderLabels_[size_t(which)] = label;
}

void ImageCropDialog::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  const QString title = options_.title ? options_.title(l10n) : QString();
  title_->setText(title);
  setPlainWindowTitle(this, title);
  cancel_->setText(l10n.cancel());
  cancel_->setAccessibleName(l10n.cancel());
  save_->setText(l10n.save());
  save_->setAccessibleName(l10n.save());
  // The slider names are the same in every language.
  const std::array<QString, 3> names = {QStringLiteral("Zoom"), QStringLiteral("Horizontal"),
                                        QStringLiteral("Vertical")};
  for (size_t i = 0; i < names.size(); ++i) {
    sliderLabels_[i]->setText(names[i]);
    sliders_[i]->setAccessibleName(names[i]);
  }
}

void ImageCropDialog::showEvent(QShowEvent *event) {
  // A tall frame (a square picture is 520 high) would push the buttons out of a short window:
  // the frame gets smaller, in its proportions, and the sliders keep their width.
  // The dialog's title bar counts too: a dialog as tall as a window that fills a short screen
  // would put its title bar, and with it the way to move it, above the screen's top edge.
  const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
  const int titleBar = host && host->frameGeometry().height() > host->height()
                           ? host->frameGeometry().height() - host->height()
                           : kTitleBarAllowance;
  const QScreen *shownOn = host && host->screen() ? host->screen() : screen();
  int room = shownOn->availableGeometry().height() - titleBar;
  if (host) room = std::min(room, host->height());
  const int others = sizeHint().height() - preview_->height();
  preview_->fitHeight(room - others - 2 * kWindowMargin);
  QDialog::showEvent(event);
}

void ImageCropDialog::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}

void ImageCropDialog::readSliders() {
  placement_ = CropPlacement{zoomAt(slider(Slider::Zoom)->value()), offsetAt(slider(Slider::Horizontal)->value()),
                             offsetAt(slider(Slider::Vertical)->value())};
  preview_->setPlacement(placement_);
}

void ImageCropDialog::setSaving(bool saving) {
  saving_ = saving;
  cancel_->setEnabled(!saving);
  save_->setEnabled(!saving);
  saveSpinner_->setSpinning(saving);
  if (!saving) setThemedIcon(save_, QStringLiteral("check"), icon_colour::onPrimary, kCropSpinner);
}

QCoro::Task<> ImageCropDialog::decode() {
  QPointer<ImageCropDialog> self(this);
  // Decoded once, its orientation applied: the preview shows this picture and the cut uses it.
  decoding_ = QtConcurrent::run(image_decoder::decode, options_.bytes);
  QFuture<QImage> decoding = decoding_;
  const QImage picture = co_await decoding;
  if (!self) co_return;
  preview_->setPicture(picture);
}

QCoro::Task<> ImageCropDialog::save() {
  if (saving_) co_return;
  QPointer<ImageCropDialog> self(this);
  setSaving(true);
  QFuture<QImage> decoding = decoding_;
  const QImage picture = co_await decoding;
  if (!self) co_return;
  QFuture<CutOutcome> cutting = QtConcurrent::run(cutNow, picture, options_.target, placement_);
  const CutOutcome outcome = co_await cutting;
  if (!self) co_return;
  if (!outcome.error.isEmpty()) {
    MessageBar::show(this, outcome.error);
    setSaving(false);
    co_return;
  }
  result_ = outcome.bytes;
  setSaving(false);
  if (isVisible()) accept();
}

QCoro::Task<std::optional<QByteArray>> ImageCropDialog::ask(QWidget *parent, Options options) {
  auto *dialog = new ImageCropDialog(std::move(options), parent);
  auto read = [](const ImageCropDialog *d) { return std::optional<QByteArray>(d->result()); };
  QCoro::Task<std::optional<QByteArray>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
