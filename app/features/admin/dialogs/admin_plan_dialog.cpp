/*
 * Shows a plan as an editable form and, on a valid save, builds the complete plan object from it.
 * The constructor fills the fields from the stored plan or, for a new one, from defaults, and
 * remembers the starting interval and switch state. save() checks the input, then lets kept()
 * choose for each member between the stored value and the edited one, so that untouched fields do
 * not lose their stored form. ask() opens the dialog and yields the object; no request is sent
 * from here.
 */
#include "features/admin/dialogs/admin_plan_dialog.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/dialogs/admin_plan_catalogue.h"
#include "features/admin/format/admin_colors.h"
#include "shared/await_dialog.h"
#include "shared/decimal_cents.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/message_bar.h"
#include "shared/plain_text_height.h"
#include "shared/text_entry.h"
#include "shared/toggle_switch.h"
#include "theme/theme.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kMonth = QStringLiteral("month");
const QString kYear = QStringLiteral("year");
const QString kNewPlanColour = QStringLiteral("#14B8A6");
constexpr int kSwatch = 16;

// The plan's text of `key`; a new plan, or a stored one without that member, starts with `fallback`.
QString planText(const std::optional<JsonObject> &plan, const char *key, const QString &fallback = {}) {
  // A new plan gives a default JsonValue, which counts as absent like a missing member, so one
  // test covers both cases.
  const JsonValue value = plan ? plan->value(QLatin1StringView(key)) : JsonValue();
  return json_read::isAbsent(value) ? fallback : json_read::textForm(value);
}

PlainField *planLine(const QString &label, const QString &text, const char *name) {
  auto *field = plainField(text);
  field->setObjectName(QLatin1String(name));
  // fieldOf() takes its caption from this name, so the visible label and the one given to
  // assistive tools stay the same.
  field->setAccessibleName(label);
  return field;
}

PlainEditor *planBox(const QString &label, const QString &text, const char *name, int minLines, int maxLines) {
  auto *field = plainEditor(text);
  field->setObjectName(QLatin1String(name));
  field->setAccessibleName(label);
  field->setTabChangesFocus(true);
  field->setMinimumHeight(plainTextHeight(field, minLines));
  field->setMaximumHeight(plainTextHeight(field, maxLines));
  return field;
}

// Works only for a field whose accessible name is already set; without it the caption would be
// empty.
QWidget *fieldOf(QWidget *field) { return labelledField(field->accessibleName(), field); }

// The keys of the entitlements text: split at every comma, trimmed, empty pieces dropped, order
// and repeats kept.
JsonArray entitlementKeys(const QString &text) {
  JsonArray keys;
  // "analytics, ,team_access," gives the two keys analytics and team_access.
  for (const QString &piece : text.split(QLatin1Char(',')))
    if (const QString key = piece.trimmed(); !key.isEmpty()) keys.append(key);
  return keys;
}

}  // namespace

PlanDialog::PlanDialog(const std::optional<JsonObject> &plan, QWidget *parent)
    : QDialog(parent),
      stored_(plan),
      code_(planLine(QStringLiteral("Code"), planText(plan, "code"), "planCode")),
      name_(planLine(QStringLiteral("Name"), planText(plan, "name"), "planName")),
      description_(planBox(QStringLiteral("Description"), planText(plan, "description"), "planDescription", 2, 3)),
      price_(planLine(
          QStringLiteral("Price"),
          plan ? admin_plans::planPriceText(plan->value(QLatin1StringView("price_cents"))) : QStringLiteral("0.00"),
          "planPrice")),
      currency_(
          planLine(QStringLiteral("Currency"), planText(plan, "currency", QStringLiteral("EUR")), "planCurrency")),
      interval_(new QComboBox),
      stripePrice_(planLine(QStringLiteral("Stripe price ID"), planText(plan, "stripe_price_id"), "planStripePrice")),
      limits_(planBox(QStringLiteral("Limits (one key=value per line)"),
                      plan ? admin_plans::planLimitsText(plan->value(QLatin1StringView("limits"))) : QString(),
                      "planLimits", 3, 6)),
      entitlements_(planLine(QStringLiteral("Entitlements (comma separated)"),
                             plan ? admin_plans::entitlementLabels(plan->value(QLatin1StringView("entitlements")))
                                        .join(QStringLiteral(", "))
                                  : QString(),
                             "planEntitlements")),
      colour_(planLine(QStringLiteral("Plan highlight color"), planText(plan, "highlight_color", kNewPlanColour),
                       "planColour")),
      sortOrder_(planLine(QStringLiteral("Sort order"), QStringLiteral("0"), "planSortOrder")),
      active_(new ToggleSwitch),
      save_(new QPushButton(QStringLiteral("Save"))) {
  setObjectName(QStringLiteral("planDialog"));
  setWindowTitle(plan ? QStringLiteral("Edit plan") : QStringLiteral("New plan"));
  auto *content = new QWidget;
  QVBoxLayout *column = dialogFormColumn(content, kWidth, windowTitle());
  column->setSpacing(12);

  auto *identity = new QHBoxLayout;
  identity->setSpacing(12);
  identity->addWidget(fieldOf(code_), 1);
  identity->addWidget(fieldOf(name_), 1);
  column->addLayout(identity);
  column->addWidget(fieldOf(description_));

  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  interval_->setObjectName(QStringLiteral("planInterval"));
  interval_->setAccessibleName(QStringLiteral("Billing interval"));
  interval_->addItem(kMonth, kMonth);
  interval_->addItem(kYear, kYear);
  // A stored interval the drop-down does not offer stays a choice of its own and is sent back
  // unless another is picked.
  const QString interval = planText(plan, "billing_interval");
  interval_->setCurrentIndex(interval.isEmpty() ? 0 : entryIndex(interval_, interval, interval));
  // Taken after entryIndex(), which may have added an entry, so that save() can compare indexes to
  // tell whether the interval was changed.
  storedInterval_ = interval_->currentIndex();
  auto *pricing = new QHBoxLayout;
  pricing->setSpacing(12);
  pricing->addWidget(fieldOf(price_), 1);
  QWidget *currency = fieldOf(currency_);
  currency->setFixedWidth(110);
  pricing->addWidget(currency);
  pricing->addWidget(fieldOf(interval_), 1);
  column->addLayout(pricing);

  column->addWidget(fieldOf(stripePrice_));
  column->addWidget(labelledField(limits_->accessibleName(), limits_,
                                  QStringLiteral("Common keys: members, loads, vehicles, active_campaigns")));
  column->addWidget(labelledField(entitlements_->accessibleName(), entitlements_,
                                  QStringLiteral("Use sponsored_posts for paid-from-balance campaigns.")));
  // The action has to exist before the first paintSwatch(), which sets its icon; the connection
  // then repaints it at every change of the text.
  swatchAction_ = colour_->addAction(QIcon(), QLineEdit::LeadingPosition);
  swatchAction_->setObjectName(QStringLiteral("planColourSwatch"));
  paintSwatch();
  connect(colour_, &QLineEdit::textChanged, this, &PlanDialog::paintSwatch);
  column->addWidget(labelledField(colour_->accessibleName(), colour_,
                                  QStringLiteral("Hex color for this plan card, for example #F59E0B")));

  if (plan) {
    const JsonValue sortOrder = plan->value(QLatin1StringView("sort_order"));
    // The stored order must become the field's held text, because save() asks showsHeld() to
    // decide whether to send the stored value back.
    sortOrder_->setHeldText(json_read::isAbsent(sortOrder) ? QStringLiteral("0") : json_read::textForm(sortOrder));
  }
  sortOrder_->setInputMethodHints(Qt::ImhDigitsOnly);
  active_->setObjectName(QStringLiteral("planActive"));
  active_->setAccessibleName(QStringLiteral("Active"));
  // A stored plan is active only when it says so, as its card shows it; a new plan starts active.
  storedActive_ = !plan || plan->value(QLatin1StringView("is_active")).isTrue();
  active_->setOn(storedActive_);
  // The switch's request is answered with setOn() directly, so a toggle takes effect with nothing
  // else to confirm it.
  connect(active_, &ToggleSwitch::toggleRequested, active_, &ToggleSwitch::setOn);
  auto *activeLabel = plainLabel(active_->accessibleName());
  applyTextStyle(activeLabel, &AppTypography::bodyMedium);
  auto *activeRow = new QHBoxLayout;
  activeRow->setContentsMargins(0, 0, 0, 0);
  activeRow->setSpacing(12);
  activeRow->addWidget(active_);
  activeRow->addWidget(activeLabel);
  activeRow->addStretch(1);
  auto *ordering = new QHBoxLayout;
  ordering->setSpacing(12);
  ordering->addWidget(fieldOf(sortOrder_), 1);
  ordering->addLayout(activeRow, 1);
  ordering->setAlignment(activeRow, Qt::AlignBottom);
  column->addLayout(ordering);

  save_->setObjectName(QStringLiteral("planSave"));
  connect(save_, &QPushButton::clicked, this, &PlanDialog::save);
  QScrollArea *body = dialogScrollBody(content, kWidth + 16, 600);
  formDialogLayout(this, plan ? DialogKind::EditPlan : DialogKind::Plan, body, save_);
}

void PlanDialog::paintSwatch() {
  swatch_ = admin_colors::hexColor(colour_->text());
  const qreal ratio = devicePixelRatioF();
  // The pixmap is sized in device pixels and then told its ratio, so drawing stays in logical
  // units: at ratio 2 it is 32 by 32 pixels but still 16 by 16 for the painter.
  QPixmap dot(QSize(kSwatch, kSwatch) * ratio);
  dot.setDevicePixelRatio(ratio);
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  // A faint ring keeps a colour close to the field's own visible in either theme.
  painter.setPen(QPen(QColor(128, 128, 128, 110), 1));
  painter.setBrush(swatch_);
  // The circle is 13 wide and starts at 1.5; half of the 1 wide pen lies outside it, so the ring
  // spans 1 to 15 and is not cut off at the edges of the 16 wide icon.
  painter.drawEllipse(QRectF(1.5, 1.5, kSwatch - 3, kSwatch - 3));
  // Painting has to end before the pixmap is copied into the icon.
  painter.end();
  swatchAction_->setIcon(QIcon(dot));
}

// Chooses the value to send. The stored one wins only when the field is unchanged, a stored plan
// exists and it has that member; otherwise the edited value goes out. For example, a price_cents
// that is no whole number shows as 0.00, and if the field is left alone the stored value goes back
// instead of 0.
JsonValue PlanDialog::kept(const char *key, bool unchanged, JsonValue edited) const {
  if (!unchanged || !stored_) return edited;
  const JsonValue value = stored_->value(QLatin1StringView(key));
  return json_read::isAbsent(value) ? edited : value;
}

// The checks come before the object is built, so a failed one returns with the dialog open, the
// typed text kept and saved_ untouched.
void PlanDialog::save() {
  const QString code = code_->text().trimmed();
  const QString name = name_->text().trimmed();
  // Both are judged after trimming, so spaces alone count as blank and the dialog stays open.
  if (code.isEmpty() || name.isEmpty()) return;
  // A price typed as 49,90 must not become a free plan, nor -9.90 a plan that pays its buyers:
  // only a decimal number of zero or more is saved.
  const std::optional<qint64> priceCents = decimal_cents::parse(price_->text());
  // The text is parsed as typed: unlike in the balance dialog, nothing turns a comma into a point
  // first. A price of zero passes.
  if (!priceCents || *priceCents < 0) {
    MessageBar::show(this, QStringLiteral("Enter a valid price, for example 49.90."));
    return;
  }
  const std::optional<QString> colour = admin_colors::normalizedHex(colour_->text());
  if (!colour) {
    MessageBar::show(this, QStringLiteral("Enter a valid plan color, for example #F59E0B."));
    return;
  }
  const QString stripePrice = stripePrice_->text().trimmed();
  bool numbered = false;
  // A text that is no whole number, or one beyond qint64, leaves numbered false and is sent as 0
  // if the field was edited.
  const qint64 sortOrder = sortOrder_->text().trimmed().toLongLong(&numbered);

  // Each member the administrator left as it shows goes back as the server holds it; the others
  // as the table of the plan's members says.
  JsonObject plan;
  plan.insert(QStringLiteral("code"), kept("code", code_->showsHeld(), code));
  plan.insert(QStringLiteral("name"), kept("name", name_->showsHeld(), name));
  plan.insert(QStringLiteral("description"),
              kept("description", description_->showsHeld(), description_->value().trimmed()));
  plan.insert(QStringLiteral("price_cents"), kept("price_cents", price_->showsHeld(), *priceCents));
  // An edited eur goes out as EUR; an untouched currency keeps its stored case.
  plan.insert(QStringLiteral("currency"),
              kept("currency", currency_->showsHeld(), currency_->text().trimmed().toUpper()));
  // Picking another interval and then the first one again counts as unchanged, since only the
  // index is compared.
  plan.insert(QStringLiteral("billing_interval"), kept("billing_interval", interval_->currentIndex() == storedInterval_,
                                                       interval_->currentData().toString()));
  // Clearing the field sends JSON null, not an empty text.
  plan.insert(QStringLiteral("stripe_price_id"),
              kept("stripe_price_id", stripePrice_->showsHeld(),
                   stripePrice.isEmpty() ? JsonValue(nullptr) : JsonValue(stripePrice)));
  plan.insert(QStringLiteral("limits"),
              kept("limits", limits_->showsHeld(), admin_plans::parsePlanLimits(limits_->value())));
  // Untouched, an object such as {"analytics": true, "team_access": false} goes back whole; after
  // an edit the member becomes a list of keys, whatever form it had before.
  plan.insert(QStringLiteral("entitlements"),
              kept("entitlements", entitlements_->showsHeld(), entitlementKeys(entitlements_->text())));
  plan.insert(QStringLiteral("highlight_color"), kept("highlight_color", colour_->showsHeld(), *colour));
  plan.insert(QStringLiteral("is_active"), kept("is_active", active_->isOn() == storedActive_, active_->isOn()));
  plan.insert(QStringLiteral("sort_order"),
              kept("sort_order", sortOrder_->showsHeld(), numbered ? sortOrder : qint64(0)));
  // saved_ is filled before accept(), so the object is complete by the time the accepted dialog is
  // read.
  saved_ = std::move(plan);
  accept();
}

QCoro::Task<std::optional<JsonObject>> PlanDialog::ask(QWidget *context, std::optional<JsonObject> plan) {
  // Without a context widget no dialog is opened and the caller gets an empty result.
  if (!context) co_return std::nullopt;
  auto *dialog = new PlanDialog(plan, context);
  auto read = [](PlanDialog *shown) { return std::optional<JsonObject>(shown->plan()); };
  QCoro::Task<std::optional<JsonObject>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
