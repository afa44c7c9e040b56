// The dialog that creates a campaign: its type, the load, vehicle posting or banner image it
// promotes, title, link, budget, target countries and the days it runs. It sends only a
// campaign the available balance covers and whose required fields are filled, and stays open
// with what was entered while the server refuses it, the server's reasons beside the fields.
// A new campaign is the company's change, not the dialog's (shared/sent_change.h): closed while it
// is created, the dialog opened again holds Create and says so, and once it is created says that
// the campaign was created and shows the balance it left.
#pragma once

#include "core/net/api_client.h"
#include "core/records/exchange_records.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>

class ButtonSpinner;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;
class SentChange;

struct AdvertisementResult {
  QString type;
  QString title;           // trimmed
  QString destinationUrl;  // trimmed, may be empty
  qint64 budgetCents = 0;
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

  // Sends an accepted campaign; fails with the server's refusal.
  using Send = std::function<QCoro::Task<>(AdvertisementResult)>;
  // Loads the balance again and answers the cents available now.
  using Reload = std::function<QCoro::Task<qint64>()>;

  // Starts with a sponsored load, a budget of 50.00, from now for seven days.
  AdvertisementDialog(QList<FreightLoad> loads, QList<VehiclePost> vehicles, qint64 availableCents, Send send,
                      QWidget *parent, Reload reload = {});

  // Opens the dialog over `parent` and waits: true once `send` took a campaign, false for
  // Cancel, closing or the parent's removal.
  static QCoro::Task<bool> ask(QWidget *parent, QList<FreightLoad> loads, QList<VehiclePost> vehicles,
                               qint64 availableCents, Send send, Reload reload = {});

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
  // Where the server's word on a field shows: the names it gives the field (a name also covers
  // its entries, "target_countries.2"), the control, and the line under it.
  struct FieldError {
    QStringList names;
    QWidget *field;
    QLabel *line;
  };

  void submit();
  QCoro::Task<> sendEntered();
  // Loads the balance again and shows it (a campaign sent from a dialog closed before this one
  // has ended).
  QCoro::Task<> showBalanceAgain();
  void showBalance();
  void showRefusal(std::exception_ptr failure);
  void clearRefusal();
  QLabel *addFieldError(QStringList names, QWidget *field, QLayout *under);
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
  Send send_;
  Reload reload_;
  SentChange *filing_ = nullptr;
  QList<FieldError> fieldErrors_;

  QLabel *balance_;
  QLabel *refusal_;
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
  ButtonSpinner *createSpinner_;
  QScrollArea *scroll_;
};
