#include "shared/filter_chip.h"

#include "theme/theme.h"

FilterChip::FilterChip(QString icon, IconColour colour, QWidget *parent)
    : QPushButton(parent), icon_(std::move(icon)), colour_(std::move(colour)) {
  setCheckable(true);
  // The style sheet fills a checked push button; the chip adds the mark.
  showState();
}

// A state set by the owner (setChecked) ...
void FilterChip::checkStateSet() {
  QPushButton::checkStateSet();
  showState();
}

// ... and one set by a click or a key.
void FilterChip::nextCheckState() {
  QPushButton::nextCheckState();
  showState();
}

void FilterChip::showState() {
  if (isChecked())
    setIcon(themedIcon(QStringLiteral("check"), 18, icon_colour::role(&ColorScheme::onSecondaryContainer)));
  else
    setIcon(themedIcon(icon_, 18, colour_));
}
