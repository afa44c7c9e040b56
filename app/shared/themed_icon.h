// An icon of the shared set shown on its own (a status or an empty state's picture) in a colour
// of the current theme; it takes the new colour when the theme changes.
#pragma once

#include "shared/icons.h"

#include <QLabel>

class QAbstractButton;

class ThemedIcon : public QLabel {
 public:
  ThemedIcon(QString name, int size, IconColour colour, QWidget *parent = nullptr);
  const QString &iconName() const { return name_; }
  void setIconName(const QString &name);

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void tint();
  QString name_;
  int size_;
  IconColour colour_;
};

// Gives `button` an icon of the shared set, `size` pixels, that follows the theme.
void setThemedIcon(QAbstractButton *button, const QString &name, IconColour colour, int size = 18);
