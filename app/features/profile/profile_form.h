// The twelve company fields of the profile in their three sections (business, address,
// contact), flowing left to right, and the body of the save request read from them.
#pragma once

#include <QJsonObject>
#include <QWidget>
#include <array>
#include <optional>

class QLabel;
struct Company;

enum class ProfileField {
  CompanyName,
  VatNumber,
  EoriNumber,
  FleetSize,
  YearsInBusiness,
  Address,
  City,
  Country,
  Phone,
  Email,
  Website,
  About,
};
inline constexpr int kProfileFieldCount = 12;

class ProfileForm : public QWidget {
  Q_OBJECT
 public:
  explicit ProfileForm(QWidget *parent = nullptr);

  // Sets every field from the company (empty where it has no value).
  void fill(const Company &company);
  // The fields are shown disabled unless they may be edited.
  void setEditable(bool editable);

  // The update's body: each typed text trimmed (a stored one left as it shows goes back as
  // stored), fleet size and years as whole numbers or null when empty. Throws AppError when
  // either holds text that is no whole number, rather than send null for it and wipe the stored
  // figure.
  QJsonObject fields() const;

  // What the field holds: a stored value left as it shows, whole (shared/text_entry.h).
  QString text(ProfileField field) const;
  // Puts `text` in the field as typed.
  void setText(ProfileField field, const QString &text);
  // The editor of a field (a line edit, or a plain text edit for "About the company").
  QWidget *editor(ProfileField field) const { return editors_[size_t(field)]; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  // Puts the stored value in the field, held whole.
  void hold(ProfileField field, const QString &text);
  // Whether the field still shows the stored value as it was put in.
  bool showsHeld(ProfileField field) const;

  std::array<QWidget *, kProfileFieldCount> editors_{};
  std::array<QLabel *, 3> sectionTitles_{};
};
