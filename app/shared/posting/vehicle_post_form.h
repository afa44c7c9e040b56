// The form of the vehicle posting dialog: a new vehicle availability (drafted as it is typed)
// or one of the user's vehicle postings to edit.
#pragma once

#include "core/records/exchange_records.h"
#include "shared/posting/post_form_base.h"

#include <QDate>
#include <optional>

class CityAutocomplete;
class PostDateField;
class PostLabelledField;
class QComboBox;
class QLineEdit;
class PlainField;

class VehiclePostForm : public PostFormBase {
  Q_OBJECT
 public:
  VehiclePostForm(PostDialogFrame *frame, std::optional<VehiclePost> vehicle);

 protected:
  QJsonObject draft() const override;
  void clearFields() override;
  void retranslate() override;

 private:
  QCoro::Task<> restore();
  void fill(const std::optional<QJsonObject> &draft);
  void setDate(std::optional<QDate> &date, PostDateField *field, std::optional<QDate> value);
  QCoro::Task<> pickDate(bool available);
  QCoro::Task<> publish();
  QJsonObject payload() const;
  void refreshEquipmentItems();
  std::optional<EquipmentOption> equipmentById(std::optional<qint64> id) const;

  std::optional<VehiclePost> vehicle_;
  QComboBox *truckBox_;
  PostLabelledField *truckField_;
  CityAutocomplete *currentCity_;
  CityAutocomplete *destination_;
  PlainField *capacity_;
  PostLabelledField *capacityField_;
  PostDateField *available_;
  PostDateField *expiry_;

  std::optional<EquipmentOption> equipment_;
  std::optional<LocationOption> currentChoice_, destinationChoice_;
  std::optional<QDate> availableDate_, expiryDate_;
  // The edited vehicle's stored dates, until another is picked: they go back as the server wrote
  // them.
  std::optional<QString> heldAvailable_, heldExpiry_;
};
