#include "shared/wheel_past_fields.h"

#include "shared/application_filter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace {

bool turnsWithTheWheel(const QObject *object) {
  return qobject_cast<const QComboBox *>(object) || qobject_cast<const QAbstractSpinBox *>(object);
}

class WheelPastFields : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Polish) {
      // Qt gives such a field the focus on the wheel's first step, which then changes it; the
      // focus comes from a click or Tab alone.
      auto *field = qobject_cast<QWidget *>(watched);
      if (field && turnsWithTheWheel(field) && field->focusPolicy() == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
      return false;
    }
    if (event->type() != QEvent::Wheel || !turnsWithTheWheel(watched)) return false;
    auto *field = static_cast<QWidget *>(watched);
    if (field->hasFocus()) return false;
    passToParents(field, static_cast<QWheelEvent *>(event));
    event->accept();
    return true;
  }

 private:
  // Hands the wheel on to the widgets under the field, as Qt hands on a wheel a widget leaves:
  // the first that takes it (the page's scroll area) ends the walk. Handed on here rather than
  // left to Qt, which hands on only a wheel from the pointer, not one the program sends.
  static void passToParents(QWidget *field, const QWheelEvent *wheel) {
    QPointF at = wheel->position();
    for (QWidget *w = field; !w->isWindow() && !w->testAttribute(Qt::WA_NoMousePropagation);) {
      at = w->mapToParent(at);
      w = w->parentWidget();
      if (!w) return;
      QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                         wheel->pointingDevice());
      passed.setTimestamp(wheel->timestamp());
      if (QCoreApplication::sendEvent(w, &passed) && passed.isAccepted()) return;
    }
  }
};

}  // namespace

void installWheelPastFields() { installApplicationFilterOnce<WheelPastFields>(); }
