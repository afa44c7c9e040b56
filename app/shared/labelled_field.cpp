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

QWidget *labelledField(const QString &label, QWidget *field, const QString &help) {
  QWidget *holder = labelledField(label, field);
  auto *text = new QLabel(help);
  text->setWordWrap(true);
  applyTextStyle(text, &AppTypography::footnote, TextTone::muted);
  holder->layout()->addWidget(text);
  return holder;
}
