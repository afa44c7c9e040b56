// The dialog in which the user frames a company picture before it is uploaded: a preview in the
// frame of the target's proportions, sliders for zoom and the two offsets, Cancel and Save. Save
// cuts the framed area (off the UI thread) and the dialog answers the JPEG bytes.
#pragma once

#include "features/profile/image_crop.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QFuture>
#include <QPixmap>
#include <array>
#include <functional>
#include <optional>

class AppLocalizations;
class BusySpinner;
class ButtonSpinner;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class ThemedIcon;

// The picture as it will be cut: the area of the placement on a copy of the picture scaled
// once for the frame, filling the frame; a slider move only changes which part is drawn.
class CropPreview : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 520;
  // How far the displayed copy may be larger than the frame, so that a zoomed area stays sharp.
  static constexpr double kDetail = 2.0;

  CropPreview(double aspect, QWidget *parent = nullptr);
  // The decoded picture; a null image shows that it could not be read.
  void setPicture(const QImage &picture);
  void setPlacement(CropPlacement placement);
  // At most this high, the frame keeping its proportions.
  void fitHeight(int maxHeight);
  bool hasPicture() const { return !display_.isNull(); }
  bool failed() const { return failed_; }
  // The part of the displayed copy that fills the frame, in its pixels, and the copy's size.
  QRectF shownArea() const;
  QSize displaySize() const { return display_.size(); }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void placeMarks();

  double aspect_;
  QPixmap display_;
  CropPlacement placement_;
  bool failed_ = false;
  BusySpinner *spinner_;
  ThemedIcon *broken_;
};

class ImageCropDialog : public QDialog {
  Q_OBJECT
 public:
  using Text = std::function<QString(const AppLocalizations &)>;
  struct Options {
    Text title;
    QByteArray bytes;
    CropTarget target;
  };
  enum class Slider { Zoom, Horizontal, Vertical };

  ImageCropDialog(Options options, QWidget *parent);

  // Opens the dialog over `parent` and waits: the JPEG bytes, or none when it was cancelled or
  // went away.
  static QCoro::Task<std::optional<QByteArray>> ask(QWidget *parent, Options options);

  CropPlacement placement() const { return placement_; }
  bool saving() const { return saving_; }
  QByteArray result() const { return result_; }
  CropPreview *preview() const { return preview_; }
  QSlider *slider(Slider which) const { return sliders_[size_t(which)]; }
  QPushButton *saveButton() const { return save_; }
  QPushButton *cancelButton() const { return cancel_; }

 protected:
  void changeEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  // The slider's name and the slider in row `which` of `grid`.
  void addSliderRow(QGridLayout *grid, Slider which);
  void retranslate();
  void readSliders();
  void setSaving(bool saving);
  QCoro::Task<> decode();
  QCoro::Task<> save();

  Options options_;
  QFuture<QImage> decoding_;
  CropPlacement placement_;
  bool saving_ = false;
  QByteArray result_;
  QLabel *title_;
  CropPreview *preview_;
  std::array<QSlider *, 3> sliders_{};
  std::array<QLabel *, 3> sliderLabels_{};
  QPushButton *cancel_;
  QPushButton *save_;
  ButtonSpinner *saveSpinner_;
};
