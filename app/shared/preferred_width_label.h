// A wrapping text of a message box: as wide as its longest line (up to the box's limit) where
// there is room, and wrapped narrower in a narrow view instead of pushing the box out of sight.
#pragma once

#include <QLabel>
#include <algorithm>

class PreferredWidthLabel : public QLabel {
 public:
  // `minimumWidth` is the narrowest the text wraps to.
  explicit PreferredWidthLabel(const QString &text, int minimumWidth, QWidget *parent = nullptr)
      : QLabel(parent), minimum_(minimumWidth), preferred_(minimumWidth) {
    // Its texts are often not ours (a file's name, a reason someone wrote).
    setTextFormat(Qt::PlainText);
    setText(text);
  }
  void setPreferredWidth(int width) {
    preferred_ = width;
    updateGeometry();
  }
  QSize sizeHint() const override { return {preferred_, heightForWidth(preferred_)}; }
  QSize minimumSizeHint() const override {
    const int width = std::min(preferred_, minimum_);
    return {width, heightForWidth(width)};
  }

 private:
  int minimum_;
  int preferred_;
};
