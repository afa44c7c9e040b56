/*
 * Builds the form for a new campaign, checks what was entered, sends it and puts a refusal beside
 * the controls it concerns. The constructor lays out the controls and registers each one that can
 * be refused in fieldErrors_, in the order of the form. Create runs submit, which checks the
 * fields and starts sendEntered; that takes a snapshot through result(), sends it through filing_,
 * then either accepts the dialog or hands the failure to showRefusal. The coroutines that touch
 * the form hold a QPointer to the dialog and test it after each wait, since the dialog may be gone
 * by then.
 */
#include "features/advertisements/advertisement_dialog.h"

#include "core/errors.h"
#include "core/state/record_marks.h"
#include "core/task_util.h"
#include "features/advertisements/advertisement_cards.h"
#include "features/advertisements/advertising_format.h"
#include "shared/await_dialog.h"
#include "shared/busy_spinner.h"
#include "shared/date_time_picker.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/money_text.h"
#include "shared/pick_upload_file.h"
#include "shared/plain_text.h"
#include "shared/sent_change.h"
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
// Bounds the date picker at 730 days from today, for the start and the end alike.
constexpr qint64 kLastPickableSeconds = 730LL * 24 * 3600;

QLineEdit *lineEdit(const QString &name, const QString &text) {
  auto *field = plainField(text);
  field->setAccessibleName(name);
  return field;
}

// Handed to setThemedIcon as a function, not as a colour, so each call reads the theme that is
// current then.
QColor primary() { return VemtorTheme::current().scheme.primary; }

// A line for what the server said, in the error colour; hidden while it says nothing.
QLabel *errorLine(const QString &name) {
  // Being hidden is also state: showRefusal takes a line that is not hidden as one that has a
  // reason, so a line must start hidden and be hidden again when it is cleared.
  auto *line = plainLabel();
  line->setObjectName(name);
  line->setWordWrap(true);
  applyTextStyle(line, &AppTypography::bodySmall, TextTone::error);
  line->hide();
  return line;
}

// The server's words are bounded: an answer may hold any length of text.
QString shownReason(const QString &text) {
  return long_text::beginningOf(text, long_text::kRowChars, long_text::kRowLines).text;
}

}  // namespace

// The end is computed from startsAt_, which works because startsAt_ is declared before endsAt_ in
// the class; swapping the two would read an unset start.
AdvertisementDialog::AdvertisementDialog(QList<FreightLoad> loads, QList<VehiclePost> vehicles, qint64 availableCents,
                                         Send send, QWidget *parent, Reload reload)
    : QDialog(parent),
      loads_(std::move(loads)),
      vehicles_(std::move(vehicles)),
      availableCents_(availableCents),
      type_(kTypes.first()),
      startsAt_(QDateTime::currentDateTime()),
      endsAt_(startsAt_.addSecs(kDefaultRunSeconds)),
      send_(std::move(send)),
      reload_(std::move(reload)),
      balance_(plainLabel()),
      refusal_(errorLine(QStringLiteral("advertisementRefusal"))),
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

  auto *content = new QWidget;
  content->setFixedWidth(kContentWidth);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto *heading = plainLabel(windowTitle());
  applyTextStyle(heading, &AppTypography::screenTitle);
  column->addWidget(heading);

  balance_->setObjectName(QStringLiteral("availableBalance"));
  showBalance();
  applyTextStyle(balance_, &AppTypography::cardTitle);
  column->addWidget(balance_, 0, Qt::AlignLeft);
  // A refusal's reason, above the fields it may be about.
  refusal_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Replaces the smaller style errorLine gave it, as this line speaks for the whole form.
  applyTextStyle(refusal_, &AppTypography::bodyMedium, TextTone::error);
  column->addWidget(refusal_);

  // Items are added in the order of kTypes, so an item's index is also the index of its type; the
  // handler below and setType rely on that.
  for (const QString &type : kTypes) typeBox_->addItem(advertising::humanize(type), type);
  typeBox_->setAccessibleName(QStringLiteral("Campaign type"));
  typeBox_->setCurrentIndex(int(kTypes.indexOf(type_)));
  // The activated signal comes only from the user's choice, so setCurrentIndex inside setType does
  // not call setType again.
  connect(typeBox_, &QComboBox::activated, this, [this](int index) { setType(kTypes.value(index)); });
  QWidget *typeField = labelledField(QStringLiteral("Campaign type"), typeBox_);
  addFieldError({QStringLiteral("type")}, typeBox_, typeField->layout());
  column->addWidget(typeField);

  loadBox_->setAccessibleName(QStringLiteral("Load"));
  loadBox_->setPlaceholderText(QStringLiteral("Load"));
  for (const FreightLoad &load : std::as_const(loads_))
    loadBox_->addItem(long_text::lineOf(load.referenceNumber + QStringLiteral(": ") + load.originCity +
                                            QStringLiteral(" to ") + load.destinationCity,
                                        long_text::kEntryChars),
                      load.id);
  // The index into the box is used as the index into loads_, so the items must stay in the order
  // of the list. An index of -1 means no load is chosen.
  connect(loadBox_, &QComboBox::activated, this,
          [this](int index) { loadId_ = index >= 0 ? std::optional(loads_.at(index).id) : std::nullopt; });
  loadField_ = labelledField(QStringLiteral("Load"), loadBox_);
  addFieldError({QStringLiteral("load_id")}, loadBox_, loadField_->layout());
  column->addWidget(loadField_);

  vehicleBox_->setAccessibleName(QStringLiteral("Vehicle"));
  vehicleBox_->setPlaceholderText(QStringLiteral("Vehicle"));
  for (const VehiclePost &vehicle : std::as_const(vehicles_))
    vehicleBox_->addItem(
        long_text::lineOf(vehicle.truckType + QStringLiteral(": ") + vehicle.currentCity, long_text::kEntryChars),
        vehicle.id);
  // As with the loads, the position in the box must match the position in vehicles_.
  connect(vehicleBox_, &QComboBox::activated, this,
          [this](int index) { vehicleId_ = index >= 0 ? std::optional(vehicles_.at(index).id) : std::nullopt; });
  vehicleField_ = labelledField(QStringLiteral("Vehicle"), vehicleBox_);
  addFieldError({QStringLiteral("vehicle_id")}, vehicleBox_, vehicleField_->layout());
  column->addWidget(vehicleField_);
  // A combo box selects its first item as soon as one is added. Without this reset the box would
  // show a load while loadId_ is still empty, and submit would call the form incomplete although
  // it looks filled. With -1 the placeholder shows.
  loadBox_->setCurrentIndex(-1);
  vehicleBox_->setCurrentIndex(-1);

  QWidget *titleField = labelledField(QStringLiteral("Title"), title_);
  addFieldError({QStringLiteral("title")}, title_, titleField->layout());
  column->addWidget(titleField);
  QWidget *destinationField = labelledField(QStringLiteral("Destination URL"), destination_);
  addFieldError({QStringLiteral("destination_url")}, destination_, destinationField->layout());
  column->addWidget(destinationField);
  // Only a hint for on-screen keyboards; other text can still be typed, so the amount is checked
  // in submit.
  budget_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto *money = new QHBoxLayout;
  money->setSpacing(10);
  QWidget *budgetField = labelledField(QStringLiteral("Budget (EUR)"), budget_);
  // A refusal under either name lands on this one line.
  addFieldError({QStringLiteral("budget_cents"), QStringLiteral("budget")}, budget_, budgetField->layout());
  money->addWidget(budgetField, 1, Qt::AlignTop);
  QWidget *countriesField = labelledField(QStringLiteral("Country codes (DE, AT, HU)"), countries_);
  addFieldError({QStringLiteral("target_countries")}, countries_, countriesField->layout());
  money->addWidget(countriesField, 1, Qt::AlignTop);
  column->addLayout(money);

  auto *dates = new QHBoxLayout;
  dates->setSpacing(10);
  start_->setObjectName(QStringLiteral("campaignStarts"));
  end_->setObjectName(QStringLiteral("campaignEnds"));
  setThemedIcon(start_, QStringLiteral("calendar_today"), primary);
  setThemedIcon(end_, QStringLiteral("event_available"), primary);
  // A click handler cannot await, so the picker's coroutine is started detached.
  connect(start_, &QPushButton::clicked, this, [this] { runDetached(pickDate(true), QStringLiteral("pick a day")); });
  connect(end_, &QPushButton::clicked, this, [this] { runDetached(pickDate(false), QStringLiteral("pick a day")); });
  dates->addWidget(start_, 1);
  dates->addWidget(end_, 1);
  column->addLayout(dates);
  // The two days share one line: a refusal of either is about the pair.
  QLabel *datesError = addFieldError({QStringLiteral("starts_at")}, start_, column);
  // Registered after start_, so a refusal of either day puts the keyboard on the start button, and
  // both buttons get the shared text as their accessible description.
  fieldErrors_.append({{QStringLiteral("ends_at")}, end_, datesError});

  auto *creativeColumn = new QVBoxLayout(creativeSpace_);
  creativeColumn->setContentsMargins(0, 10, 0, 0);
  creativeButton_->setObjectName(QStringLiteral("bannerCreative"));
  setButtonVariant(creativeButton_, ButtonVariant::Text);
  setThemedIcon(creativeButton_, QStringLiteral("image"), primary);
  connect(creativeButton_, &QPushButton::clicked, this,
          [this] { runDetached(pickCreative(), QStringLiteral("pick a banner creative")); });
  creativeColumn->addWidget(creativeButton_, 0, Qt::AlignLeft);
  addFieldError({QStringLiteral("creative")}, creativeButton_, creativeColumn);
  column->addWidget(creativeSpace_);
  column->addStretch(1);

  // Room for the scroll bar beside the content, which never covers the fields.
  QScrollArea *scroll =
      dialogScrollBody(content, kContentWidth + content->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12,
                       qMin(content->sizeHint().height() + 60, 600));
  // Its fields are the stops of Tab; the area follows the focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  // Kept so that showRefusal can scroll to the reason or to the refused field.
  scroll_ = scroll;

  create_->setObjectName(QStringLiteral("advertisementCreate"));
  createSpinner_ = new ButtonSpinner(create_, 18);
  connect(create_, &QPushButton::clicked, this, &AdvertisementDialog::submit);
  formDialogLayout(this, DialogKind::NewCampaign, scroll, create_)
      ->setObjectName(QStringLiteral("advertisementCancel"));
  // One new campaign at a time for the company, whichever dialog sent it.
  // A campaign created from a dialog closed before this one: the balance it left shows before
  // Create is free again.
  QPointer<AdvertisementDialog> self(this);
  // The callback holds a QPointer instead of `this`, because the earlier campaign may end after
  // this dialog is gone; then there is nothing to reload.
  filing_ = new SentChange(record_kind::kCampaign, QStringLiteral("new"), this, create_,
                           {.travelling = QStringLiteral("Your earlier campaign is still being created."),
                            .landed = QStringLiteral("Your earlier campaign was created."),
                            .failed = QStringLiteral("Your earlier campaign was not created. You can create it now.")},
                           [self] { return self ? self->showBalanceAgain() : nothingToDo(); });
  // Runs after the scroll area was sized, so the height taken from the content counted the load,
  // vehicle and banner rows together, up to the cap of 600. Hiding two of them earlier would give
  // a height that fits only the first type.
  showType();
  showDates();
  showCreative();
}

// An unknown type, such as the empty string kTypes.value gives for an index out of range, leaves
// type_ as it was, but the chosen posts are still cleared and the box is set back to type_.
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

// Changes only what is visible. Each row is hidden together with the error line inside it, which
// is why showRefusal has to ask whether a field is visible.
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
  // Without a file the button shows a prompt, not a file name, so no tooltip may remain on it.
  if (!creative_) setPlainToolTip(creativeButton_, QString());
}

// Picks one end of the run. Moving the start can push the end along, but moving the end never
// changes the start: an end at or before the start is kept and shown, and submit then turns the
// form down.
QCoro::Task<> AdvertisementDialog::pickDate(bool start) {
  QPointer<AdvertisementDialog> self(this);
  const QDateTime now = QDateTime::currentDateTime();
  const QDate initial = (start ? startsAt_ : endsAt_).date();
  const std::optional<QDate> day = co_await DateTimePicker::current().pickDate(
      this, QString(), initial, now.date(), now.addSecs(kLastPickableSeconds).date());
  // The dialog is tested first because the members below belong to it. No day means nothing was
  // picked, and both dates stay.
  if (!self || !day) co_return;
  // The first moment of that local day, which is not 00:00 where a clock change skips midnight.
  // For example, a dialog opened on the 1st at 09:00 ends on the 8th at 09:00; picking the 8th as
  // the start gives the 8th at midnight, and the end moves to midnight of the 9th.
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
  // The dialog can be destroyed while the file chooser is open, so `self` is taken before this
  // call and tested after it.
  const std::optional<NormalizedImageUpload> file =
      pickUploadFile(this, QStringLiteral("Choose banner creative"), kImageFilesFilter);
  if (!self || !file) co_return;
  // Replaces an earlier image; cancelling the chooser keeps it.
  creative_ = ApiUpload{QStringLiteral("creative"), file->filename, file->bytes};
  showCreative();
}

// A snapshot of the form that checks nothing itself; submit does the checks before it is sent.
// setType clears both ids when the type changes but keeps the image, so `creative` can be filled
// for a type other than banner.
AdvertisementResult AdvertisementDialog::result() const {
  AdvertisementResult r;
  r.type = type_;
  r.title = title_->text().trimmed();
  r.destinationUrl = destination_->text().trimmed();
  // Read by the same function submit uses, so the cents sent are the cents that were checked
  // against the balance.
  r.budgetCents = advertising::readBudget(budget_->text()).cents;
  r.targetCountries = advertising::countryCodes(countries_->text());
  r.startsAt = startsAt_;
  r.endsAt = endsAt_;
  r.loadId = loadId_;
  r.vehicleId = vehicleId_;
  r.creative = creative_;
  return r;
}

void AdvertisementDialog::showBalance() {
  balance_->setText(QStringLiteral("Available balance: ") + moneyText(availableCents_));
}

// Without a reload function the old balance stays. If the reload throws, the exception goes to the
// caller and availableCents_ is unchanged.
QCoro::Task<> AdvertisementDialog::showBalanceAgain() {
  if (!reload_) co_return;
  QPointer<AdvertisementDialog> self(this);
  QCoro::Task<qint64> reloading = reload_();
  const qint64 available = co_await std::move(reloading);
  if (!self) co_return;
  availableCents_ = available;
  showBalance();
}

void AdvertisementDialog::submit() {
  // One campaign per press: a second press while one is sent, from here or from a dialog closed
  // before, sends nothing.
  if (filing_->travels()) return;
  const advertising::Budget budget = advertising::readBudget(budget_->text());
  // The whole balance may be spent: 5000 cents cover a budget of 50.00 EUR, 4999 do not.
  const bool affordable = availableCents_ >= budget.cents;
  // The end must be strictly later than the start. The link and the countries are not checked
  // here, so they may be empty.
  bool complete = !title_->text().trimmed().isEmpty() && budget.atLeastOneEuro && endsAt_ > startsAt_;
  if (type_ == QLatin1StringView("sponsored_load")) complete = complete && loadId_.has_value();
  if (type_ == QLatin1StringView("sponsored_vehicle")) complete = complete && vehicleId_.has_value();
  if (type_ == QLatin1StringView("banner")) complete = complete && creative_.has_value();
  if (affordable && complete) {
    runDetached(sendEntered(), QStringLiteral("create a campaign"));
    return;
  }
  // The balance is named first: if it is too small, that message shows even when fields are
  // missing too.
  MessageBar::show(this, affordable ? QStringLiteral("Complete the required fields and use a budget of at least 1 EUR.")
                                    : QStringLiteral("Add more balance before creating this campaign."));
}

QCoro::Task<> AdvertisementDialog::sendEntered() {
  QPointer<AdvertisementDialog> self(this);
  createSpinner_->setSpinning(true);
  clearRefusal();
  // Carried out of the handler so that the test of `self` comes before any use of the form, on
  // success and on failure alike.
  std::exception_ptr failure;
  try {
    if (send_) {
      // The campaign travels on after the dialog closed: it is the company's change.
      const AdvertisementResult entered = result();
      // The function and the entries are copied into the lambda, because send_ and the fields go
      // away with the dialog while the campaign is still being sent.
      const Send send = send_;
      std::function<QCoro::Task<>()> sending = [send, entered] { return send(entered); };
      QCoro::Task<bool> filing = filing_->send(std::move(sending));
      co_await std::move(filing);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Closed while it was sent: the screen has what became of it.
  if (!self) co_return;
  createSpinner_->setSpinning(false);
  create_->setIcon(QIcon());
  // With no send function nothing is sent and the dialog accepts at once.
  if (!failure) {
    accept();
    co_return;
  }
  showRefusal(failure);
}

// The order of calls matters: showRefusal gives the keyboard to the first refused entry of
// fieldErrors_, so new fields belong at their place in the form. The line is returned so that a
// second control can share it, as the two dates do.
QLabel *AdvertisementDialog::addFieldError(QStringList names, QWidget *field, QLayout *under) {
  QLabel *line = errorLine(QStringLiteral("fieldError"));
  under->addWidget(line);
  fieldErrors_.append({std::move(names), field, line});
  return line;
}

void AdvertisementDialog::clearRefusal() {
  refusal_->hide();
  refusal_->clear();
  // A shared line is cleared twice, which does no harm, but each control needs its own accessible
  // description removed.
  for (const FieldError &error : std::as_const(fieldErrors_)) {
    error.line->hide();
    error.line->clear();
    error.field->setAccessibleDescription(QString());
  }
}

// Works in three passes: it spreads the server's words over the field lines and a general list,
// then describes the refused controls and finds the first visible one, then decides what stands
// above the form. It starts from cleared lines because texts are appended to them.
void AdvertisementDialog::showRefusal(std::exception_ptr failure) {
  clearRefusal();
  const QString reason = errorText(failure);
  const QHash<QString, QString> said = refusedFields(failure);
  QStringList names = said.keys();
  // A hash has no fixed order; sorting the names gives the same text for the same refusal each
  // time.
  std::sort(names.begin(), names.end());
  // What the server said of a field goes under it; of anything else, under the reason.
  QStringList lines;
  for (const QString &name : std::as_const(names)) {
    const QString text = shownReason(said.value(name));
    // The dot keeps a name from matching a longer one that merely begins with it:
    // "target_countries.2" belongs to "target_countries", while "title_extra" does not belong to
    // "title".
    const auto matches = [&name](const FieldError &error) {
      for (const QString &own : error.names)
        if (name == own || name.startsWith(own + QLatin1Char('.'))) return true;
      return false;
    };
    const auto at = std::find_if(fieldErrors_.cbegin(), fieldErrors_.cend(), matches);
    if (at == fieldErrors_.cend()) {
      // Names without a control here are gathered for the top of the form, and the same words are
      // listed once.
      if (!lines.contains(text)) lines.append(text);
      continue;
    }
    // Several names can reach one line, such as "target_countries.0" and "target_countries.2";
    // different reasons are stacked and a repeated one is dropped.
    const QString shown = at->line->text();
    if (!shown.split(QLatin1Char('\n')).contains(text))
      at->line->setText(shown.isEmpty() ? text : shown + QLatin1Char('\n') + text);
    at->line->show();
  }
  // A screen reader hears a field's reason with its name; the keyboard goes to the first field
  // the server named, in the order of the form.
  QWidget *first = nullptr;
  QStringList besideFields;
  for (const FieldError &error : std::as_const(fieldErrors_)) {
    // isHidden tells only whether the line itself was hidden, so a line with a reason inside a
    // hidden row still passes here.
    if (error.line->isHidden()) continue;
    error.field->setAccessibleDescription(error.line->text());
    // A field of another campaign type cannot be seen or take the keyboard. Its words are left out
    // of besideFields, so they cannot keep the general reason from showing at the top.
    if (!error.field->isVisibleTo(this)) continue;
    besideFields += error.line->text().split(QLatin1Char('\n'));
    if (!first) first = error.field;
  }
  // The reason over the fields, unless it is what a shown field already says (the server's
  // message is often its first field's).
  if (!besideFields.contains(reason) && !lines.contains(reason)) lines.prepend(reason);
  // Empty when a visible field already says the reason and no other name was refused; the line is
  // then hidden so it takes no space.
  refusal_->setText(shownReason(lines.join(QLatin1Char('\n'))));
  refusal_->setVisible(!lines.isEmpty());
  if (!lines.isEmpty()) scroll_->ensureWidgetVisible(refusal_);
  // Comes after scrolling to the reason, so when the area cannot show both, the field that needs
  // correcting is the one in view.
  if (first) {
    first->setFocus(Qt::OtherFocusReason);
    scroll_->ensureWidgetVisible(first);
  }
}

QCoro::Task<bool> AdvertisementDialog::ask(QWidget *parent, QList<FreightLoad> loads, QList<VehiclePost> vehicles,
                                           qint64 availableCents, Send send, Reload reload) {
  // The caller learns only whether a campaign was taken. The entries have already gone through
  // `send` by the time the dialog accepts, so there is no result to fetch afterwards.
  auto *dialog = new AdvertisementDialog(std::move(loads), std::move(vehicles), availableCents, std::move(send), parent,
                                         std::move(reload));
  QCoro::Task<bool> answer = awaitDialog(dialog);
  co_return co_await std::move(answer);
}
