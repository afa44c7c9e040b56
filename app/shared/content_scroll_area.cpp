/*
 * Builds scroll areas that take no focus themselves, leaving it to the controls inside them.
 */
#include "shared/content_scroll_area.h"

#include <QFrame>
#include <QScrollArea>

void scrollOnlyToControls(QAbstractScrollArea *area) { area->setFocusPolicy(Qt::NoFocus); }

QScrollArea *contentScrollArea(QWidget *content) {
  auto *area = new QScrollArea;
  scrollOnlyToControls(area);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  // The area takes ownership of the content.
  if (content) area->setWidget(content);
  return area;
}
