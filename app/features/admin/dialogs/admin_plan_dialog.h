// The editor of one subscription plan, new or stored. It gives the plan to send when saved and
// sends nothing itself; a price or colour it cannot read keeps it open with a message.
#pragma once

#include "core/net/json.h"
#include "shared/text_entry.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ToggleSwitch;

class PlanDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 620;

  // `plan` is the stored plan to edit; none starts a new one.
  explicit PlanDialog(const std::optional<JsonObject> &plan, QWidget *parent = nullptr);

  // The plan as saved: code, name, description, price, currency, billing interval, payment
  // price, limits, entitlements, colour, active flag and sort order, in that order.
  const JsonObject &plan() const { return saved_; }

  QLineEdit *codeField() const { return code_; }
  QLineEdit *nameField() const { return name_; }
  QPlainTextEdit *descriptionField() const { return description_; }
  QLineEdit *priceField() const { return price_; }
  QLineEdit *currencyField() const { return currency_; }
  QComboBox *intervalBox() const { return interval_; }
  QLineEdit *stripePriceField() const { return stripePrice_; }
  QPlainTextEdit *limitsField() const { return limits_; }
  QLineEdit *entitlementsField() const { return entitlements_; }
  QLineEdit *colourField() const { return colour_; }
  QLineEdit *sortOrderField() const { return sortOrder_; }
  ToggleSwitch *activeSwitch() const { return active_; }
  QPushButton *saveButton() const { return save_; }
  // The colour of the circle in front of the colour field.
  QColor swatchColour() const { return swatch_; }

  // Opens the editor over `context`; the plan to send when saved, none when cancelled.
  static QCoro::Task<std::optional<JsonObject>> ask(QWidget *context, std::optional<JsonObject> plan);

 private:
  void save();
  void paintSwatch();
  // What goes back for `key`: the stored plan's own value while the control showing it was left
  // as it was put in, else `edited`.
  JsonValue kept(const char *key, bool unchanged, JsonValue edited) const;

  std::optional<JsonObject> stored_;
  PlainField *code_;
  PlainField *name_;
  PlainEditor *description_;
  PlainField *price_;
  PlainField *currency_;
  QComboBox *interval_;
  int storedInterval_ = -1;
  PlainField *stripePrice_;
  PlainEditor *limits_;
  PlainField *entitlements_;
  PlainField *colour_;
  PlainField *sortOrder_;
  ToggleSwitch *active_;
  bool storedActive_ = true;
  QPushButton *save_;
  QAction *swatchAction_;
  QColor swatch_;
  JsonObject saved_;
};
