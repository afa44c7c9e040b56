#include "shared/button_variant.h"

#include "shared/focus_ring.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace {

// The style sheet's focus look is an outline in the primary colour, which does not show on a
// button filled with that colour; a filled button draws its keyboard focus as a ring of its
// label's colour inside its edge.
class FilledFocus : public QObject {
 public:
  explicit FilledFocus(QAbstractButton *button) : QObject(button) { setObjectName(QStringLiteral("filledFocus")); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Paint || painting_) return false;
    auto *button = static_cast<QAbstractButton *>(watched);
    if (button->property("variant").toString() != u"filled" || !focus_ring::shows(button) || !button->isEnabled())
      return false;
    painting_ = true;
    QCoreApplication::sendEvent(button, event);
    painting_ = false;
    QPainter painter(button);
    const bool error = button->property("tone").toString() == u"error";
    const QColor ink = error ? QColor(Qt::white) : VemtorTheme::current().scheme.onPrimary;
    const QRectF edge(button->rect());
    // The style sheet's pill: a 24-pixel corner, or half the height of a lower button.
    focus_ring::paintInside(painter, edge, std::min<qreal>(24, edge.height() / 2), ink);
    return true;
  }

 private:
  bool painting_ = false;
};

}  // namespace

void setButtonVariant(QAbstractButton *button, ButtonVariant variant) {
  // The names the application style sheet selects on.
  button->setProperty("variant", variant == ButtonVariant::Filled ? QStringLiteral("filled") : QStringLiteral("text"));
  if (variant == ButtonVariant::Filled &&
      !button->findChild<QObject *>(QStringLiteral("filledFocus"), Qt::FindDirectChildrenOnly))
    button->installEventFilter(new FilledFocus(button));
  // A button already polished takes its new looks only when polished again.
  if (button->testAttribute(Qt::WA_WState_Polished)) {
    button->style()->unpolish(button);
    button->style()->polish(button);
  }
}
