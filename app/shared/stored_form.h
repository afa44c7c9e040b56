// Every form laid in a screen (not a dialog) that edits a record the server holds, each declared
// once, as shared/dialog_kind.h declares the dialogs: a short name that stays the same across
// versions and languages, and the section of the rail that shows it. The screen records the form's
// kind and its save button on the form, so that a check over every form that edits a stored record
// finds each on its screen, saves it and compares what goes back with what the server holds,
// without a line of its own for a form added later.
#pragma once

#include <QString>

#include <optional>
#include <span>

class QAbstractButton;
class QWidget;

enum class StoredForm {
  CompanyProfile,
};

struct StoredFormInfo {
  StoredForm form;
  // Short, lower case, stable: "company profile".
  const char *name;
  // The section of the rail that shows it, by the section's key ("Profile").
  const char *section;
};

// Every form, in the order above.
std::span<const StoredFormInfo> storedForms();
const StoredFormInfo &storedFormInfo(StoredForm form);

// Records on `widget` (the form) which form it is and the button that saves it.
void setStoredForm(QWidget *widget, StoredForm form, QAbstractButton *save);
// The form recorded on `widget`, if any, and its save button.
std::optional<StoredForm> storedFormOf(const QWidget *widget);
QAbstractButton *storedFormSave(const QWidget *widget);
