/*
 * Shows the billing rates as pills on a card and edits them in a dialog, both working from the
 * same JSON object of three cent amounts and a highlight colour. AdRatesCard rebuilds its pills
 * whenever setRates is called. AdRatesDialog fills its fields from the object, and its save method
 * passes the typed texts through checkRates before it fills the result. Fields left untouched are
 * then put back to their stored values, so that showing a value does not alter it. The function
 * askAdRates wraps the dialog as a task that yields the result.
 */
#include "features/admin/lists/admin_ad_rates.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/format/admin_colors.h"
#include "features/admin/format/admin_format.h"
#include "shared/await_dialog.h"
#include "shared/button_variant.h"
#include "shared/dialog_kind.h"
#include "shared/flow_layout.h"
#include "shared/icons.h"
#include "shared/message_bar.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// Fills the dialog's colour field when the rates hold no colour. The card does not use it.
const QString kDefaultSponsoredHighlight = QStringLiteral("#31C48D");

// A small round sample of a colour the administrator chose; it stays that colour whatever the
// theme, with the theme's border around it so that a colour close to the card still shows.
class RateSwatch : public QWidget {
 public:
  RateSwatch(const QColor &colour, QWidget *parent = nullptr) : QWidget(parent), colour_(colour) {
    setFixedSize(14, 14);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(VemtorTheme::current().border, 1));
    painter.setBrush(colour_);
    // A one-pixel pen is centred on the outline, so the ellipse is drawn half a pixel inside each
    // edge: 13 by 13 within the 14 by 14 widget. Without the inset the border would be cut off at
    // the sides.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }

 private:
  QColor colour_;
};

// The dialog field's swatch: a filled circle with a thin darker rim.
QIcon highlightSwatchIcon(const QColor &colour) {
  // The pixmap has 36 by 36 real pixels but is drawn in 18 by 18 logical units, which keeps the
  // circle sharp on high-density screens. The ratio must be set before the painter starts, or the
  // circle would fill just a quarter of the pixmap.
  constexpr int kSize = 18;
  constexpr qreal kScale = 2;
  QPixmap pixmap(int(kSize * kScale), int(kSize * kScale));
  pixmap.setDevicePixelRatio(kScale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour.darker(140), 1));
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(1.5, 1.5, kSize - 3, kSize - 3));
  return QIcon(pixmap);
}

// The field's text as a rate; -1 for anything that is no whole number.
qint64 typedRate(const QString &text) {
  // Spaces at the ends are allowed, so " 12 " gives 12. An empty text, "1.5" or a number too large
  // for 64 bits fails to parse and gives -1. A typed "-5" comes back as -5, and checkRates refuses
  // it by the same test for values below zero.
  bool ok = false;
  const qint64 cents = text.trimmed().toLongLong(&ok, 10);
  return ok ? cents : -1;
}

}  // namespace

CheckedRates checkRates(const QString &impression, const QString &click, const QString &chatStarted,
                        const QString &highlightColor) {
  const qint64 rates[] = {typedRate(impression), typedRate(click), typedRate(chatStarted)};
  for (qint64 rate : rates)
    if (rate < 0) return {std::nullopt, QStringLiteral("Rates must be zero or positive cents.")};
  // The normalized form goes into the rates, not the text as it was typed.
  const std::optional<QString> colour = admin_colors::normalizedHex(highlightColor);
  if (!colour) return {std::nullopt, QStringLiteral("Enter a valid hex color, for example #31C48D.")};
  return {QJsonObject{{QLatin1StringView(kImpressionCents), rates[0]},
                      {QLatin1StringView(kClickCents), rates[1]},
                      {QLatin1StringView(kChatStartedCents), rates[2]},
                      {QLatin1StringView(kHighlightColor), *colour}},
          {}};
}

// The label is created without a parent. Each subclass has to add it to its own layout, which
// gives it an owner and a place in the pill.
RatesPillBase::RatesPillBase(QWidget *parent) : QWidget(parent), text_(plainLabel()) {
  setObjectName(QStringLiteral("adRatesPill"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  text_->setObjectName(QStringLiteral("adRatesPillText"));
  applyTextStyle(text_, &AppTypography::chipLabel);
}

QString RatesPillBase::text() const { return text_->text(); }

void RatesPillBase::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(VemtorTheme::current().scheme.surfaceContainerHigh);
  const QRectF pill(rect());
  // A radius of half the height turns both ends into half circles whatever the height.
  painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}

// The amount stays in cents and is not converted: 250 reads "Impression: 250 cents". The euro sign
// is a separate label, so neither text() nor the accessible name includes it.
RatePill::RatePill(const QString &label, qint64 cents, QWidget *parent) : RatesPillBase(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(10, 5, 12, 5);
  row->setSpacing(6);
  auto *euro = plainLabel(QStringLiteral("€"));
  euro->setObjectName(QStringLiteral("adRatesEuro"));
  applyTextStyle(euro, &AppTypography::chipLabel, TextTone::muted);
  applyTextWeight(euro, 700);
  row->addWidget(euro);
  text_->setText(label + QStringLiteral(": ") + QString::number(cents) + QStringLiteral(" cents"));
  row->addWidget(text_);
  setAccessibleName(text_->text());
}

ColorPill::ColorPill(const QString &label, const QColor &colour, QWidget *parent)
    : RatesPillBase(parent), colour_(colour) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(10, 5, 12, 5);
  row->setSpacing(6);
  row->addWidget(new RateSwatch(colour));
  text_->setText(label + QStringLiteral(": ") + admin_colors::hexString(colour));
  row->addWidget(text_);
  setAccessibleName(text_->text());
}

AdRatesCard::AdRatesCard(std::function<void()> onEdit, QWidget *parent)
    : RoundedPanel([](const VemtorTheme &theme) { return theme.cardBackground; }, parent),
      pills_(new QWidget),
      edit_(new QPushButton(QStringLiteral("Edit rates"))) {
  setObjectName(QStringLiteral("adRatesCard"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 12, 12);
  row->setSpacing(14);
  row->addWidget(new ThemedIcon(QStringLiteral("sell"), 24, icon_colour::primary), 0, Qt::AlignVCenter);
  // The layout is installed on pills_ here, and setRates fetches it back through pills_->layout(),
  // so it must exist before the call at the end of this constructor.
  new FlowLayout(14, 8, pills_);
  row->addWidget(pills_, 1, Qt::AlignVCenter);
  edit_->setObjectName(QStringLiteral("adRatesEdit"));
  edit_->setAccessibleName(edit_->text());
  setButtonVariant(edit_, ButtonVariant::Text);
  setThemedIcon(edit_, QStringLiteral("edit_outlined"), icon_colour::primary);
  connect(edit_, &QPushButton::clicked, this, [onEdit = std::move(onEdit)] {
    if (onEdit) onEdit();
  });
  row->addWidget(edit_, 0, Qt::AlignVCenter);
  // Filling the card from an empty object makes the pills exist from the start, with rates of 0
  // cents, so colorPill() is not null before anything has loaded.
  setRates({});
}

// Replaces every pill, so pointers taken earlier from ratePills() or colorPill() are no longer
// valid after this call.
void AdRatesCard::setRates(const JsonObject &rates) {
  QLayout *flow = pills_->layout();
  while (QLayoutItem *item = flow->takeAt(0)) {
    // Deleting a layout item does not delete the widget it holds, so the widget goes first and the
    // item after it.
    delete item->widget();
    delete item;
  }
  ratePills_.clear();
  const std::pair<const char *, QString> kinds[] = {{kImpressionCents, QStringLiteral("Impression")},
                                                    {kClickCents, QStringLiteral("Click")},
                                                    {kChatStartedCents, QStringLiteral("Chat started")}};
  for (const auto &[key, label] : kinds) {
    auto *pill = new RatePill(label, admin_format::number(rates.value(QLatin1StringView(key))));
    ratePills_.append(pill);
    flow->addWidget(pill);
  }
  const JsonValue colour = rates.value(QLatin1StringView(kHighlightColor));
  colorPill_ =
      new ColorPill(QStringLiteral("Highlight"),
                    admin_colors::hexColor(json_read::isAbsent(colour) ? QString() : json_read::textForm(colour)));
  flow->addWidget(colorPill_);
  pills_->updateGeometry();
}

// The object is copied into rates_ because save needs the stored values again when the dialog is
// completed.
AdRatesDialog::AdRatesDialog(const JsonObject &rates, QWidget *parent)
    : AdminFormDialog(QStringLiteral("Advertisement billing rates"), kWidth, QStringLiteral("Save"), parent),
      rates_(rates) {
  setObjectName(QStringLiteral("adRatesDialog"));
  impression_ = rateField(rates, kImpressionCents, QStringLiteral("Cents per impression"));
  click_ = rateField(rates, kClickCents, QStringLiteral("Cents per click"));
  chatStarted_ = rateField(rates, kChatStartedCents, QStringLiteral("Cents per chat started"));

  const JsonValue colour = rates.value(QLatin1StringView(kHighlightColor));
  const QString colourLabel = QStringLiteral("Sponsored highlight color");
  highlightColor_ = plainField(json_read::isAbsent(colour) ? kDefaultSponsoredHighlight : json_read::textForm(colour));
  highlightColor_->setObjectName(QStringLiteral("adRatesHighlight"));
  highlightColor_->setAccessibleName(colourLabel);
  swatchAction_ = highlightColor_->addAction(QIcon(), QLineEdit::LeadingPosition);
  addField(colourLabel, highlightColor_, QStringLiteral("Hex color, for example #31C48D"));
  connect(highlightColor_, &QLineEdit::textChanged, this, &AdRatesDialog::showSwatch);
  // The field got its text before the signal was connected, so the first swatch has to be drawn by
  // hand. The action that carries the icon must already exist by then.
  showSwatch();

  setComplete([this] { return save(); });
  finish();
  setDialogKind(this, DialogKind::AdRates);
}

// A missing rate shows as "0". The digits-only hint merely guides on-screen keyboards and does not
// restrict the text, so checkRates still has to test it.
PlainField *AdRatesDialog::rateField(const JsonObject &rates, const char *key, const QString &label) {
  auto *field = plainField(QString::number(admin_format::number(rates.value(QLatin1StringView(key)))));
  field->setObjectName(QStringLiteral("adRatesField"));
  field->setAccessibleName(label);
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  addField(label, field);
  return field;
}

void AdRatesDialog::showSwatch() {
  swatch_ = admin_colors::hexColor(highlightColor_->text());
  swatchAction_->setIcon(highlightSwatchIcon(swatch_));
}

// Returning false keeps the dialog open. A failed check leaves result_ as it was, since it is
// assigned after the checks have passed.
bool AdRatesDialog::save() {
  const CheckedRates checked =
      checkRates(impression_->text(), click_->text(), chatStarted_->text(), highlightColor_->text());
  if (!checked.rates) {
    MessageBar::show(this, checked.message);
    return false;
  }
  // The typed values go in first and the stored ones then overwrite those left untouched. A stored
  // 3.0, for example, shows as "0" because number() reads only whole-number texts; left alone, it
  // is sent back as 3.0 and not as 0. A key absent from the stored rates keeps the value the field
  // showed.
  result_ = *checked.rates;
  // What the administrator left as it shows goes back as the server holds it.
  const std::pair<const char *, PlainField *> fields[] = {{kImpressionCents, impression_},
                                                          {kClickCents, click_},
                                                          {kChatStartedCents, chatStarted_},
                                                          {kHighlightColor, highlightColor_}};
  for (const auto &[key, field] : fields)
    if (const JsonValue stored = rates_.value(QLatin1StringView(key));
        field->showsHeld() && !json_read::isAbsent(stored))
      result_.insert(QLatin1StringView(key), stored.toJsonValue());
  return true;
}

// The rates come by value, so they live in the coroutine for as long as the dialog is awaited.
QCoro::Task<std::optional<QJsonObject>> askAdRates(QWidget *parent, JsonObject rates) {
  auto *dialog = new AdRatesDialog(rates, parent);
  auto read = [](AdRatesDialog *shown) { return std::optional<QJsonObject>(shown->result()); };
  QCoro::Task<std::optional<QJsonObject>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
