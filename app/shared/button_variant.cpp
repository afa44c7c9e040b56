#include "shared/button_variant.h"

#include "shared/focus_ring.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>

namespace {

// The style's own focus look of a push button is a square box inside the pill; ours is the
// ring along the pill's edge, inside it (a widget cannot paint outside itself): in the primary
// colour on outlined and text buttons, in the label's colour on a filled one, whose fill is
// the primary colour.
class ButtonFocusStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
    const auto *button = qobject_cast<const QPushButton *>(widget);
    if (element != PE_FrameFocusRect || !button) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    if (!focus_ring::shows(button) || !button->isEnabled()) return;
    const ColorScheme &scheme = VemtorTheme::current().scheme;
    const bool filled = button->property("variant").toString() == u"filled";
    const bool error = button->property("tone").toString() == u"error";
    const QColor ink = !filled ? scheme.primary : error ? QColor(Qt::white) : scheme.onPrimary;
    const QRectF edge(button->rect());
    // The style sheet's pill: a 24-pixel corner, or half the height of a lower button.
    painter->save();
    focus_ring::paintInside(*painter, edge, std::min<qreal>(24, edge.height() / 2), ink);
    painter->restore();
  }
};

}  // namespace

void setButtonVariant(QAbstractButton *button, ButtonVariant variant) {
  // The names the application style sheet selects on.
  button->setProperty("variant", variant == ButtonVariant::Filled ? QStringLiteral("filled") : QStringLiteral("text"));
  // A button already polished takes its new looks only when polished again.
  if (button->testAttribute(Qt::WA_WState_Polished)) {
    button->style()->unpolish(button);
    button->style()->polish(button);
  }
}

void installButtonFocusRing() {
  static const bool installed = [] {
    QApplication::setStyle(new ButtonFocusStyle);
    return true;
  }();
  Q_UNUSED(installed);
}
