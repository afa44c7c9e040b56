// A chip that turns a filter on and off: filled and led by a check mark while on, outlined with
// its own icon while off, so its state shows at a glance and not only by the focus ring. The
// look follows the checked state whatever set it (a click, Space, a screen reader, a saved
// filter applied by its owner).
#pragma once

#include "shared/icons.h"

#include <QPushButton>

class FilterChip : public QPushButton {
  Q_OBJECT
 public:
  // `icon` (of the shared set, in `colour`) leads the chip while it is off.
  FilterChip(QString icon, IconColour colour, QWidget *parent = nullptr);

 protected:
  void checkStateSet() override;
  void nextCheckState() override;

 private:
  void showState();

  QString icon_;
  IconColour colour_;
};
