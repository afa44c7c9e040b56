/*
 * Makes a borderless tool button of fixed size without a parent, so the caller must place or own
 * it.
 */
#include "shared/round_icon_button.h"

#include <QToolButton>

QToolButton *roundIconButton(const QString &icon, int iconSize, IconColour colour) {
  auto *button = new QToolButton;
  button->setAutoRaise(true);
  button->setIcon(themedIcon(icon, iconSize, std::move(colour)));
  button->setIconSize(QSize(iconSize, iconSize));
  button->setFixedSize(44, 44);
  return button;
}
