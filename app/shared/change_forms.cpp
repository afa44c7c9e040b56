/*
 * Keeps one constant table of forms indexed by enum value, and marks a widget, through two dynamic
 * properties, with the form it is and the button that sends it. The writer and both readers share
 * the same property keys, so a widget that was never marked gives no form and a null button.
 */
#include "shared/change_forms.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <array>

namespace {

constexpr char kFormProperty[] = "vemtorChangeForm";
constexpr char kSubmitProperty[] = "vemtorChangeFormSubmit";

constexpr std::array kChangeFormTable{
    ChangeFormInfo{ChangeForm::CompanyProfile, "company profile", ChangeFormPlace::Section, "Profile",
                   "profileField_city", "profileSave", true},
    ChangeFormInfo{ChangeForm::SupportReply, "support reply", ChangeFormPlace::SupportTicket, "Settings", "replyField",
                   "replySend", false},
    ChangeFormInfo{ChangeForm::ConsoleTicketReply, "console ticket reply", ChangeFormPlace::ConsoleTicket, "Admin",
                   "adminTicketField", "adminTicketSend", false},
};

constexpr bool inOrder() {
  for (std::size_t i = 0; i < kChangeFormTable.size(); ++i)
    if (std::size_t(kChangeFormTable[i].form) != i) return false;
  return true;
}
// changeFormInfo uses the enum value as the index, so a misplaced row would return another form's
// data; the build stops instead.
static_assert(inOrder(), "forms are declared in the enum's order");

}  // namespace

std::span<const ChangeFormInfo> changeForms() { return kChangeFormTable; }

const ChangeFormInfo &changeFormInfo(ChangeForm form) { return kChangeFormTable.at(std::size_t(form)); }

void setChangeForm(QWidget *widget, ChangeForm form, QAbstractButton *submit) {
  if (!widget) return;
  widget->setProperty(kFormProperty, int(form));
  // The guarded pointer reads as null once the button is destroyed, so changeFormSubmit cannot
  // hand out a dangling one.
  widget->setProperty(kSubmitProperty, QVariant::fromValue(QPointer<QObject>(submit)));
}

std::optional<ChangeForm> changeFormOf(const QWidget *widget) {
  if (!widget) return std::nullopt;
  const QVariant value = widget->property(kFormProperty);
  // Without this test an unset property would convert to 0, which is CompanyProfile.
  if (!value.isValid()) return std::nullopt;
  return ChangeForm(value.toInt());
}

QAbstractButton *changeFormSubmit(const QWidget *widget) {
  if (!widget) return nullptr;
  return qobject_cast<QAbstractButton *>(widget->property(kSubmitProperty).value<QPointer<QObject>>().data());
}
