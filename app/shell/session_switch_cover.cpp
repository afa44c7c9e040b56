/*
 * Covers its parent with a translucent scrim and a centred spinner. The constructor hides the
 * cover and watches the parent; setCovering shows it at the parent's size, and the event filter
 * follows later resizes.
 */
#include "shell/session_switch_cover.h"

#include "shared/busy_spinner.h"
#include "theme/theme.h"

#include <QEvent>
#include <QPainter>

SessionSwitchCover::SessionSwitchCover(QWidget *parent) : QWidget(parent), spinner_(new BusySpinner(40, this)) {
  setObjectName(QStringLiteral("sessionSwitchCover"));
  setAccessibleName(QStringLiteral("Switching account"));
  setAccessibleDescription(QStringLiteral("Busy"));
  hide();
  parent->installEventFilter(this);
}

void SessionSwitchCover::setCovering(bool covering) {
  if (covering == isVisible()) return;
  if (covering) {
    setGeometry(parentWidget()->rect());
    raise();
  }
  // The keyboard moves to the cover only if it was somewhere inside the parent, so focus elsewhere
  // in the window stays put. It is asked for after showing, since a hidden widget cannot take it
  // at once.
  const QWidget *focus = window()->focusWidget();
  const bool taken = covering && focus && parentWidget()->isAncestorOf(focus);
  setVisible(covering);
  if (taken) setFocus(Qt::OtherFocusReason);
}

bool SessionSwitchCover::holdsKeyboard() const { return isVisible() && window()->focusWidget() == this; }

void SessionSwitchCover::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), withOpacity(VemtorTheme::current().scheme.scrim, 0.18));
}

void SessionSwitchCover::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

bool SessionSwitchCover::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}
