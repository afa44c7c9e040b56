/*
 * Edits the account that app store reviewers sign in with. The constructor fills the controls from
 * the stored account and remembers where the switch and the drop-down started. account() then
 * builds the object to send: through kept(), each control left alone gives back the stored value
 * and each changed one its new value, while the password is added only when one was typed. ask()
 * shows the dialog and returns that object.
 */
#include "features/admin/dialogs/admin_review_account_dialog.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/format/admin_format.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/plain_text_height.h"
#include "shared/toggle_switch.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The codes as stored and sent. They are also the data of the drop-down entries, whose visible
// labels come from reviewUserTypeLabel.
const QString kTransportCompany = QStringLiteral("transport_company");
const QString kFreightForwarder = QStringLiteral("freight_forwarder");

// A member's text form; `fallback` only when it is absent.
QString member(const JsonObject &account, const char *key, const QString &fallback = {}) {
  // This text is for showing only; an untouched field sends back the stored value itself through
  // kept(), whatever its JSON type.
  const JsonValue value = account.value(QLatin1StringView(key));
  return json_read::isAbsent(value) ? fallback : json_read::textForm(value);
}

// The accessible name doubles as the visible label: the constructor reads it back when it wraps
// the field with labelledField.
PlainField *lineField(const QString &label, const QString &text, const char *name) {
  auto *field = plainField(text);
  field->setObjectName(QLatin1String(name));
  field->setAccessibleName(label);
  return field;
}

QLabel *reviewHelpText(const QString &text) {
  auto *label = plainLabel(text);
  label->setWordWrap(true);
  applyTextStyle(label, &AppTypography::footnote, TextTone::muted);
  return label;
}

// Equal stretch factors share the width evenly. The row has no parent until the caller adds it to
// a layout.
QHBoxLayout *sideBySide(QWidget *first, QWidget *second) {
  auto *row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(first, 1);
  row->addWidget(second, 1);
  return row;
}

}  // namespace

// The comparison is exact, so an absent type and an unknown code both give the last label.
QString reviewUserTypeLabel(const JsonValue &value) {
  const QString type = json_read::isAbsent(value) ? QString() : json_read::textForm(value);
  if (type == kFreightForwarder) return QStringLiteral("Freight forwarder");
  if (type == kTransportCompany) return QStringLiteral("Transport company");
  return QStringLiteral("Company type not set");
}

// The two default names appear only when the account lacks the member. The password field starts
// empty whatever the account holds, so that an empty field can mean no change.
ReviewAccountDialog::ReviewAccountDialog(const JsonObject &account, QWidget *parent)
    : QDialog(parent),
      stored_(account),
      enabled_(new ToggleSwitch),
      name_(lineField(QStringLiteral("Reviewer display name"),
                      member(account, "name", QStringLiteral("App Store Reviewer")), "reviewName")),
      companyName_(lineField(QStringLiteral("Review company name"),
                             member(account, "company_name", QStringLiteral("Vemtor Review Company")),
                             "reviewCompany")),
      userType_(new QComboBox),
      phone_(lineField(QStringLiteral("Phone number"), member(account, "phone"), "reviewPhone")),
      email_(lineField(QStringLiteral("Email"), member(account, "email"), "reviewEmail")),
      password_(lineField(QStringLiteral("Password"), QString(), "reviewPassword")),
      country_(lineField(QStringLiteral("Country"), member(account, "country"), "reviewCountry")),
      city_(lineField(QStringLiteral("City"), member(account, "city"), "reviewCity")),
      notes_(plainEditor(member(account, "notes"))),
      save_(new QPushButton(QStringLiteral("Save"))) {
  setObjectName(QStringLiteral("reviewAccountDialog"));
  setWindowTitle(QStringLiteral("App store review account"));
  auto *content = new QWidget;
  QVBoxLayout *column = dialogFormColumn(content, kWidth, windowTitle());
  column->setSpacing(12);

  // The switch row: the title and what enabling does, the switch at the end.
  auto *switchRow = new QHBoxLayout;
  switchRow->setSpacing(12);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *title = plainLabel(QStringLiteral("Enable review sign-in"));
  applyTextStyle(title, &AppTypography::bodyMedium);
  applyTextWeight(title, 700);
  texts->addWidget(title);
  texts->addWidget(reviewHelpText(QStringLiteral(
      "Creates or updates a verified company user for App Store, Google Play, and Microsoft Store testing.")));
  switchRow->addLayout(texts, 1);
  enabled_->setObjectName(QStringLiteral("reviewEnabled"));
  enabled_->setAccessibleName(title->text());
  // Only a stored true turns the switch on; an absent member or a text such as "true" shows it
  // off. The state is remembered for the comparison in account().
  storedEnabled_ = account.value(QLatin1StringView("enabled")) == JsonValue(true);
  enabled_->setOn(storedEnabled_);
  // The switch reports a click as a request, and this connection carries it out.
  connect(enabled_, &ToggleSwitch::toggleRequested, enabled_, &ToggleSwitch::setOn);
  switchRow->addWidget(enabled_, 0, Qt::AlignVCenter);
  column->addLayout(switchRow);

  column->addWidget(labelledField(name_->accessibleName(), name_));
  column->addWidget(labelledField(companyName_->accessibleName(), companyName_));

  userType_->setObjectName(QStringLiteral("reviewUserType"));
  userType_->setAccessibleName(QStringLiteral("Company type"));
  userType_->addItem(reviewUserTypeLabel(kTransportCompany), kTransportCompany);
  userType_->addItem(reviewUserTypeLabel(kFreightForwarder), kFreightForwarder);
  const QString type = member(account, "user_type");
  // An absent or empty type starts as a transport company. As nothing is stored when it is absent,
  // account() then sends that type even if the drop-down was not touched.
  const QString startType = type.isEmpty() ? kTransportCompany : type;
  // A stored type the drop-down does not offer stays a choice of its own, and is sent back
  // unless another is picked.
  userType_->setCurrentIndex(entryIndex(userType_, startType, admin_format::humanize(startType)));
  // Read after the start entry is chosen; taken earlier, it would make an untouched drop-down look
  // changed.
  storedType_ = userType_->currentIndex();
  column->addWidget(labelledField(userType_->accessibleName(), userType_));

  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addLayout(
      sideBySide(labelledField(phone_->accessibleName(), phone_), labelledField(email_->accessibleName(), email_)));
  password_->setEchoMode(QLineEdit::Password);
  // Asks the input method to hide the typed text, not to store it and not to offer predictions
  // from it.
  password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  column->addWidget(labelledField(
      password_->accessibleName(), password_,
      QStringLiteral("Leave blank to keep the current password. Required when enabling for the first time.")));
  column->addLayout(
      sideBySide(labelledField(country_->accessibleName(), country_), labelledField(city_->accessibleName(), city_)));
  notes_->setObjectName(QStringLiteral("reviewNotes"));
  notes_->setAccessibleName(QStringLiteral("Reviewer notes"));
  // Tab leaves the notes instead of being typed into them.
  notes_->setTabChangesFocus(true);
  notes_->setMinimumHeight(plainTextHeight(notes_, 2));
  notes_->setMaximumHeight(plainTextHeight(notes_, 4));
  column->addWidget(
      labelledField(notes_->accessibleName(), notes_,
                    QStringLiteral("Optional internal reminder for credentials shared with store reviewers.")));

  save_->setObjectName(QStringLiteral("reviewSave"));
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  QScrollArea *body = dialogScrollBody(content, kWidth + 16, 600);
  formDialogLayout(this, DialogKind::ReviewAccount, body, save_);
}

// The stored value wins only if the control is unchanged and the member exists. With no stored
// name, the untouched default "App Store Reviewer" is therefore sent as the edited value; with a
// stored name "Ann " left alone, the trailing blank goes back too.
JsonValue ReviewAccountDialog::kept(const char *key, bool unchanged, JsonValue edited) const {
  const JsonValue value = stored_.value(QLatin1StringView(key));
  return unchanged && !json_read::isAbsent(value) ? value : edited;
}

// Builds a new object from the members listed here, so anything else in stored_ is not sent. Every
// member but the password is always present.
JsonObject ReviewAccountDialog::account() const {
  const QString type = userType_->currentData().toString();
  // Each member the administrator left as it shows goes back as the server holds it; a typed
  // one trimmed.
  const auto text = [this](const char *key, const PlainField *field) {
    return kept(key, field->showsHeld(), field->text().trimmed());
  };
  JsonObject account;
  // Compares end states, not clicks: a switch turned on and off again counts as unchanged.
  account.insert(QStringLiteral("enabled"), kept("enabled", enabled_->isOn() == storedEnabled_, enabled_->isOn()));
  account.insert(QStringLiteral("name"), text("name", name_));
  account.insert(QStringLiteral("company_name"), text("company_name", companyName_));
  account.insert(QStringLiteral("phone"), text("phone", phone_));
  account.insert(QStringLiteral("email"), text("email", email_));
  // An untouched drop-down returns the stored type, including one that is not among the two
  // offered. The fallback covers an entry without data.
  account.insert(QStringLiteral("user_type"), kept("user_type", userType_->currentIndex() == storedType_,
                                                   type.isEmpty() ? kTransportCompany : type));
  account.insert(QStringLiteral("country"), text("country", country_));
  account.insert(QStringLiteral("city"), text("city", city_));
  account.insert(QStringLiteral("notes"), kept("notes", notes_->showsHeld(), notes_->value().trimmed()));
  // No password keeps the stored one.
  const QString password = password_->text().trimmed();
  // The text is trimmed first, so a password of blanks alone counts as none, and blanks around a
  // typed one are not sent.
  if (!password.isEmpty()) account.insert(QStringLiteral("password"), password);
  return account;
}

// Gives none at once when there is no context to open over. Otherwise the dialog is created with
// `context` as its parent, and `read` takes the account from its controls.
QCoro::Task<std::optional<JsonObject>> ReviewAccountDialog::ask(QWidget *context, JsonObject account) {
  if (!context) co_return std::nullopt;
  auto *dialog = new ReviewAccountDialog(account, context);
  auto read = [](ReviewAccountDialog *d) { return std::optional<JsonObject>(d->account()); };
  QCoro::Task<std::optional<JsonObject>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
