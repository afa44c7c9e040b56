// The twelve company fields of the profile in their three sections (business, address,
// contact), flowing left to right, and the body of the save request read from them.
#pragma once

#include <QJsonObject>
#include <QStringList>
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
  // Sets from the company every field the user has not typed in since it was last filled, or
  // since its text went out with a save (markSent): what the server holds now shows there, and
  // what the user typed since stays as typed.
  void fillUntouched(const Company &company);
  // The fields' texts went out with a save: a field still showing its text when the company comes
  // back takes the company's value. Forgotten by forgetSent (the save has ended).
  void markSent();
  void forgetSent();
  // What every field shows, in the order of ProfileField: what a save sends, for a profile
  // opened while it travels.
  QStringList shown() const;
  // Shows what a save still on its way sends (shown() of the form that sent it), held as it went,
  // and counts it as sent: once the company comes back, fillUntouched shows what landed there.
  void showSending(const QStringList &texts);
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
  // The fields' values from the company, in the order of ProfileField.
  static std::array<QString, kProfileFieldCount> valuesOf(const Company &company);
  // The user has typed in the field since it was last filled, and not sent what it shows.
  bool typedIn(ProfileField field) const;

  std::array<QWidget *, kProfileFieldCount> editors_{};
  // What each field was last filled with from the server, and what it showed when a save went.
  std::array<QString, kProfileFieldCount> filled_{};
  std::optional<std::array<QString, kProfileFieldCount>> sent_;
  std::array<QLabel *, 3> sectionTitles_{};
};
