/*
 * Provides the skeleton of a console form: a column of notes and labelled fields, a main button
 * whose state follows a predicate, and the final layout. The constructor builds the column with
 * its heading, the add methods append to it in call order, and finish() places it in a scroll area
 * with the buttons. Two separate predicates are held: one enables the button, the other is asked
 * at the click.
 */
#include "features/admin/dialogs/admin_form_dialog.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"

#include "features/admin/format/admin_format.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/plain_text_height.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

AdminFormDialog::AdminFormDialog(const QString &title, int width, const QString &primaryText, QWidget *parent,
                                 DialogKind kind)
    : QDialog(parent), width_(width), kind_(kind), content_(new QWidget), primary_(new QPushButton(primaryText)) {
  setObjectName(QStringLiteral("adminFormDialog"));
  setPlainWindowTitle(this, title);
  content_->setFixedWidth(width);
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  auto *heading = plainLabel(title);
  heading->setObjectName(QStringLiteral("adminFormTitle"));
  heading->setWordWrap(true);
  applyTextStyle(heading, &AppTypography::screenTitle);
  column_->addWidget(heading);
  // Without a complete predicate the click accepts straight away; with one that returns false the
  // dialog just stays open.
  connect(primary_, &QPushButton::clicked, this, [this] {
    if (!complete_ || complete_()) accept();
  });
}

void AdminFormDialog::addNote(const QString &text) {
  auto *note = plainLabel(text);
  note->setObjectName(QStringLiteral("adminFormNote"));
  note->setWordWrap(true);
  applyTextStyle(note, &AppTypography::bodyMedium, TextTone::muted);
  column_->addWidget(note);
}

// Changes of the box are not connected to updateReady(); a form whose predicate depends on the
// choice connects it itself. The entries must be in before entryIndex() looks for the start value.
QComboBox *AdminFormDialog::addChoice(const QString &label, const Choices &choices, const QString &start) {
  auto *box = new QComboBox;
  box->setAccessibleName(label);
  for (const auto &[shown, value] : choices) box->addItem(long_text::lineOf(shown, long_text::kEntryChars), value);
  box->setCurrentIndex(entryIndex(box, start, admin_format::humanize(start)));
  addField(label, box);
  return box;
}

QPlainTextEdit *AdminFormDialog::addText(const QString &label, int minLines, int maxLines, const QString &help) {
  QPlainTextEdit *field = plainEditor();
  field->setAccessibleName(label);
  // Tab moves on to the next field instead of typing a tab character.
  field->setTabChangesFocus(true);
  addField(label, field, help);
  field->setMinimumHeight(plainTextHeight(field, minLines));
  field->setMaximumHeight(plainTextHeight(field, maxLines));
  connect(field, &QPlainTextEdit::textChanged, this, &AdminFormDialog::updateReady);
  return field;
}

QLineEdit *AdminFormDialog::addLine(const QString &label) {
  auto *field = plainField();
  field->setAccessibleName(label);
  addField(label, field);
  connect(field, &QLineEdit::textChanged, this, &AdminFormDialog::updateReady);
  return field;
}

void AdminFormDialog::addField(const QString &label, QWidget *field, const QString &help) {
  if (!firstField_) firstField_ = field;
  column_->addWidget(help.isEmpty() ? labelledField(label, field) : labelledField(label, field, help));
}

// Runs ready at once, so everything it reads must already exist.
void AdminFormDialog::setReady(std::function<bool()> ready) {
  ready_ = std::move(ready);
  updateReady();
}

void AdminFormDialog::setComplete(std::function<bool()> complete) { complete_ = std::move(complete); }

// With no predicate set the button is enabled.
void AdminFormDialog::updateReady() { primary_->setEnabled(!ready_ || ready_()); }

// Call it after the last field is added; cancelButton() is null until then.
void AdminFormDialog::finish() {
  QScrollArea *body = dialogScrollBody(content_, width_ + 4, 520);
  cancel_ = formDialogLayout(this, kind_, body, primary_);
  // The first keystrokes go into the first field.
  if (firstField_) firstField_->setFocus();
}
