// Text on at most a given number of lines, the last one cut with an ellipsis; it takes the
// inherited font and a palette role for its colour, so it follows theme and text size.
#pragma once

#include <QPalette>
#include <QWidget>

class ElidedText : public QWidget {
  Q_OBJECT
 public:
  explicit ElidedText(int maxLines = 1, QWidget *parent = nullptr);
  void setText(const QString &text);
  QString text() const { return text_; }
  // The lines as drawn at the current width.
  QStringList visibleLines() const { return linesFor(width()); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  QStringList linesFor(int width) const;

  int maxLines_;
  QString text_;
};
