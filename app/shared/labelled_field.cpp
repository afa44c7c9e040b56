#include "shared/labelled_field.h"

#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget *labelledField(const QString &label, QWidget *field) {
  auto *holder = new QWidget;
  auto *column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto *text = new QLabel(label);
  applyTextStyle(text, &AppTypography::fieldLabel, TextTone::muted);
  column->addWidget(text);
  column->addWidget(field);
  return holder;
}
