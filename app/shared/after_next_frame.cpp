#include "shared/after_next_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

class FrameWatch : public QObject {
 public:
  FrameWatch(QWidget *widget, std::function<void()> work) : QObject(widget), widget_(widget), work_(std::move(work)) {
    watch();
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::ParentChange && watched == widget_) {
      // Moved into another window before it was drawn: wait for that one.
      watch();
    } else if (event->type() == QEvent::Show && watched == window_) {
      watch();  // the window's native side exists now
    } else if ((event->type() == QEvent::UpdateRequest && watched == window_) ||
               (event->type() == QEvent::Expose && watched == handle_ && handle_->isExposed())) {
      // A shown window draws while it handles its update request, a window just shown while it
      // handles its first expose; what is queued now runs after either.
      stopWatching();
      widget_->removeEventFilter(this);
      QTimer::singleShot(0, widget_, std::move(work_));
      deleteLater();
    }
    return false;
  }

 private:
  void watch() {
    stopWatching();
    window_ = widget_->window();
    window_->installEventFilter(this);
    handle_ = window_->windowHandle();
    if (handle_) handle_->installEventFilter(this);
    widget_->installEventFilter(this);
  }

  void stopWatching() {
    if (window_) window_->removeEventFilter(this);
    if (handle_) handle_->removeEventFilter(this);
  }

  QWidget *widget_;
  QPointer<QWidget> window_;
  QPointer<QWindow> handle_;
  std::function<void()> work_;
};

}  // namespace

void afterNextFrame(QWidget *widget, std::function<void()> work) {
  if (widget) new FrameWatch(widget, std::move(work));
}
