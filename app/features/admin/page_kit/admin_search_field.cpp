/*
 * Sets up input widgets that the page has already made and turns the search text into request
 * parameters, keeping no state of its own.
 */
#include "features/admin/page_kit/admin_search_field.h"

#include "shared/find_shortcut.h"
#include "shared/icons.h"
#include "shared/labelled_field.h"

#include <QComboBox>
#include <QLineEdit>

QWidget *adminSearchField(QLineEdit *field, const QString &label, int width) {
  focusOnFind(field);
  field->setAccessibleName(label);
  field->setClearButtonEnabled(true);
  field->addAction(themedIcon(QStringLiteral("search"), 18, icon_colour::muted), QLineEdit::LeadingPosition);
  field->setFixedWidth(width);
  return labelledField(label, field);
}

QueryMap adminListQuery(const QLineEdit *search) {
  QueryMap query{{QStringLiteral("per_page"), QStringLiteral("100")}};
  // Text made only of spaces trims to nothing, and the query then holds `per_page` alone.
  if (const QString text = search->text().trimmed(); !text.isEmpty()) query.insert(QStringLiteral("search"), text);
  return query;
}

void fitDropDown(QComboBox *box, int width) {
  box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The vertical policy is read back and kept.
  box->setSizePolicy(QSizePolicy::Fixed, box->sizePolicy().verticalPolicy());
  box->setMinimumWidth(width);
}
