// The advertising billing rates: what a campaign's balance is charged per impression, click and
// chat started, and the colour that marks sponsored posts. The advertisements page shows them
// in a card above its list and edits them in a dialog; neither sends a request.
#pragma once

#include "core/net/json.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "shared/rounded_panel.h"
#include "shared/text_entry.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The rate keys in the order the card and the dialog show them.
inline constexpr const char *kImpressionCents = "impression_cents";
inline constexpr const char *kClickCents = "click_cents";
inline constexpr const char *kChatStartedCents = "chat_started_cents";
inline constexpr const char *kHighlightColor = "highlight_color";

// The rates a Save would send, or the message that stops it: the three rates are checked first
// (each a whole number of zero or more), then the colour.
struct CheckedRates {
  std::optional<QJsonObject> rates;
  QString message;
};
CheckedRates checkRates(const QString &impression, const QString &click, const QString &chatStarted,
                        const QString &highlightColor);

// A pill of the card: a rounded fill behind what it shows.
class RatesPillBase : public QWidget {
 public:
  explicit RatesPillBase(QWidget *parent = nullptr);
  QString text() const;

 protected:
  void paintEvent(QPaintEvent *) override;
  QLabel *text_;
};

// "Impression: 2 cents" after a euro sign.
class RatePill : public RatesPillBase {
 public:
  RatePill(const QString &label, qint64 cents, QWidget *parent = nullptr);
};

// A swatch of the colour, then "Highlight: #31C48D".
class ColorPill : public RatesPillBase {
 public:
  ColorPill(const QString &label, const QColor &colour, QWidget *parent = nullptr);
  QColor colour() const { return colour_; }

 private:
  QColor colour_;
};

// The card: a price icon, the three rate pills and the highlight pill, which wrap, and "Edit
// rates", which its page enables while it holds rates that loaded.
class AdRatesCard : public RoundedPanel {
 public:
  AdRatesCard(std::function<void()> onEdit, QWidget *parent = nullptr);
  void setRates(const JsonObject &rates);

  QList<RatePill *> ratePills() const { return ratePills_; }
  ColorPill *colorPill() const { return colorPill_; }
  QPushButton *editButton() const { return edit_; }

 private:
  QWidget *pills_;
  QList<RatePill *> ratePills_;
  ColorPill *colorPill_ = nullptr;
  QPushButton *edit_;
};

// "Advertisement billing rates": the three cent fields and the colour with its swatch. Save
// shows what stops it in a message bar and stays open; else the dialog ends with the rates.
class AdRatesDialog : public AdminFormDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 420;

  AdRatesDialog(const JsonObject &rates, QWidget *parent);

  // The rates of the last Save that passed the checks.
  const QJsonObject &result() const { return result_; }
  QLineEdit *impressionField() const { return impression_; }
  QLineEdit *clickField() const { return click_; }
  QLineEdit *chatStartedField() const { return chatStarted_; }
  QLineEdit *highlightField() const { return highlightColor_; }
  // The colour the swatch shows now.
  QColor swatchColour() const { return swatch_; }

 private:
  PlainField *rateField(const JsonObject &rates, const char *key, const QString &label);
  void showSwatch();
  bool save();

  JsonObject rates_;
  PlainField *impression_;
  PlainField *click_;
  PlainField *chatStarted_;
  PlainField *highlightColor_;
  QAction *swatchAction_ = nullptr;
  QColor swatch_;
  QJsonObject result_;
};

QCoro::Task<std::optional<QJsonObject>> askAdRates(QWidget *parent, JsonObject rates);
