#include "shared/activation_keeps_keyboard.h"

#include "shared/application_filter.h"

#include <QEvent>
#include <QList>
#include <QWidget>

namespace {

// Made and laid out, not yet shown: hidden, but not on purpose.
bool yetToShow(const QWidget *widget) {
  return widget->isHidden() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Watches the windows' activation. Qt tells a window it is active before it gives the keyboard
// back in it, so the holder shows in time.
class ActivationKeepsKeyboard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::WindowActivate || !watched->isWidgetType()) return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow()) return false;
    QWidget *holder = window->focusWidget();
    if (!holder || holder->isVisible()) return false;
    // The holder and those of its parents that are still to show; none hidden on purpose.
    QList<QWidget *> toShow;
    for (QWidget *w = holder; w && w != window && !w->isVisible(); w = w->parentWidget()) {
      if (!w->isHidden()) continue;
      if (!yetToShow(w)) return false;
      toShow.prepend(w);
    }
    for (QWidget *w : std::as_const(toShow)) w->show();
    return false;
  }
};

}  // namespace

void installActivationKeepsKeyboard() { installApplicationFilterOnce<ActivationKeepsKeyboard>(); }
