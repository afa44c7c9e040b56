// The form of the load posting dialog: a new load (drafted as it is typed) or one of the
// user's loads to edit.
#pragma once

#include "core/records/exchange_records.h"
#include "shared/posting/post_form_base.h"

#include <QDate>
#include <QTime>
#include <optional>

class CityAutocomplete;
class PostDateField;
class PostLabelledField;
class QCheckBox;
class QComboBox;
class QLineEdit;
class PlainField;

class LoadPostForm : public PostFormBase {
  Q_OBJECT
 public:
  LoadPostForm(PostDialogFrame *frame, std::optional<FreightLoad> load);

 protected:
  QJsonObject draft() const override;
  void clearFields() override;
  void retranslate() override;

 private:
  struct DateTime {
    std::optional<QDate> date;
    std::optional<QTime> time;
    // The stored text of an edited load's date, until another is picked or it is cleared: it
    // goes back as the server wrote it (its seconds, its zone).
    std::optional<QString> held;
    bool isSet() const { return date && time; }
    QString payload() const;
  };
  enum class Which { pickup, delivery, expiry };

  QCoro::Task<> restore();
  void fillFromDraft(const QJsonObject &draft);
  void fillFromLoad(const FreightLoad &load);
  void setDateTime(Which which, const QString &text);
  void applyDateTime(Which which, std::optional<QDate> date, std::optional<QTime> time);
  QCoro::Task<> pickDateTime(Which which);
  QCoro::Task<> publish();
  QJsonObject payload() const;
  void refreshEquipmentItems();
  std::optional<qint64> shownEquipmentId() const;
  // Whether the edited load's city of `which` still stands as stored: its field shows it unchanged.
  bool keepsStoredCity(const CityAutocomplete *city, const std::optional<qint64> &storedId) const;
  DateTime &value(Which which);
  PostDateField *field(Which which) const;

  std::optional<FreightLoad> load_;
  PlainField *reference_;
  CityAutocomplete *originCity_;
  PlainField *originCountry_;
  CityAutocomplete *destinationCity_;
  PlainField *destinationCountry_;
  PostDateField *pickup_;
  PostDateField *delivery_;
  PostDateField *expiry_;
  QComboBox *equipmentBox_;
  PlainField *weight_;
  PlainField *loadingMeters_;
  PlainField *rate_;
  PlainField *notes_;
  QCheckBox *urgentBox_;
  QList<PostLabelledField *> labelled_;

  DateTime pickupAt_, deliveryAt_, expiresAt_;
  std::optional<LocationOption> originChoice_, destinationChoice_;
  std::optional<EquipmentOption> equipment_;
  bool urgent_ = false;
};
