/*
 * Builds the form that posts a new freight load or edits a stored one, and turns its fields into
 * the JSON that is sent. A new form is filled from a saved draft, an edited one from the load.
 * Beside the visible fields it keeps the chosen cities, equipment and times, because ids and exact
 * stored values cannot be read back from the shown texts. What the user did not choose anew falls
 * back to the stored load when the payload is built, and publish checks the form before it builds
 * that payload.
 */
#include "shared/posting/load_post_form.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "l10n/app_localizations.h"
#include "shared/city_autocomplete.h"
#include "shared/date_time_picker.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/posting/post_dialog_frame.h"
#include "shared/posting/post_form_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QJsonValue>
#include <QLineEdit>
#include <QPushButton>

using namespace post_form;

namespace {
constexpr int kFieldWidth = 290;
constexpr int kGap = 10;
// Two columns of fields: a form no wider than them fits the dialog's body on the smallest window.
constexpr int kContentWidth = 2 * kFieldWidth + kGap;

// A missing id becomes a JSON null, so its key stays in the object instead of dropping out.
QJsonValue idValue(const std::optional<qint64> &id) { return id ? QJsonValue(*id) : QJsonValue(); }
}  // namespace

// The stored text wins while it is held. Without it both date and time are dereferenced unchecked,
// so they must be set before this is called.
QString LoadPostForm::DateTime::payload() const { return held ? *held : dateTimePayload(*date, *time); }

// The base class is initialised before load_ takes the value over, so load.has_value() is read
// before the move.
LoadPostForm::LoadPostForm(PostDialogFrame *frame, std::optional<FreightLoad> load)
    : PostFormBase(frame, QStringLiteral("load"), load.has_value()),
      load_(std::move(load)),
      reference_(plainField()),
      originCountry_(plainField()),
      destinationCountry_(plainField()),
      pickup_(new PostDateField(true, false)),
      delivery_(new PostDateField(false, true)),
      expiry_(new PostDateField(true, false)),
      equipmentBox_(new QComboBox),
      weight_(plainField()),
      loadingMeters_(plainField()),
      rate_(plainField()),
      notes_(plainField()),
      urgentBox_(new QCheckBox) {
  setObjectName(QStringLiteral("loadPostForm"));
  // Choosing a city fills its country and keeps the whole option, since the payload needs its id
  // and the field holds only text.
  originCity_ = new CityAutocomplete(QString(), [this](const LocationOption &option) {
    originChoice_ = option;
    originCountry_->setText(option.countryName);
    scheduleAutosave();
  });
  destinationCity_ = new CityAutocomplete(QString(), [this](const LocationOption &option) {
    destinationChoice_ = option;
    destinationCountry_->setText(option.countryName);
    scheduleAutosave();
  });
  // The countries are not typed: they come from a chosen city, a draft or the stored load.
  originCountry_->setReadOnly(true);
  destinationCountry_->setReadOnly(true);
  // The hint only suggests a numeric keyboard where there is one; it rejects no text, so publish
  // still checks what was typed.
  for (QLineEdit *numeric : {weight_, loadingMeters_, rate_}) numeric->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(kGap);
  grid->setVerticalSpacing(14);
  int index = 0;
  // Fills the grid row by row in two columns: the widget with index 5 goes to row 2, column 1.
  const auto place = [&](QWidget *w) {
    w->setFixedWidth(kFieldWidth);
    grid->addWidget(w, index / 2, index % 2, Qt::AlignLeft | Qt::AlignTop);
    ++index;
  };
  // The order of these calls is the order of labelled_, which retranslate matches with its label
  // texts by position.
  const auto labelled = [&](QWidget *control) {
    auto *field = new PostLabelledField(control);
    labelled_.append(field);
    place(field);
  };
  labelled(reference_);
  place(originCity_);
  labelled(originCountry_);
  place(destinationCity_);
  labelled(destinationCountry_);
  place(pickup_);
  place(delivery_);
  place(expiry_);
  labelled(equipmentBox_);
  labelled(weight_);
  labelled(loadingMeters_);
  labelled(rate_);
  labelled(notes_);
  // Rounds up so that the box starts below a half filled row: 13 placed widgets end in row 6, the
  // box goes to row 7 across both columns, and the stretch to row 8.
  grid->addWidget(urgentBox_, (index + 1) / 2, 0, 1, 2);
  // Column 2 holds nothing and takes the spare width, which keeps the two field columns together
  // on the left.
  grid->setColumnStretch(2, 1);
  // Rows keep their own height; spare room goes below the form.
  grid->setRowStretch((index + 1) / 2 + 1, 1);
  setMinimumWidth(kContentWidth);

  connect(pickup_, &PostDateField::pickRequested, this,
          [this] { runDetached(pickDateTime(Which::pickup), QStringLiteral("pick the pickup")); });
  connect(delivery_, &PostDateField::pickRequested, this,
          [this] { runDetached(pickDateTime(Which::delivery), QStringLiteral("pick the delivery")); });
  connect(expiry_, &PostDateField::pickRequested, this,
          [this] { runDetached(pickDateTime(Which::expiry), QStringLiteral("pick the expiry")); });
  // Only the delivery can be cleared here; publish insists on a pickup and an expiry.
  connect(delivery_, &PostDateField::clearRequested, this, [this] { applyDateTime(Which::delivery, {}, {}); });
  // QComboBox emits activated for the user's choice only, so setting the index from code leaves
  // equipment_ alone. An entry the catalogue does not know, such as a stored type added for an
  // edited load, leaves equipment_ empty, and the payload then uses the load's own type.
  connect(equipmentBox_, &QComboBox::activated, this, [this](int i) {
    const qint64 id = equipmentBox_->itemData(i).toLongLong();
    equipment_.reset();
    if (AppState *s = state())
      for (const EquipmentOption &option : s->exchange().equipmentTypes())
        if (option.id == id) {
          equipment_ = option;
          break;
        }
    scheduleAutosave();
  });
  // Draft and payload read urgent_, not the box, so the box must be filled with its signals on.
  connect(urgentBox_, &QCheckBox::toggled, this, [this](bool on) { urgent_ = on; });
  // The equipment catalogue comes with the boards.
  if (AppState *s = state())
    connect(s, &AppState::changed, this, [this](const StateChanges &changes) {
      if (changes.touches(StateArea::Boards)) refreshEquipmentItems();
    });

  // Listening before the draft arrives: filling the form from it counts as typing.
  for (QLineEdit *edit :
       {reference_, originCity_->lineEdit(), destinationCity_->lineEdit(), weight_, loadingMeters_, rate_, notes_}) {
    watchForEdits(edit);
  }
  connect(frame->publishButton(), &QPushButton::clicked, this,
          [this] { runDetached(publish(), QStringLiteral("publish the load")); });

  retranslate();
  // Takes an edited load's type straight from load_, which is why fillFromLoad does nothing about
  // equipment.
  refreshEquipmentItems();
  if (load_)
    fillFromLoad(*load_);
  else
    runDetached(restore(), QStringLiteral("restore the load draft"));
}

// Changes texts only and may run again at any time after the fields exist. The chosen dates are
// redrawn directly and not through applyDateTime, which would drop the stored text held for them.
void LoadPostForm::retranslate() {
  const AppLocalizations &t = l10n();
  frame()->setTitle(load_ ? t.editLoad() : t.postLoad());
  frame()->cancelButton()->setText(t.cancel());
  frame()->publishButton()->setText(load_ ? t.saveChanges() : t.publishLoad());
  // One text for each labelled field, in the order the constructor added them. A field added there
  // needs its text at the same place here, as at(i) requires the entry to exist.
  const QStringList labels{t.reference(), t.originCountry(), t.destinationCountry(),
                           t.equipment(), t.weightKg(),      t.loadingMeters(),
                           t.rate(),      t.notes()};
  for (int i = 0; i < labelled_.size(); ++i) labelled_[i]->setLabel(labels.at(i));
  originCity_->setLabel(t.originCity());
  destinationCity_->setLabel(t.destinationCity());
  pickup_->setLabel(t.pickupDateTime());
  delivery_->setLabel(t.deliveryDateTime());
  expiry_->setLabel(t.postExpires());
  for (PostDateField *f : {pickup_, delivery_, expiry_}) f->setTooltips(t.pickDateTime(), t.clear());
  urgentBox_->setText(t.markUrgent());
  urgentBox_->setAccessibleName(t.markUrgent());
  // The labels show in the program's locale: redraw the chosen dates.
  for (Which w : {Which::pickup, Which::delivery, Which::expiry})
    if (value(w).isSet()) field(w)->setText(dateTimeLabel(*value(w).date, *value(w).time));
}

// Gives the member itself, not a copy: applyDateTime and fillFromLoad write through the reference.
LoadPostForm::DateTime &LoadPostForm::value(Which which) {
  switch (which) {
    case Which::pickup:
      return pickupAt_;
    case Which::delivery:
      return deliveryAt_;
    case Which::expiry:
      break;
  }
  return expiresAt_;
}

PostDateField *LoadPostForm::field(Which which) const {
  return which == Which::pickup ? pickup_ : which == Which::delivery ? delivery_ : expiry_;
}

// A type chosen in the form goes before the one stored in the load; a new load without a choice
// has none.
std::optional<qint64> LoadPostForm::shownEquipmentId() const {
  if (equipment_) return equipment_->id;
  return load_ ? load_->equipmentTypeId : std::nullopt;
}

// Brings the box in line with the catalogue and then selects the type in effect. It runs at
// construction, after a draft is filled in, when the boards change and when the form is cleared,
// so it must give the same result when repeated.
void LoadPostForm::refreshEquipmentItems() {
  AppState *s = state();
  if (!s) return;
  QList<EquipmentOption> options = s->exchange().equipmentTypes();
  // An entry added below for a stored type makes the counts differ. The box is then rebuilt
  // without it, and the entry is added anew if it is still needed.
  bool same = options.size() == equipmentBox_->count();
  for (int i = 0; same && i < options.size(); ++i)
    same = equipmentBox_->itemData(i).toLongLong() == options[i].id && equipmentBox_->itemText(i) == options[i].name;
  if (!same) {
    const QSignalBlocker block(equipmentBox_);
    equipmentBox_->clear();
    for (const EquipmentOption &option : options)
      equipmentBox_->addItem(long_text::lineOf(option.name, long_text::kEntryChars), option.id);
  }
  const std::optional<qint64> shown = shownEquipmentId();
  const QSignalBlocker block(equipmentBox_);
  int index = shown ? equipmentBox_->findData(*shown) : -1;
  // An edited load's stored type that the catalogue does not offer (by id, or by name where the
  // load has none) stays chosen as an entry of its own, and goes back as stored.
  if (index < 0 && !equipment_ && load_ && !load_->equipmentType.isEmpty()) {
    // A load that has only a type name can match a catalogue entry by its text. equipment_ stays
    // empty even then, so the name goes back with a null id, as it was stored.
    if (!load_->equipmentTypeId) index = equipmentBox_->findText(load_->equipmentType);
    if (index < 0)
      index = entryIndex(equipmentBox_,
                         load_->equipmentTypeId ? QVariant(*load_->equipmentTypeId) : QVariant(load_->equipmentType),
                         load_->equipmentType);
  }
  // Needed for -1 too: adding to an empty box makes its first entry current, which would show a
  // type that nobody chose.
  equipmentBox_->setCurrentIndex(index);
}

// Tells whether an edited load may go out without a new choice of city. One stored without an id
// passes only while its field still shows the stored, non-empty name; a new load needs a choice
// from the list.
bool LoadPostForm::keepsStoredCity(const CityAutocomplete *city, const std::optional<qint64> &storedId) const {
  return load_ && (storedId || (city->lineEdit()->showsHeld() && !city->lineEdit()->value().isEmpty()));
}

QCoro::Task<> LoadPostForm::restore() {
  // The form may be destroyed while the draft is read. The guarded pointer lives in the coroutine,
  // so it can be tested afterwards without touching the form.
  QPointer<LoadPostForm> self(this);
  QCoro::Task<std::optional<QJsonObject>> reading = readDraft();
  const std::optional<QJsonObject> found = co_await std::move(reading);
  if (!self || !isShown() || !found) co_return;
  fillFromDraft(*found);
}

// Reads the keys that draft() writes, so the two must change together. The texts go in first,
// because the city choices further down are rebuilt from them.
void LoadPostForm::fillFromDraft(const QJsonObject &d) {
  reference_->setText(draftText(d.value(QStringLiteral("reference_number"))));
  originCountry_->setText(draftText(d.value(QStringLiteral("origin_country"))));
  originCity_->lineEdit()->setText(draftText(d.value(QStringLiteral("origin_city"))));
  destinationCountry_->setText(draftText(d.value(QStringLiteral("destination_country"))));
  destinationCity_->lineEdit()->setText(draftText(d.value(QStringLiteral("destination_city"))));
  weight_->setText(draftText(d.value(QStringLiteral("weight"))));
  loadingMeters_->setText(draftText(d.value(QStringLiteral("loading_meters"))));
  rate_->setText(draftText(d.value(QStringLiteral("rate"))));
  notes_->setText(draftText(d.value(QStringLiteral("notes"))));
  // Only a JSON true checks the box; a missing key, a number or a string leaves it unchecked.
  urgentBox_->setChecked(d.value(QStringLiteral("urgent")) == QJsonValue(true));
  setDateTime(Which::pickup, draftText(d.value(QStringLiteral("pickup_at"))));
  setDateTime(Which::delivery, draftText(d.value(QStringLiteral("delivery_at"))));
  setDateTime(Which::expiry, draftText(d.value(QStringLiteral("expires_at"))));
  // Rebuilds a choice from its id and the field texts: id 7 with "Lyon" and "France" gets the
  // label "Lyon, France". Without an id there is no choice, and publish asks for one.
  const auto city = [](const std::optional<qint64> &id, const QString &name, const QString &country) {
    return id ? std::optional<LocationOption>(LocationOption(*id, name, country, name + QStringLiteral(", ") + country))
              : std::nullopt;
  };
  originChoice_ =
      city(draftId(d.value(QStringLiteral("origin_city_id"))), originCity_->lineEdit()->text(), originCountry_->text());
  destinationChoice_ = city(draftId(d.value(QStringLiteral("destination_city_id"))),
                            destinationCity_->lineEdit()->text(), destinationCountry_->text());
  equipment_.reset();
  // The draft keeps only the id, so the option is looked up again; an id the catalogue does not
  // hold leaves nothing chosen.
  if (const std::optional<qint64> id = draftId(d.value(QStringLiteral("equipment_type_id"))))
    if (AppState *s = state())
      for (const EquipmentOption &option : s->exchange().equipmentTypes())
        if (option.id == *id) {
          equipment_ = option;
          break;
        }
  refreshEquipmentItems();
}

void LoadPostForm::fillFromLoad(const FreightLoad &load) {
  // Held whole: what the user leaves as it shows goes back as stored, however long.
  reference_->setHeldText(load.referenceNumber);
  originCountry_->setHeldText(load.originCountry);
  originCity_->lineEdit()->setHeldText(load.originCity);
  destinationCountry_->setHeldText(load.destinationCountry);
  destinationCity_->lineEdit()->setHeldText(load.destinationCity);
  // A figure the load does not have leaves its field empty instead of showing 0.
  const auto number = [](const std::optional<double> &v) { return v ? shortestDecimal(*v) : QString(); };
  weight_->setHeldText(number(load.weight));
  loadingMeters_->setHeldText(number(load.loadingMeters));
  rate_->setHeldText(number(load.rate));
  notes_->setHeldText(load.notes.value_or(QString()));
  urgentBox_->setChecked(load.urgent);
  setDateTime(Which::pickup, load.pickupAt);
  setDateTime(Which::delivery, load.deliveryAt.value_or(QString()));
  setDateTime(Which::expiry, load.expiresAt.value_or(QString()));
  // Must come after the setDateTime calls, since applyDateTime drops the held text. Holding it
  // sends an untouched time back exactly as stored, including what the form does not show. A date
  // that could not be parsed is not set and holds nothing.
  for (const auto &[which, stored] :
       {std::pair{Which::pickup, std::optional(load.pickupAt)}, std::pair{Which::delivery, load.deliveryAt},
        std::pair{Which::expiry, load.expiresAt}})
    if (value(which).isSet()) value(which).held = stored;
}

// Text that cannot be parsed leaves the earlier value as it is. Seconds are cut off, so 14:30:45
// becomes 14:30.
void LoadPostForm::setDateTime(Which which, const QString &text) {
  const std::optional<QDateTime> parsed = parseStoredDateTime(text);
  if (!parsed) return;
  applyDateTime(which, parsed->date(), QTime(parsed->time().hour(), parsed->time().minute()));
}

// Sets date, time and shown text together; empty arguments clear all three. The held text has to
// go, or payload() would send the stored time in place of the new one.
void LoadPostForm::applyDateTime(Which which, std::optional<QDate> date, std::optional<QTime> time) {
  DateTime &v = value(which);
  v.date = date;
  v.time = time;
  v.held.reset();
  field(which)->setText(v.isSet() ? dateTimeLabel(*v.date, *v.time) : QString());
}

// Asks for the date, then the time, and changes nothing until both are given, so cancelling either
// one keeps the old value. In 2030 the dates offered run from 1 January 2029 to 1 January 2035.
QCoro::Task<> LoadPostForm::pickDateTime(Which which) {
  QPointer<LoadPostForm> self(this);
  const QDate today = QDate::currentDate();
  const DateTime current = value(which);
  const QString title = l10n().pickDateTime();
  QCoro::Task<std::optional<QDate>> pickingDate =
      DateTimePicker::current().pickDate(frame()->context(), title, current.date.value_or(today),
                                         QDate(today.year() - 1, 1, 1), QDate(today.year() + 5, 1, 1));
  const std::optional<QDate> date = co_await std::move(pickingDate);
  // self is tested before isShown(), which is a member call and needs the form to be alive.
  if (!date || !self || !isShown()) co_return;
  QCoro::Task<std::optional<QTime>> pickingTime =
      DateTimePicker::current().pickTime(frame()->context(), title, current.time.value_or(QTime(8, 0)));
  const std::optional<QTime> time = co_await std::move(pickingTime);
  // A date alone is never applied.
  if (!time || !self || !isShown()) co_return;
  applyDateTime(which, date, time);
  if (which == Which::expiry) scheduleAutosave();
}

// Saves the form as it shows: figures stay text, even half typed ones, and dates are written from
// the chosen date and time. Dates that are not set are left out, while missing ids are written as
// null.
QJsonObject LoadPostForm::draft() const {
  QJsonObject d;
  d.insert(QStringLiteral("reference_number"), reference_->text());
  d.insert(QStringLiteral("origin_country"), originCountry_->text());
  d.insert(QStringLiteral("origin_city"), originCity_->lineEdit()->text());
  d.insert(QStringLiteral("origin_city_id"), idValue(originChoice_ ? std::optional(originChoice_->id) : std::nullopt));
  d.insert(QStringLiteral("destination_country"), destinationCountry_->text());
  d.insert(QStringLiteral("destination_city"), destinationCity_->lineEdit()->text());
  d.insert(QStringLiteral("destination_city_id"),
           idValue(destinationChoice_ ? std::optional(destinationChoice_->id) : std::nullopt));
  if (pickupAt_.isSet()) d.insert(QStringLiteral("pickup_at"), dateTimePayload(*pickupAt_.date, *pickupAt_.time));
  if (deliveryAt_.isSet())
    d.insert(QStringLiteral("delivery_at"), dateTimePayload(*deliveryAt_.date, *deliveryAt_.time));
  if (expiresAt_.isSet()) d.insert(QStringLiteral("expires_at"), dateTimePayload(*expiresAt_.date, *expiresAt_.time));
  d.insert(QStringLiteral("equipment_type_id"), idValue(equipment_ ? std::optional(equipment_->id) : std::nullopt));
  d.insert(QStringLiteral("weight"), weight_->text());
  d.insert(QStringLiteral("loading_meters"), loadingMeters_->text());
  d.insert(QStringLiteral("rate"), rate_->text());
  d.insert(QStringLiteral("notes"), notes_->text());
  d.insert(QStringLiteral("urgent"), urgent_);
  return d;
}

// Needs a pickup and an expiry that are set, which publish checks first. It reads value() where
// draft() reads text(), so a long stored text goes back whole and not as its shown beginning.
QJsonObject LoadPostForm::payload() const {
  // The id of a new choice goes first, then the stored one, then null. The member pointer lets
  // both cities share this rule.
  const auto orLoad = [this](const std::optional<LocationOption> &choice, std::optional<qint64> FreightLoad::*member) {
    if (choice) return idValue(choice->id);
    return idValue(load_ ? (*load_).*member : std::nullopt);
  };
  // A figure the user left as it shows goes back as read from the server; a typed one as typed.
  const auto number = [](const PlainField *edit, const std::optional<double> &stored, QJsonValue empty) {
    if (edit->showsHeld() && stored) return QJsonValue(*stored);
    const std::optional<double> v = parseNumber(edit->text());
    return v ? QJsonValue(*v) : empty;
  };
  const auto stored = [this](std::optional<double> FreightLoad::*member) {
    return load_ ? (*load_).*member : std::nullopt;
  };
  QJsonObject p;
  p.insert(QStringLiteral("reference_number"), reference_->value());
  p.insert(QStringLiteral("origin_country"), originCountry_->value());
  p.insert(QStringLiteral("origin_city"), originCity_->lineEdit()->value());
  p.insert(QStringLiteral("origin_city_id"), orLoad(originChoice_, &FreightLoad::originCityId));
  p.insert(QStringLiteral("destination_country"), destinationCountry_->value());
  p.insert(QStringLiteral("destination_city"), destinationCity_->lineEdit()->value());
  p.insert(QStringLiteral("destination_city_id"), orLoad(destinationChoice_, &FreightLoad::destinationCityId));
  p.insert(QStringLiteral("pickup_at"), pickupAt_.payload());
  // The delivery is optional, and its key is left out when it is not set.
  if (deliveryAt_.isSet()) p.insert(QStringLiteral("delivery_at"), deliveryAt_.payload());
  p.insert(QStringLiteral("expires_at"), expiresAt_.payload());
  // Name and id follow the same choice, so a new name is not sent with the stored id.
  p.insert(QStringLiteral("equipment_type"), equipment_ ? equipment_->name : load_ ? load_->equipmentType : QString());
  p.insert(QStringLiteral("equipment_type_id"), idValue(equipment_ ? std::optional(equipment_->id)
                                                        : load_    ? load_->equipmentTypeId
                                                                   : std::nullopt));
  // A weight that gives no number goes out as 0, loading metres and rate as null.
  p.insert(QStringLiteral("weight"), number(weight_, stored(&FreightLoad::weight), QJsonValue(0)));
  p.insert(QStringLiteral("loading_meters"), number(loadingMeters_, stored(&FreightLoad::loadingMeters), {}));
  p.insert(QStringLiteral("rate"), number(rate_, stored(&FreightLoad::rate), {}));
  // The form has no currency field: an edited load keeps its own and a new one gets EUR.
  p.insert(QStringLiteral("currency"), load_ ? load_->currency : QStringLiteral("EUR"));
  p.insert(QStringLiteral("notes"), notes_->value());
  p.insert(QStringLiteral("urgent"), urgent_);
  return p;
}

// Checks one thing after another and stops at the first that fails with its message, before
// anything is sent. The date checks also protect payload(), which dereferences those values.
QCoro::Task<> LoadPostForm::publish() {
  const AppLocalizations &t = l10n();
  if (!pickupAt_.isSet()) co_return showError(t.choosePickupDateTime());
  if (!expiresAt_.date || !expiresAt_.time) co_return showError(t.chooseExpiry());
  if ((!originChoice_ && !keepsStoredCity(originCity_, load_ ? load_->originCityId : std::nullopt)) ||
      (!destinationChoice_ && !keepsStoredCity(destinationCity_, load_ ? load_->destinationCityId : std::nullopt)))
    co_return showError(t.selectCanonicalCities());
  if (!equipment_ && !(load_ && (load_->equipmentTypeId || !load_->equipmentType.isEmpty())))
    co_return showError(t.selectEquipmentType());
  // A figure typed with a decimal comma would go out as 0 or nothing: ask for a point instead.
  for (const QLineEdit *edit : {weight_, loadingMeters_, rate_})
    if (isUnreadableNumber(edit->text())) co_return showError(t.enterNumberWithPoint());
  const QJsonObject body = payload();
  const std::optional<qint64> id = load_ ? std::optional(load_->id) : std::nullopt;
  // Captures copies of the body and the id, not the form, so the request does not depend on the
  // fields while it runs. The id decides between updating and creating.
  const std::function<QCoro::Task<>(AppState *)> request = [body, id](AppState *s) {
    return id ? s->ownPosts().updateLoad(*id, body) : s->ownPosts().createLoad(body);
  };
  QCoro::Task<> sending = submit(request);
  co_await std::move(sending);
}

// The remembered choices are reset along with the texts, or the payload would pair empty names
// with the old ids. equipment_ must be empty before the refresh, which otherwise selects it again.
void LoadPostForm::clearFields() {
  for (QLineEdit *edit : {reference_, originCountry_, originCity_->lineEdit(), destinationCountry_,
                          destinationCity_->lineEdit(), weight_, loadingMeters_, rate_, notes_})
    edit->clear();
  for (Which w : {Which::pickup, Which::delivery, Which::expiry}) applyDateTime(w, {}, {});
  originChoice_.reset();
  destinationChoice_.reset();
  equipment_.reset();
  urgentBox_->setChecked(false);
  refreshEquipmentItems();
}
