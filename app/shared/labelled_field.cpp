/*
 * Builds a column of label and field, with an optional help line, in a holder without a parent:
 * the caller must place or delete the holder, which takes over the field.
 */
#include "shared/labelled_field.h"

#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget *labelledField(const QString &label, QWidget *field) {
  auto *holder = new QWidget;
  auto *column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto *text = plainLabel(label);
  applyTextStyle(text, &AppTypography::fieldLabel, TextTone::muted);
  text->setBuddy(field);
  // The label is the field's name to a screen reader, unless the field was given one.
  if (field->accessibleName().isEmpty()) field->setAccessibleName(label);
  column->addWidget(text);
  column->addWidget(field);
  return holder;
}

QWidget *labelledField(const QString &label, QWidget *field, const QString &help) {
  QWidget *holder = labelledField(label, field);
  auto *text = plainLabel(help);
  text->setWordWrap(true);
  applyTextStyle(text, &AppTypography::footnote, TextTone::muted);
  // Added last, so it lands under the field in the column the first overload built.
  holder->layout()->addWidget(text);
  return holder;
}
