// Pages side by side, one per viewport, that change by dragging sideways and by animated
// moves. Only the current page and its neighbours are built; a page further away is deleted
// (a video page thereby lets its player go) and built again when it comes back.
#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// Places `page` in a view of `view`'s size, `fromView` page widths right of it (left where
// negative), shown only while some of it is in view: a page parked beside the view would still
// take the keyboard's Tab and reach screen readers, though the user cannot see it. Every pager
// places its pages through it.
void placeSidePage(QWidget *page, qreal fromView, const QSize &view);

class SwipePageView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 220;
  // A widget (or an ancestor up to the page) with this property set to true keeps horizontal
  // drags for itself: a zoomed picture, a seek bar.
  static constexpr const char *kKeepsDrag = "keepsHorizontalDrag";

  SwipePageView(int count, std::function<QWidget *(int)> build, int initialPage, QWidget *parent = nullptr);
  ~SwipePageView() override;

  int count() const { return count_; }
  qreal position() const { return position_; }
  // The position rounded to the nearest page.
  int currentPage() const { return current_; }
  QWidget *page(int index) const { return pages_.value(index); }

  void setPosition(qreal position);
  void animateTo(int page, int durationMs = kAnimationMs);
  // Builds the page again (after "Try again").
  void rebuild(int index);

 Q_SIGNALS:
  // For every page that becomes current, also those passed during a drag or an animation.
  void currentPageChanged(int page);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void layoutPages();
  bool keepsDrag(QWidget *widget) const;

  int count_;
  std::function<QWidget *(int)> build_;
  qreal position_ = 0;
  int current_ = 0;
  QHash<int, QPointer<QWidget>> pages_;
  QVariantAnimation *animation_;
  // Drag state.
  bool pressed_ = false;
  bool dragging_ = false;
  QPointF pressAt_;
  qreal pressPosition_ = 0;
};
