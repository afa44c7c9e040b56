/*
 * Shows a vehicle's type, cities, capacity and dates as form fields and turns them into a post to
 * create or update. A picked type, city or date lives in an optional member beside the widget that
 * shows it, and those members, not the texts, supply the ids and dates that are sent. The
 * constructor wires the fields and then calls fill(), at once for an edited vehicle and through
 * restore() once the saved draft of a new post has been read. Edits restart the base's autosave
 * timer, and draft() gives the state to save. The publish button runs publish(), which checks the
 * members, takes the payload() and hands the request to submit().
 */
#include "shared/posting/vehicle_post_form.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/city_autocomplete.h"
#include "shared/date_time_picker.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/posting/post_dialog_frame.h"
#include "shared/posting/post_form_values.h"

#include <QComboBox>
#include <QGridLayout>
#include <QJsonValue>
#include <QLineEdit>
#include <QPushButton>

using namespace post_form;

namespace {
constexpr int kFieldWidth = 240;
// Serves both as the grid's column spacing and in the width below, so the two must change
// together: 2 * 240 + 10 = 490.
constexpr int kGap = 10;
// Two columns of fields: a form no wider than them fits the dialog's body on the smallest window.
constexpr int kContentWidth = 2 * kFieldWidth + kGap;

// A missing id becomes a JSON null, so its key stays in the object instead of being left out.
QJsonValue idValue(const std::optional<qint64> &id) { return id ? QJsonValue(*id) : QJsonValue(); }
// Keeps the day and drops the time. Text that does not parse gives none, which setDate() takes as
// nothing to show.
std::optional<QDate> storedDate(const QString &text) {
  const std::optional<QDateTime> parsed = parseStoredDateTime(text);
  return parsed ? std::optional(parsed->date()) : std::nullopt;
}
}  // namespace

VehiclePostForm::VehiclePostForm(PostDialogFrame *frame, std::optional<VehiclePost> vehicle)
    : PostFormBase(frame, QStringLiteral("vehicle"), vehicle.has_value()),
      vehicle_(std::move(vehicle)),
      truckBox_(new QComboBox),
      capacity_(plainField()),
      // Both dates are required, and marked so as the load form marks its own.
      available_(new PostDateField(true, false)),
      expiry_(new PostDateField(true, false)) {
  setObjectName(QStringLiteral("vehiclePostForm"));
  truckField_ = new PostLabelledField(truckBox_);
  capacityField_ = new PostLabelledField(capacity_);
  // The callback keeps the whole option because the field's text alone carries no id to send.
  currentCity_ = new CityAutocomplete(QString(), [this](const LocationOption &option) {
    currentChoice_ = option;
    scheduleAutosave();
  });
  destination_ = new CityAutocomplete(QString(), [this](const LocationOption &option) {
    destinationChoice_ = option;
    scheduleAutosave();
  });
  // A hint for on-screen keyboards that does not restrict what can be typed, so publish() still
  // has to check the number.
  capacity_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(kGap);
  grid->setVerticalSpacing(14);
  int index = 0;
  for (QWidget *w :
       std::initializer_list<QWidget *>{truckField_, currentCity_, destination_, capacityField_, available_, expiry_}) {
    w->setFixedWidth(kFieldWidth);
    // Fills the grid left to right, two to a row: capacityField_ at index 3 lands in row 1, column
    // 1.
    grid->addWidget(w, index / 2, index % 2, Qt::AlignLeft | Qt::AlignTop);
    // Ends at 6 for the six fields, so the stretch below goes to row (6 + 1) / 2 = 3, the first
    // one under them. Rounding up keeps this right for an odd count too.
    ++index;
  }
  // Column 2 holds no field; it takes the spare width so that the two field columns stay together
  // at the left.
  grid->setColumnStretch(2, 1);
  // Rows keep their own height; spare room goes below the form.
  grid->setRowStretch((index + 1) / 2, 1);
  setMinimumWidth(kContentWidth);

  connect(available_, &PostDateField::pickRequested, this,
          [this] { runDetached(pickDate(true), QStringLiteral("pick the available date")); });
  connect(expiry_, &PostDateField::pickRequested, this,
          [this] { runDetached(pickDate(false), QStringLiteral("pick the expiry")); });
  // `activated` comes from the user's choice and not from setCurrentIndex(), so refreshing the
  // list does not count as an edit.
  connect(truckBox_, &QComboBox::activated, this, [this](int i) {
    // Picking the entry of a stored type that the catalogue lacks finds no option and empties
    // equipment_; payload() then falls back to the vehicle's stored type.
    equipment_ = equipmentById(truckBox_->itemData(i).toLongLong());
    scheduleAutosave();
  });
  // The equipment catalogue comes with the boards.
  if (AppState *s = state())
    connect(s, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Boards)) refreshEquipmentItems();
    });
  // Listening before the draft arrives: filling the form from it counts as typing. The two
  // date labels count too, so choosing a date saves the draft.
  for (QLineEdit *edit : std::initializer_list<QLineEdit *>{currentCity_->lineEdit(), destination_->lineEdit(),
                                                            capacity_, available_->lineEdit(), expiry_->lineEdit()}) {
    watchForEdits(edit);
  }
  connect(frame->publishButton(), &QPushButton::clicked, this,
          [this] { runDetached(publish(), QStringLiteral("publish the vehicle")); });

  retranslate();
  // Fills the list right away, since for a new post fill() comes after a wait; it refreshes the
  // list again with the choice it found.
  refreshEquipmentItems();
  if (vehicle_)
    fill(std::nullopt);
  else
    runDetached(restore(), QStringLiteral("restore the vehicle draft"));
}

void VehiclePostForm::retranslate() {
  const AppLocalizations &t = l10n();
  frame()->setTitle(vehicle_ ? t.editVehicle() : t.postVehicle());
  frame()->cancelButton()->setText(t.cancel());
  frame()->publishButton()->setText(vehicle_ ? t.saveChanges() : t.publishVehicle());
  truckField_->setLabel(t.truckType());
  currentCity_->setLabel(t.currentCity());
  destination_->setLabel(t.destinationPreference());
  capacityField_->setLabel(t.capacityKg());
  available_->setLabel(t.availableDate());
  expiry_->setLabel(t.postExpires());
  for (PostDateField *f : {available_, expiry_}) f->setTooltips(t.chooseDate(), t.clear());
  // The field holds just the finished label, so it is made again from the stored date. A date not
  // chosen yet leaves its field alone.
  if (availableDate_) available_->setText(dateLabel(*availableDate_));
  if (expiryDate_) expiry_->setText(dateLabel(*expiryDate_));
}

// Gives none without a state, without an id, or when the catalogue has no such type; the callers
// treat all three as no choice made.
std::optional<EquipmentOption> VehiclePostForm::equipmentById(std::optional<qint64> id) const {
  if (AppState *s = state(); s && id)
    for (const EquipmentOption &option : s->exchange().equipmentTypes())
      if (option.id == *id) return option;
  return std::nullopt;
}

// Rebuilds the list only when it differs from the catalogue, then selects the current type again
// in either case.
void VehiclePostForm::refreshEquipmentItems() {
  AppState *s = state();
  if (!s) return;
  const QList<EquipmentOption> options = s->exchange().equipmentTypes();
  // An entry added for a stored type makes the counts differ, say 6 against 5, so the list is
  // rebuilt and that entry is added anew below.
  bool same = options.size() == truckBox_->count();
  for (int i = 0; same && i < options.size(); ++i)
    same = truckBox_->itemData(i).toLongLong() == options[i].id && truckBox_->itemText(i) == options[i].name;
  const QSignalBlocker block(truckBox_);
  if (!same) {
    truckBox_->clear();
    for (const EquipmentOption &option : options)
      truckBox_->addItem(long_text::lineOf(option.name, long_text::kEntryChars), option.id);
  }
  // The type picked in this form goes before the vehicle's stored one; a new post with nothing
  // picked has neither.
  const std::optional<qint64> shown = equipment_ ? std::optional(equipment_->id)
                                      : vehicle_ ? vehicle_->equipmentTypeId
                                                 : std::nullopt;
  int index = shown ? truckBox_->findData(*shown) : -1;
  // An edited vehicle's stored type that the catalogue does not offer (by id, or by name where
  // the vehicle has none) stays chosen as an entry of its own, and goes back as stored.
  if (index < 0 && !equipment_ && vehicle_ && !vehicle_->truckType.isEmpty()) {
    // Without a stored id the name is looked up first, so a type the catalogue does offer gets no
    // second entry.
    if (!vehicle_->equipmentTypeId) index = truckBox_->findText(vehicle_->truckType);
    if (index < 0)
      index = entryIndex(
          truckBox_, vehicle_->equipmentTypeId ? QVariant(*vehicle_->equipmentTypeId) : QVariant(vehicle_->truckType),
          vehicle_->truckType);
  }
  // An index of -1 leaves the box with no type chosen.
  truckBox_->setCurrentIndex(index);
}

QCoro::Task<> VehiclePostForm::restore() {
  // The form can be destroyed while the draft is being read, so `self` is tested after the wait
  // before any member is used, isShown() included.
  QPointer<VehiclePostForm> self(this);
  QCoro::Task<std::optional<QJsonObject>> reading = readDraft();
  const std::optional<QJsonObject> found = co_await std::move(reading);
  if (!self || !isShown()) co_return;
  fill(found);
}

// An edited vehicle ignores `draft`. A new post without one takes the same path as with one,
// reading from an empty object.
void VehiclePostForm::fill(const std::optional<QJsonObject> &draft) {
  const QJsonObject d = draft.value_or(QJsonObject{});
  const auto member = [&d](const char *key) { return d.value(QLatin1String(key)); };
  if (vehicle_) {
    // Held whole: what the user leaves as it shows goes back as stored, however long.
    currentCity_->lineEdit()->setHeldText(vehicle_->currentCity);
    destination_->lineEdit()->setHeldText(vehicle_->destinationPreference.value_or(QString()));
    capacity_->setHeldText(vehicle_->capacity ? shortestDecimal(*vehicle_->capacity) : QString());
    setDate(availableDate_, available_, storedDate(vehicle_->availableDate));
    setDate(expiryDate_, expiry_, storedDate(vehicle_->expiresAt.value_or(QString())));
    // Held only if the stored text gave a date to show. Otherwise the field stays empty and
    // publish() stops until the user picks a date.
    if (availableDate_) heldAvailable_ = vehicle_->availableDate;
    if (expiryDate_) heldExpiry_ = vehicle_->expiresAt;
    equipment_ = equipmentById(vehicle_->equipmentTypeId);
  } else {
    currentCity_->lineEdit()->setText(draftText(member("current_city")));
    destination_->lineEdit()->setText(draftText(member("destination_preference")));
    capacity_->setText(draftText(member("capacity")));
    setDate(availableDate_, available_, storedDate(draftText(member("available_date"))));
    setDate(expiryDate_, expiry_, storedDate(draftText(member("expires_at"))));
    equipment_ = equipmentById(draftId(member("equipment_type_id")));
  }
  const std::optional<qint64> currentId = vehicle_ ? vehicle_->currentCityId : draftId(member("current_city_id"));
  const std::optional<qint64> destinationId =
      vehicle_ ? vehicle_->destinationCityId : draftId(member("destination_city_id"));
  // Must run after the texts are set, as the option takes its name from the field. Without an id
  // there is no choice: a city name that was merely typed into a draft still has to be picked
  // before publishing.
  const auto city = [](const std::optional<qint64> &id, const QString &name) {
    return id ? std::optional(LocationOption(*id, name, QString(), name)) : std::nullopt;
  };
  currentChoice_ = city(currentId, currentCity_->lineEdit()->text());
  destinationChoice_ = city(destinationId, destination_->lineEdit()->text());
  refreshEquipmentItems();
}

// Changes the date and its label together so that they agree. No value leaves both as they were;
// it does not clear them.
void VehiclePostForm::setDate(std::optional<QDate> &date, PostDateField *field, std::optional<QDate> value) {
  if (!value) return;
  date = value;
  field->setText(dateLabel(*value));
}

QCoro::Task<> VehiclePostForm::pickDate(bool available) {
  QPointer<VehiclePostForm> self(this);
  // Read once, so that the suggested day and both limits agree even if midnight passes. On 15 June
  // 2025 the range runs from that day to 1 January 2030.
  const QDate today = QDate::currentDate();
  const std::optional<QDate> current = available ? availableDate_ : expiryDate_;
  QCoro::Task<std::optional<QDate>> picking = DateTimePicker::current().pickDate(
      frame()->context(), l10n().chooseDate(), current.value_or(today), today, QDate(today.year() + 5, 1, 1));
  const std::optional<QDate> date = co_await std::move(picking);
  // A picker closed without a date changes nothing, and a stored date stays held.
  if (!date || !self || !isShown()) co_return;
  if (available) {
    setDate(availableDate_, available_, date);
    // From here the picked day is sent instead of the stored text, even if it is the same day.
    heldAvailable_.reset();
  } else {
    setDate(expiryDate_, expiry_, date);
    heldExpiry_.reset();
  }
}

// Saves the city texts together with their ids, because fill() needs both to restore a choice.
QJsonObject VehiclePostForm::draft() const {
  QJsonObject d;
  d.insert(QStringLiteral("equipment_type_id"), idValue(equipment_ ? std::optional(equipment_->id) : std::nullopt));
  d.insert(QStringLiteral("current_city"), currentCity_->lineEdit()->text());
  d.insert(QStringLiteral("current_city_id"),
           idValue(currentChoice_ ? std::optional(currentChoice_->id) : std::nullopt));
  d.insert(QStringLiteral("destination_preference"), destination_->lineEdit()->text());
  d.insert(QStringLiteral("destination_city_id"),
           idValue(destinationChoice_ ? std::optional(destinationChoice_->id) : std::nullopt));
  // Kept as typed, not as a number, so that a half-written or unreadable entry comes back
  // unchanged.
  d.insert(QStringLiteral("capacity"), capacity_->text());
  if (availableDate_) d.insert(QStringLiteral("available_date"), availableDate_->toString(Qt::ISODate));
  if (expiryDate_)
    d.insert(QStringLiteral("expires_at"), QString(expiryDate_->toString(Qt::ISODate) + QStringLiteral(" 23:59:00")));
  return d;
}

// Call it only after the checks in publish(): without a held text the dates are dereferenced here.
// For type and city ids, the choice made in the form comes first, then the edited vehicle's stored
// value, then null.
QJsonObject VehiclePostForm::payload() const {
  QJsonObject p;
  p.insert(QStringLiteral("truck_type"), equipment_ ? equipment_->name : vehicle_ ? vehicle_->truckType : QString());
  p.insert(QStringLiteral("equipment_type_id"), idValue(equipment_ ? std::optional(equipment_->id)
                                                        : vehicle_ ? vehicle_->equipmentTypeId
                                                                   : std::nullopt));
  p.insert(QStringLiteral("current_city"), currentCity_->lineEdit()->value());
  p.insert(QStringLiteral("current_city_id"), idValue(currentChoice_ ? std::optional(currentChoice_->id)
                                                      : vehicle_     ? vehicle_->currentCityId
                                                                     : std::nullopt));
  p.insert(QStringLiteral("destination_preference"), destination_->lineEdit()->value());
  const std::optional<qint64> destinationId = destinationChoice_ ? std::optional(destinationChoice_->id)
                                              : vehicle_         ? vehicle_->destinationCityId
                                                                 : std::nullopt;
  // The destination is a preference that publish() does not require, so its id is left out when
  // there is none, unlike the current city's, which is sent as null.
  if (destinationId) p.insert(QStringLiteral("destination_city_id"), *destinationId);
  // A capacity the user left as it shows goes back as read from the server.
  const std::optional<double> capacity =
      capacity_->showsHeld() && vehicle_ && vehicle_->capacity ? vehicle_->capacity : parseNumber(capacity_->text());
  // A missing number is sent as 0; publish() has already refused text that it finds unreadable.
  p.insert(QStringLiteral("capacity"), capacity.value_or(0));
  // A held text goes back with its own time: a stored expiry of "2025-03-10 12:00:00" stays so,
  // while the same day picked anew is sent as "2025-03-10 23:59:00".
  p.insert(QStringLiteral("available_date"), heldAvailable_ ? *heldAvailable_ : availableDate_->toString(Qt::ISODate));
  p.insert(QStringLiteral("expires_at"),
           heldExpiry_ ? *heldExpiry_ : QString(expiryDate_->toString(Qt::ISODate) + QStringLiteral(" 23:59:00")));
  return p;
}

// Checks type, city, dates and capacity in that order; the first one that fails shows its message
// and ends the attempt.
QCoro::Task<> VehiclePostForm::publish() {
  const AppLocalizations &t = l10n();
  if (!equipment_ && !(vehicle_ && (vehicle_->equipmentTypeId || !vehicle_->truckType.isEmpty())))
    co_return showError(t.selectTruckType());
  // An edited vehicle's city stands as stored while its field shows it unchanged.
  if (!currentChoice_ && !(vehicle_ && (vehicle_->currentCityId ||
                                        (currentCity_->lineEdit()->showsHeld() && !vehicle_->currentCity.isEmpty()))))
    co_return showError(t.selectCurrentCity());
  // payload() relies on this check when it dereferences the dates.
  if (!availableDate_ || !expiryDate_) co_return showError(t.chooseAvailabilityExpiry());
  if (isUnreadableNumber(capacity_->text())) co_return showError(t.enterNumberWithPoint());
  // Taken before submit() starts, so the post holds what the fields showed when the button was
  // pressed.
  const QJsonObject body = payload();
  const std::optional<qint64> id = vehicle_ ? std::optional(vehicle_->id) : std::nullopt;
  // Captures by value because the request runs later, inside submit(). An id means an update of
  // that vehicle, none a new one.
  const std::function<QCoro::Task<>(AppState *)> request = [body, id](AppState *s) {
    return id ? s->ownPosts().updateVehicle(*id, body) : s->ownPosts().createVehicle(body);
  };
  QCoro::Task<> sending = submit(request);
  co_await std::move(sending);
}

void VehiclePostForm::clearFields() {
  for (QLineEdit *edit : std::initializer_list<QLineEdit *>{currentCity_->lineEdit(), destination_->lineEdit(),
                                                            capacity_, available_->lineEdit(), expiry_->lineEdit()})
    edit->clear();
  // Clearing the texts is not enough: choices left here would pass the checks in publish() and
  // send the previous post's ids and dates with the next one.
  equipment_.reset();
  currentChoice_.reset();
  destinationChoice_.reset();
  availableDate_.reset();
  expiryDate_.reset();
  heldAvailable_.reset();
  heldExpiry_.reset();
  // With equipment_ now empty and no edited vehicle, this sets the box back to no choice.
  refreshEquipmentItems();
}
