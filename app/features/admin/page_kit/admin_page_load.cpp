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
