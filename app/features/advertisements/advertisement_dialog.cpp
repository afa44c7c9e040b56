#include "features/advertisements/advertisement_dialog.h"

#include "core/errors.h"
#include "core/task_util.h"
#include "features/advertisements/advertisement_cards.h"
#include "features/advertisements/advertising_format.h"
#include "shared/await_dialog.h"
#include "shared/date_time_picker.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/money_text.h"
#include "shared/pick_upload_file.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kContentWidth = 580;
constexpr qint64 kDefaultRunSeconds = 7 * 24 * 3600;
constexpr qint64 kLastPickableSeconds = 730LL * 24 * 3600;

QLineEdit *lineEdit(const QString &name, const QString &text) {
  auto *field = plainField(text);
  field->setAccessibleName(name);
  return field;
}

QColor primary() { return VemtorTheme::current().scheme.primary; }

}  // namespace

AdvertisementDialog::AdvertisementDialog(QList<FreightLoad> loads, QList<VehiclePost> vehicles, qint64 availableCents,
                                         const std::optional<AdvertisementResult> &entries, QWidget *parent)
    : QDialog(parent),
      loads_(std::move(loads)),
      vehicles_(std::move(vehicles)),
      availableCents_(availableCents),
      balance_(plainLabel()),
      typeBox_(new QComboBox),
      loadBox_(new QComboBox),
      vehicleBox_(new QComboBox),
      title_(lineEdit(QStringLiteral("Title"), {})),
      destination_(lineEdit(QStringLiteral("Destination URL"), {})),
      budget_(lineEdit(QStringLiteral("Budget (EUR)"), QStringLiteral("50.00"))),
      countries_(lineEdit(QStringLiteral("Country codes (DE, AT, HU)"), {})),
      start_(new QPushButton),
      end_(new QPushButton),
      creativeSpace_(new QWidget),
      creativeButton_(new QPushButton),
      create_(new QPushButton(QStringLiteral("Create"))) {
  setObjectName(QStringLiteral("advertisementDialog"));
  setWindowTitle(QStringLiteral("New advertisement"));

  AdvertisementResult start;
  start.type = kTypes.first();
  start.budgetText = QStringLiteral("50.00");
  start.startsAt = QDateTime::currentDateTime();
  start.endsAt = start.startsAt.addSecs(kDefaultRunSeconds);
  if (entries) start = *entries;
  type_ = kTypes.contains(start.type) ? start.type : kTypes.first();
  startsAt_ = start.startsAt;
  endsAt_ = start.endsAt;
  creative_ = start.creative;

  auto *content = new QWidget;
  content->setFixedWidth(kContentWidth);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto *heading = plainLabel(windowTitle());
  applyTextStyle(heading, &AppTypography::screenTitle);
  column->addWidget(heading);

  balance_->setObjectName(QStringLiteral("availableBalance"));
  balance_->setText(QStringLiteral("Available balance: ") + moneyText(availableCents_));
  applyTextStyle(balance_, &AppTypography::cardTitle);
  column->addWidget(balance_, 0, Qt::AlignLeft);

  for (const QString &type : kTypes) typeBox_->addItem(advertising::humanize(type), type);
  typeBox_->setAccessibleName(QStringLiteral("Campaign type"));
  typeBox_->setCurrentIndex(int(kTypes.indexOf(type_)));
  connect(typeBox_, &QComboBox::activated, this, [this](int index) { setType(kTypes.value(index)); });
  column->addWidget(labelledField(QStringLiteral("Campaign type"), typeBox_));

  loadBox_->setAccessibleName(QStringLiteral("Load"));
  loadBox_->setPlaceholderText(QStringLiteral("Load"));
  for (const FreightLoad &load : std::as_const(loads_))
    loadBox_->addItem(long_text::lineOf(load.referenceNumber + QStringLiteral(": ") + load.originCity +
                                            QStringLiteral(" to ") + load.destinationCity,
                                        long_text::kEntryChars),
                      load.id);
  connect(loadBox_, &QComboBox::activated, this,
          [this](int index) { loadId_ = index >= 0 ? std::optional(loads_.at(index).id) : std::nullopt; });
  loadField_ = labelledField(QStringLiteral("Load"), loadBox_);
  column->addWidget(loadField_);

  vehicleBox_->setAccessibleName(QStringLiteral("Vehicle"));
  vehicleBox_->setPlaceholderText(QStringLiteral("Vehicle"));
  for (const VehiclePost &vehicle : std::as_const(vehicles_))
    vehicleBox_->addItem(
        long_text::lineOf(vehicle.truckType + QStringLiteral(": ") + vehicle.currentCity, long_text::kEntryChars),
        vehicle.id);
  connect(vehicleBox_, &QComboBox::activated, this,
          [this](int index) { vehicleId_ = index >= 0 ? std::optional(vehicles_.at(index).id) : std::nullopt; });
  vehicleField_ = labelledField(QStringLiteral("Vehicle"), vehicleBox_);
  column->addWidget(vehicleField_);

  // Only a post that is still offered can be chosen again.
  if (start.loadId)
    for (qsizetype i = 0; i < loads_.size(); ++i)
      if (loads_[i].id == *start.loadId) {
        loadId_ = start.loadId;
        loadBox_->setCurrentIndex(int(i));
      }
  if (start.vehicleId)
    for (qsizetype i = 0; i < vehicles_.size(); ++i)
      if (vehicles_[i].id == *start.vehicleId) {
        vehicleId_ = start.vehicleId;
        vehicleBox_->setCurrentIndex(int(i));
      }
  if (loadId_ == std::nullopt) loadBox_->setCurrentIndex(-1);
  if (vehicleId_ == std::nullopt) vehicleBox_->setCurrentIndex(-1);

  title_->setText(start.title);
  column->addWidget(labelledField(QStringLiteral("Title"), title_));
  destination_->setText(start.destinationUrl);
  column->addWidget(labelledField(QStringLiteral("Destination URL"), destination_));
  budget_->setText(start.budgetText);
  budget_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  countries_->setText(start.countriesText);
  auto *money = new QHBoxLayout;
  money->setSpacing(10);
  money->addWidget(labelledField(QStringLiteral("Budget (EUR)"), budget_), 1);
  money->addWidget(labelledField(QStringLiteral("Country codes (DE, AT, HU)"), countries_), 1);
  column->addLayout(money);

  auto *dates = new QHBoxLayout;
  dates->setSpacing(10);
  start_->setObjectName(QStringLiteral("campaignStarts"));
  end_->setObjectName(QStringLiteral("campaignEnds"));
  setThemedIcon(start_, QStringLiteral("calendar_today"), primary);
  setThemedIcon(end_, QStringLiteral("event_available"), primary);
  connect(start_, &QPushButton::clicked, this, [this] { runDetached(pickDate(true), QStringLiteral("pick a day")); });
  connect(end_, &QPushButton::clicked, this, [this] { runDetached(pickDate(false), QStringLiteral("pick a day")); });
  dates->addWidget(start_, 1);
  dates->addWidget(end_, 1);
  column->addLayout(dates);

  auto *creativeColumn = new QVBoxLayout(creativeSpace_);
  creativeColumn->setContentsMargins(0, 10, 0, 0);
  creativeButton_->setObjectName(QStringLiteral("bannerCreative"));
  setButtonVariant(creativeButton_, ButtonVariant::Text);
  setThemedIcon(creativeButton_, QStringLiteral("image"), primary);
  connect(creativeButton_, &QPushButton::clicked, this,
          [this] { runDetached(pickCreative(), QStringLiteral("pick a banner creative")); });
  creativeColumn->addWidget(creativeButton_, 0, Qt::AlignLeft);
  column->addWidget(creativeSpace_);
  column->addStretch(1);

  // Room for the scroll bar beside the content, which never covers the fields.
  QScrollArea *scroll =
      dialogScrollBody(content, kContentWidth + content->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12,
                       qMin(content->sizeHint().height() + 60, 600));

  create_->setObjectName(QStringLiteral("advertisementCreate"));
  connect(create_, &QPushButton::clicked, this, &AdvertisementDialog::submit);
  formDialogLayout(this, scroll, create_)->setObjectName(QStringLiteral("advertisementCancel"));
  showType();
  showDates();
  showCreative();
}

void AdvertisementDialog::setType(const QString &type) {
  if (kTypes.contains(type)) type_ = type;
  // Another type promotes another thing: no chosen post carries over. The image stays.
  loadId_.reset();
  vehicleId_.reset();
  loadBox_->setCurrentIndex(-1);
  vehicleBox_->setCurrentIndex(-1);
  typeBox_->setCurrentIndex(int(kTypes.indexOf(type_)));
  showType();
}

void AdvertisementDialog::showType() {
  loadField_->setVisible(type_ == QLatin1StringView("sponsored_load"));
  vehicleField_->setVisible(type_ == QLatin1StringView("sponsored_vehicle"));
  creativeSpace_->setVisible(type_ == QLatin1StringView("banner"));
}

void AdvertisementDialog::showDates() {
  start_->setText(QStringLiteral("Starts ") + advertising::date(startsAt_));
  start_->setAccessibleName(start_->text());
  end_->setText(QStringLiteral("Ends ") + advertising::date(endsAt_));
  end_->setAccessibleName(end_->text());
}

void AdvertisementDialog::showCreative() {
  const QString name = creative_ ? creative_->filename : QStringLiteral("Choose banner creative");
  // The form is 580 wide.
  showFileName(creativeButton_, name, 440);
  if (!creative_) setPlainToolTip(creativeButton_, QString());
}

QCoro::Task<> AdvertisementDialog::pickDate(bool start) {
  QPointer<AdvertisementDialog> self(this);
  const QDateTime now = QDateTime::currentDateTime();
  const QDate initial = (start ? startsAt_ : endsAt_).date();
  const std::optional<QDate> day = co_await DateTimePicker::current().pickDate(
      this, QString(), initial, now.date(), now.addSecs(kLastPickableSeconds).date());
  if (!self || !day) co_return;
  const QDateTime midnight = day->startOfDay();
  if (start) {
    startsAt_ = midnight;
    // A start on or after the end's day moves the end to the next midnight, also when the first
    // end still carries the time of day the dialog opened at (and where a clock change makes
    // that day 23 or 25 hours long).
    if (endsAt_.date() <= *day) endsAt_ = day->addDays(1).startOfDay();
  } else {
    endsAt_ = midnight;
  }
  showDates();
}

QCoro::Task<> AdvertisementDialog::pickCreative() {
  QPointer<AdvertisementDialog> self(this);
  const std::optional<NormalizedImageUpload> file =
      pickUploadFile(this, QStringLiteral("Choose banner creative"), kImageFilesFilter);
  if (!self || !file) co_return;
  creative_ = ApiUpload{QStringLiteral("creative"), file->filename, file->bytes};
  showCreative();
}

AdvertisementResult AdvertisementDialog::result() const {
  AdvertisementResult r;
  r.type = type_;
  r.title = title_->text().trimmed();
  r.destinationUrl = destination_->text().trimmed();
  r.budgetText = budget_->text();
  r.budgetCents = advertising::readBudget(r.budgetText).cents;
  r.countriesText = countries_->text();
  r.targetCountries = advertising::countryCodes(r.countriesText);
  r.startsAt = startsAt_;
  r.endsAt = endsAt_;
  r.loadId = loadId_;
  r.vehicleId = vehicleId_;
  r.creative = creative_;
  return r;
}

void AdvertisementDialog::submit() {
  const advertising::Budget budget = advertising::readBudget(budget_->text());
  const bool affordable = availableCents_ >= budget.cents;
  bool complete = !title_->text().trimmed().isEmpty() && budget.atLeastOneEuro && endsAt_ > startsAt_;
  if (type_ == QLatin1StringView("sponsored_load")) complete = complete && loadId_.has_value();
  if (type_ == QLatin1StringView("sponsored_vehicle")) complete = complete && vehicleId_.has_value();
  if (type_ == QLatin1StringView("banner")) complete = complete && creative_.has_value();
  if (affordable && complete) {
    accept();
    return;
  }
  MessageBar::show(this, affordable ? QStringLiteral("Complete the required fields and use a budget of at least 1 EUR.")
                                    : QStringLiteral("Add more balance before creating this campaign."));
}

QCoro::Task<std::optional<AdvertisementResult>> AdvertisementDialog::ask(QWidget *parent, QList<FreightLoad> loads,
                                                                         QList<VehiclePost> vehicles,
                                                                         qint64 availableCents,
                                                                         std::optional<AdvertisementResult> entries) {
  auto *dialog = new AdvertisementDialog(std::move(loads), std::move(vehicles), availableCents, entries, parent);
  auto read = [](const AdvertisementDialog *d) { return std::optional<AdvertisementResult>(d->result()); };
  QCoro::Task<std::optional<AdvertisementResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
