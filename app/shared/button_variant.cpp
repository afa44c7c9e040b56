#include "shared/button_variant.h"

#include <QAbstractButton>
#include <QStyle>

void setButtonVariant(QAbstractButton *button, ButtonVariant variant) {
  // The names the application style sheet selects on.
  button->setProperty("variant", variant == ButtonVariant::Filled ? QStringLiteral("filled") : QStringLiteral("text"));
  // A button already polished takes its new looks only when polished again.
  if (button->testAttribute(Qt::WA_WState_Polished)) {
    button->style()->unpolish(button);
    button->style()->polish(button);
  }
}
