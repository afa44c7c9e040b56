/*
 * Keeps a compile-time table of the stored forms, and tags a form's widget with its kind and save
 * button through dynamic properties, so that both can be read back later from the widget alone.
 */
#include "shared/stored_form.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <array>

namespace {

constexpr char kFormProperty[] = "vemtorStoredForm";
constexpr char kSaveProperty[] = "vemtorStoredFormSave";

constexpr std::array kStoredFormTable{
    StoredFormInfo{StoredForm::CompanyProfile, "company profile", "Profile"},
};

// The enum value is the index into the table, so row i must hold the form numbered i; a misplaced
// row stops the build.
constexpr bool inOrder() {
  for (std::size_t i = 0; i < kStoredFormTable.size(); ++i)
    if (std::size_t(kStoredFormTable[i].form) != i) return false;
  return true;
}
static_assert(inOrder(), "stored forms are declared in the enum's order");

}  // namespace

std::span<const StoredFormInfo> storedForms() { return kStoredFormTable; }

const StoredFormInfo &storedFormInfo(StoredForm form) { return kStoredFormTable.at(std::size_t(form)); }

void setStoredForm(QWidget *widget, StoredForm form, QAbstractButton *save) {
  if (!widget) return;
  widget->setProperty(kFormProperty, int(form));
  // Held as a QPointer, so a button deleted before its form reads back as null.
  widget->setProperty(kSaveProperty, QVariant::fromValue(QPointer<QObject>(save)));
}

std::optional<StoredForm> storedFormOf(const QWidget *widget) {
  if (!widget) return std::nullopt;
  const QVariant value = widget->property(kFormProperty);
  // Checked first because toInt() gives 0 for an unset property, the same number as
  // CompanyProfile.
  if (!value.isValid()) return std::nullopt;
  return StoredForm(value.toInt());
}

QAbstractButton *storedFormSave(const QWidget *widget) {
  if (!widget) return nullptr;
  return qobject_cast<QAbstractButton *>(widget->property(kSaveProperty).value<QPointer<QObject>>().data());
}
