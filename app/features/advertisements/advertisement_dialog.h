// The dialog that creates a campaign: its type, the load, vehicle posting or banner image it
// promotes, title, link, budget, target countries and the days it runs. It answers only a
// campaign the available balance covers and whose required fields are filled.
#pragma once

#include "core/net/api_client.h"
#include "core/records/exchange_records.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

struct AdvertisementResult {
  QString type;
  QString title;           // trimmed
  QString destinationUrl;  // trimmed, may be empty
  QString budgetText;      // as typed
  qint64 budgetCents = 0;
  QString countriesText;  // as typed
  QStringList targetCountries;
  QDateTime startsAt;  // local
  QDateTime endsAt;    // local
  std::optional<qint64> loadId;
  std::optional<qint64> vehicleId;
  std::optional<ApiUpload> creative;
};

class AdvertisementDialog : public QDialog {
  Q_OBJECT
 public:
  static inline const QStringList kTypes{QStringLiteral("sponsored_load"), QStringLiteral("sponsored_vehicle"),
                                         QStringLiteral("banner")};

  // Starts with a sponsored load, a budget of 50.00, from now for seven days, or with `entries`.
  AdvertisementDialog(QList<FreightLoad> loads, QList<VehiclePost> vehicles, qint64 availableCents,
                      const std::optional<AdvertisementResult> &entries, QWidget *parent);

  // Opens the dialog over `parent` and waits; none for Cancel, closing or the parent's removal.
  static QCoro::Task<std::optional<AdvertisementResult>> ask(QWidget *parent, QList<FreightLoad> loads,
                                                             QList<VehiclePost> vehicles, qint64 availableCents,
                                                             std::optional<AdvertisementResult> entries = std::nullopt);

  AdvertisementResult result() const;
  QString type() const { return type_; }
  void setType(const QString &type);
  const QDateTime &startsAt() const { return startsAt_; }
  const QDateTime &endsAt() const { return endsAt_; }
  const std::optional<ApiUpload> &creative() const { return creative_; }
  QComboBox *typeBox() const { return typeBox_; }
  QComboBox *loadBox() const { return loadBox_; }
  QComboBox *vehicleBox() const { return vehicleBox_; }
  QLineEdit *titleField() const { return title_; }
  QLineEdit *destinationField() const { return destination_; }
  QLineEdit *budgetField() const { return budget_; }
  QLineEdit *countriesField() const { return countries_; }
  QPushButton *startButton() const { return start_; }
  QPushButton *endButton() const { return end_; }
  QPushButton *creativeButton() const { return creativeButton_; }
  QPushButton *createButton() const { return create_; }
  QLabel *balanceLabel() const { return balance_; }

  QCoro::Task<> pickDate(bool start);
  QCoro::Task<> pickCreative();

 private:
  void submit();
  void showType();
  void showDates();
  void showCreative();

  QList<FreightLoad> loads_;
  QList<VehiclePost> vehicles_;
  qint64 availableCents_;
  QString type_;
  std::optional<qint64> loadId_;
  std::optional<qint64> vehicleId_;
  QDateTime startsAt_;
  QDateTime endsAt_;
  std::optional<ApiUpload> creative_;

  QLabel *balance_;
  QComboBox *typeBox_;
  QWidget *loadField_;
  QComboBox *loadBox_;
  QWidget *vehicleField_;
  QComboBox *vehicleBox_;
  QLineEdit *title_;
  QLineEdit *destination_;
  QLineEdit *budget_;
  QLineEdit *countries_;
  QPushButton *start_;
  QPushButton *end_;
  QWidget *creativeSpace_;
  QPushButton *creativeButton_;
  QPushButton *create_;
};
