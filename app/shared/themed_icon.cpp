/*
 * Draws a named icon as a label's pixmap and redraws it on a new name or a style or palette
 * change; `colour_` is a callable asked again at each tint, so the pixmap takes the colour of the
 * moment.
 */
#include "shared/themed_icon.h"

#include <QAbstractButton>
#include <QEvent>

ThemedIcon::ThemedIcon(QString name, int size, IconColour colour, QWidget *parent)
    : QLabel(parent), name_(std::move(name)), size_(size), colour_(std::move(colour)) {
  setFixedSize(size, size);
  tint();
}

void ThemedIcon::setIconName(const QString &name) {
  // The same name keeps the pixmap.
  if (name == name_) return;
  name_ = name;
  tint();
}

void ThemedIcon::changeEvent(QEvent *event) {
  QLabel::changeEvent(event);
  // The tinted pixmap comes from the shared cache, so following the theme costs no rendering.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) tint();
}

void ThemedIcon::tint() { setPixmap(tintedIcon(name_, size_, colour_(), devicePixelRatioF())); }

void setThemedIcon(QAbstractButton *button, const QString &name, IconColour colour, int size) {
  button->setIcon(themedIcon(name, size, std::move(colour)));
}
