/*
 * Builds the editors of a company's profile from one table, fills them from a record and turns
 * them back into the JSON body of an update. Each editor is reached by its ProfileField, used as
 * an index into editors_, filled_ and sent_. filled_ holds what was loaded and sent_ what the last
 * sending showed; a text that differs from both counts as typed by the user. fill() overwrites
 * everything, while fillUntouched() brings in newer values around the user's typing.
 */
#include "features/profile/profile_form.h"

#include "core/errors.h"
#include "core/records/account_records.h"
#include "l10n/app_localizations.h"
#include "shared/flow_layout.h"
#include "shared/plain_text.h"
#include "shared/text_entry.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <type_traits>

namespace {

constexpr int kFieldWidth = 330;
// A little more than two narrow fields side by side, which take 330 + 12 + 330 = 672.
constexpr int kWideFieldWidth = 680;
constexpr int kFieldGap = 12;
constexpr int kFieldIcon = 20;

struct FieldSpec {
  // Its number is an array index throughout, so the enum's values must run from 0 to
  // kProfileFieldCount - 1 without gaps.
  ProfileField field;
  const char *label;  // the same in every language
  const char *icon;
  // It also ends the editor's object name, as in profileField_city, so renaming a key renames the
  // widget.
  const char *key;  // in the update's body
  int width;
  Qt::InputMethodHints hints;
};

// In the order they are shown, section by section.
constexpr std::array<FieldSpec, kProfileFieldCount> kFields = {{
    {ProfileField::CompanyName, "Company Name", "business", "company_name", kFieldWidth, Qt::ImhNone},
    {ProfileField::VatNumber, "VAT Number", "receipt_long", "vat_number", kFieldWidth, Qt::ImhNone},
    {ProfileField::EoriNumber, "EORI Number", "badge", "eori_number", kFieldWidth, Qt::ImhNone},
    {ProfileField::FleetSize, "Fleet Size", "local_shipping_outlined", "fleet_size", kFieldWidth, Qt::ImhDigitsOnly},
    {ProfileField::YearsInBusiness, "Years in Business", "history", "years_in_business", kFieldWidth,
     Qt::ImhDigitsOnly},
    {ProfileField::Address, "Address", "place", "address", kWideFieldWidth, Qt::ImhNone},
    {ProfileField::City, "City", "location_city", "city", kFieldWidth, Qt::ImhNone},
    {ProfileField::Country, "Country", "flag", "country", kFieldWidth, Qt::ImhNone},
    {ProfileField::Phone, "Phone", "phone", "phone", kFieldWidth, Qt::ImhDialableCharactersOnly},
    {ProfileField::Email, "Email", "mail_outline", "email", kFieldWidth, Qt::ImhEmailCharactersOnly},
    {ProfileField::Website, "Website", "link", "website", kWideFieldWidth, Qt::ImhUrlCharactersOnly},
    {ProfileField::About, "About the company", "info_outline", "about", kWideFieldWidth, Qt::ImhMultiLine},
}};

// The sections: how many of kFields each takes, in order.
constexpr std::array<int, 3> kSectionSizes = {5, 3, 4};

// The text keys of the update; the two figures follow them.
constexpr std::array<ProfileField, 10> kTextKeys = {
    ProfileField::CompanyName, ProfileField::VatNumber, ProfileField::EoriNumber, ProfileField::Address,
    ProfileField::Country,     ProfileField::City,      ProfileField::Phone,      ProfileField::Email,
    ProfileField::Website,     ProfileField::About};

const FieldSpec &specOf(ProfileField field) {
  for (const FieldSpec &spec : kFields)
    if (spec.field == field) return spec;
  // A field without a row would get the company name's row, and with it that key in the update;
  // every field needs its own row in kFields.
  return kFields[0];
}

// A field's box: its label over the editor. It asks for its design width and gives way to a
// narrower window.
class FieldBox : public QWidget {
 public:
  FieldBox(const FieldSpec &spec, QWidget *editor) : width_(spec.width) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = plainLabel(QString::fromUtf8(spec.label));
    applyTextStyle(label, &AppTypography::fieldLabel, TextTone::muted);
    column->addWidget(label);
    column->addWidget(editor);
    // The height stays at the hint, so spare room in the form does not stretch a box.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return QSize(width_, QWidget::sizeHint().height()); }
  // Down to 160 the box may shrink below its design width; without this the editor's own minimum
  // would decide.
  QSize minimumSizeHint() const override { return QSize(160, QWidget::sizeHint().height()); }

 private:
  int width_;
};

// The multi-line field with its icon at the top of the leading edge, as the single-line fields
// show theirs.
class IconTextArea : public PlainEditor {
 public:
  // The text starts 28 pixels in (20 for the icon and 8 of gap). The icon is a child of the editor
  // and not of its viewport, so it stays in that strip while the text scrolls. Tab moves on to the
  // next field instead of entering a tab character.
  IconTextArea(const QString &icon, int lines) : lines_(lines) {
    setTabChangesFocus(true);
    setViewportMargins(kFieldIcon + 8, 0, 0, 0);
    icon_ = new ThemedIcon(icon, kFieldIcon, icon_colour::muted, this);
    setMinimumHeight(sizeHint().height());
  }
  // With a line spacing of 20 and margins of 1 above and below, four lines ask for 80 + 2 + 12 =
  // 94 pixels.
  QSize sizeHint() const override {
    const QMargins margins = contentsMargins();
    return QSize(QPlainTextEdit::sizeHint().width(),
                 lines_ * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * 6);
  }

 protected:
  void resizeEvent(QResizeEvent *event) override {
    QPlainTextEdit::resizeEvent(event);
    const QRect inner = contentsRect();
    icon_->setGeometry(inner.left(), inner.top() + 2, kFieldIcon, kFieldIcon);
  }
  void changeEvent(QEvent *event) override {
    // A new text size changes the height of four lines.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
      // The minimum was worked out from the earlier font and does not follow by itself;
      // updateGeometry then has the layout ask for the new hint.
      setMinimumHeight(sizeHint().height());
      updateGeometry();
    }
    QPlainTextEdit::changeEvent(event);
  }

 private:
  int lines_;
  ThemedIcon *icon_;
};

// Makes only two kinds of editor, a PlainEditor for the About field and a one-line field for the
// others. onEditor relies on this, so a third kind needs a branch there as well.
QWidget *makeEditor(const FieldSpec &spec) {
  const QString label = QString::fromUtf8(spec.label);
  if (spec.field == ProfileField::About) {
    auto *area = new IconTextArea(QString::fromLatin1(spec.icon), 4);
    area->setAccessibleName(label);
    return area;
  }
  auto *line = plainField();
  line->addAction(themedIcon(QString::fromLatin1(spec.icon), kFieldIcon, icon_colour::muted),
                  QLineEdit::LeadingPosition);
  line->setInputMethodHints(spec.hints);
  line->setAccessibleName(label);
  return line;
}

// Runs `run` on a field's editor as what it is: the multi-line editor or a one-line field (the
// two kinds of the kit, with the same held value).
template <typename Run>
decltype(auto) onEditor(QWidget *editor, Run &&run) {
  // Both calls must return the same type, since decltype(auto) deduces one type from the two
  // returns. The cast below is unchecked: whatever is not a PlainEditor is taken for a PlainField.
  if (auto *area = qobject_cast<PlainEditor *>(editor)) return run(area);
  return run(static_cast<PlainField *>(editor));
}

QString optionalText(const std::optional<QString> &text) { return text.value_or(QString()); }

// No number becomes an empty text, which fields() turns back into null; a stored 0 shows as "0"
// and stays a number.
QString optionalNumber(const std::optional<qint64> &number) { return number ? QString::number(*number) : QString(); }

}  // namespace

ProfileForm::ProfileForm(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("profileForm"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  // Runs on across the sections: sizes 5, 3 and 4 take rows 0 to 4, 5 to 7 and 8 to 11. The sizes
  // must add up to the number of rows, or rows are left out or read past the end.
  size_t next = 0;
  for (size_t section = 0; section < kSectionSizes.size(); ++section) {
    auto *box = new QWidget;
    auto *sectionColumn = new QVBoxLayout(box);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->setSpacing(10);
    auto *title = plainLabel();
    applyTextStyle(title, &AppTypography::screenTitle);
    applyTextWeight(title, 900);
    sectionColumn->addWidget(title);
    sectionTitles_[section] = title;
    auto *flow = new FlowLayout(kFieldGap, kFieldGap);
    for (int i = 0; i < kSectionSizes[section]; ++i, ++next) {
      const FieldSpec &spec = kFields[next];
      QWidget *editor = makeEditor(spec);
      editor->setObjectName(QStringLiteral("profileField_%1").arg(QLatin1String(spec.key)));
      // Stored by field and not by row, so the table can be reordered for display without touching
      // the other methods.
      editors_[size_t(spec.field)] = editor;
      flow->addWidget(new FieldBox(spec, editor));
    }
    sectionColumn->addLayout(flow);
    column->addWidget(box);
  }
  // The section titles have no text until this call, and it needs all three labels in place.
  retranslate();
}

std::array<QString, kProfileFieldCount> ProfileForm::valuesOf(const Company &company) {
  std::array<QString, kProfileFieldCount> values;
  values[size_t(ProfileField::CompanyName)] = company.companyName;
  values[size_t(ProfileField::VatNumber)] = optionalText(company.vatNumber);
  values[size_t(ProfileField::EoriNumber)] = optionalText(company.eoriNumber);
  values[size_t(ProfileField::FleetSize)] = optionalNumber(company.fleetSize);
  values[size_t(ProfileField::YearsInBusiness)] = optionalNumber(company.yearsInBusiness);
  values[size_t(ProfileField::Address)] = optionalText(company.address);
  values[size_t(ProfileField::City)] = company.city;
  values[size_t(ProfileField::Country)] = company.country;
  values[size_t(ProfileField::Phone)] = optionalText(company.phone);
  values[size_t(ProfileField::Email)] = optionalText(company.email);
  values[size_t(ProfileField::Website)] = optionalText(company.website);
  values[size_t(ProfileField::About)] = optionalText(company.about);
  return values;
}

// Replaces typed text too, and drops the sent snapshot because it belongs to the earlier values.
void ProfileForm::fill(const Company &company) {
  filled_ = valuesOf(company);
  sent_.reset();
  for (size_t i = 0; i < filled_.size(); ++i) hold(ProfileField(i), filled_[i]);
}

// With "Bonn" loaded and "Kiel" typed, the field is typed in. After markSent() "Kiel" equals the
// sent text and no longer counts, so the next fillUntouched() may replace it; changing it to "Ulm"
// makes it typed again.
bool ProfileForm::typedIn(ProfileField field) const {
  const QString shown = text(field);
  return shown != filled_[size_t(field)] && (!sent_ || shown != (*sent_)[size_t(field)]);
}

void ProfileForm::fillUntouched(const Company &company) {
  const std::array<QString, kProfileFieldCount> values = valuesOf(company);
  for (size_t i = 0; i < values.size(); ++i) {
    // A typed field keeps its old loaded value as well as its text: loaded 5, typed 8 and newly 6
    // leaves 8 shown and 5 in filled_, so the field still counts as typed.
    if (typedIn(ProfileField(i))) continue;
    filled_[i] = values[i];
    if (text(ProfileField(i)) != values[i]) hold(ProfileField(i), values[i]);
  }
}

void ProfileForm::markSent() {
  std::array<QString, kProfileFieldCount> shown;
  for (size_t i = 0; i < shown.size(); ++i) shown[i] = text(ProfileField(i));
  sent_ = shown;
}

// The order is that of the enum, the one showSending() expects back.
QStringList ProfileForm::shown() const {
  QStringList texts;
  for (int i = 0; i < kProfileFieldCount; ++i) texts.append(text(ProfileField(i)));
  return texts;
}

void ProfileForm::showSending(const QStringList &texts) {
  // A list of another length changes nothing, not even the sent snapshot.
  if (texts.size() != kProfileFieldCount) return;
  for (int i = 0; i < kProfileFieldCount; ++i)
    if (text(ProfileField(i)) != texts.at(i)) hold(ProfileField(i), texts.at(i));
  // Marks the texts as sent and not typed, although they may differ from filled_; otherwise
  // fillUntouched() would hold on to them.
  markSent();
}

// From here on, text that differs from the loaded values counts as typed again, so fillUntouched()
// keeps it.
void ProfileForm::forgetSent() { sent_.reset(); }

void ProfileForm::setEditable(bool editable) {
  for (QWidget *editor : editors_) editor->setEnabled(editable);
}

QString ProfileForm::text(ProfileField field) const {
  return onEditor(editor(field), [](auto *editor) { return editor->value(); });
}

bool ProfileForm::showsHeld(ProfileField field) const {
  return onEditor(editor(field), [](auto *editor) { return editor->showsHeld(); });
}

// Sets the text as a stored value, which fields() sends back exactly while the editor still shows
// it; setText() below uses the editor's ordinary setter instead.
void ProfileForm::hold(ProfileField field, const QString &text) {
  onEditor(editor(field), [&text](auto *editor) { editor->setHeldText(text); });
}

void ProfileForm::setText(ProfileField field, const QString &text) {
  onEditor(editor(field), [&text](auto *editor) {
    // The choice is made at compile time because the multi-line editor has no setText; a plain if
    // would not compile for both kinds. It matches since onEditor passes the base PlainEditor
    // pointer, not IconTextArea.
    if constexpr (std::is_same_v<decltype(editor), PlainEditor *>)
      editor->setPlainText(text);
    else
      editor->setText(text);
  });
}

// Puts all twelve keys in the body, changed or not. A stored "Bonn " left alone keeps its trailing
// space, while a typed "Bonn " goes out as "Bonn". Throws AppError on a bad figure, before the
// caller gets any body.
QJsonObject ProfileForm::fields() const {
  QJsonObject body;
  // A stored text left as it shows goes back as stored; a typed one trimmed.
  for (ProfileField field : kTextKeys)
    body.insert(QLatin1String(specOf(field).key), showsHeld(field) ? text(field) : text(field).trimmed());
  for (ProfileField field : {ProfileField::FleetSize, ProfileField::YearsInBusiness}) {
    const QString figure = text(field).trimmed();
    QJsonValue value(QJsonValue::Null);
    if (!figure.isEmpty()) {
      bool whole = false;
      // "12" gives 12 and a blank field stays null; "12.5", "12 vans" or a number beyond 64 bits
      // clears the flag and throws. The digit hints on these fields do not check typed text, so
      // such input can get here.
      const qint64 number = figure.toLongLong(&whole);
      if (!whole) throw AppError(QStringLiteral("Fleet size and years in business must be whole numbers."));
      value = number;
    }
    body.insert(QLatin1String(specOf(field).key), value);
  }
  return body;
}

// Only the section titles change with the language; the field labels come from kFields and stay as
// built.
void ProfileForm::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  sectionTitles_[0]->setText(l10n.businessInformation());
  sectionTitles_[1]->setText(l10n.address());
  sectionTitles_[2]->setText(l10n.contactInformation());
}

void ProfileForm::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
