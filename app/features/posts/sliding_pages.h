// Pages side by side, one filling the view at a time: the screen slides to a page, and a
// horizontal swipe (two-finger scroll or a sideways drag) settles on the next one; a page out of
// view is hidden.
#pragma once

#include <QList>
#include <QPointF>
#include <QWidget>
#include <optional>

class QVariantAnimation;

class SlidingPages : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSlideMs = 260;
  // A sideways pull of this many pixels turns the page.
  static constexpr int kSwipeDistance = 120;

  explicit SlidingPages(QWidget *parent = nullptr);
  void addPage(QWidget *page);
  int currentIndex() const { return current_; }
  // Moves to `index` (animated), without reporting it back.
  void slideTo(int index, bool animate = true);

 Q_SIGNALS:
  // A swipe settled on `index`.
  void pageSettled(int index);

 protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void place(double offset);
  void swipe(int direction);

  QList<QWidget *> pages_;
  int current_ = 0;
  double offset_ = 0;
  double wheelPull_ = 0;
  std::optional<QPointF> dragStart_;
  QVariantAnimation *slide_;
};
