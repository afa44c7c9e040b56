#include "features/admin/page_kit/admin_page_load.h"

#include <QEvent>
#include <QWidget>

namespace {

class FirstShow : public QObject {
 public:
  FirstShow(QWidget *page, std::function<void()> load) : QObject(page), load_(std::move(load)) {
    page->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show && watched == parent()) {
      watched->removeEventFilter(this);
      const std::function<void()> load = std::move(load_);
      deleteLater();
      load();
    }
    return false;
  }

 private:
  std::function<void()> load_;
};

}  // namespace

void loadWhenFirstShown(QWidget *page, std::function<void()> load) { new FirstShow(page, std::move(load)); }

void AdminStalePages::watch(QWidget *page) {
  page->installEventFilter(this);
  // A page that goes away takes its marks with it.
  connect(page, &QObject::destroyed, this, [this](QObject *gone) {
    shown_.remove(gone);
    stale_.remove(gone);
  });
}

void AdminStalePages::markAllBut(const QWidget *current) {
  stale_ = shown_;
  stale_.remove(current);
}

bool AdminStalePages::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::Show) return false;
  // Only a page shown before can be stale: the first show loads on its own, and a second load
  // would only send the same request twice.
  shown_.insert(watched);
  if (stale_.remove(watched))
    if (auto *page = dynamic_cast<AdminReloadable *>(watched)) page->reload();
  return false;
}
