// The small views the console's dashboard tabs share (overview, statistics, delivery, health,
// finance): the metric grid and its tiles, the status colour with its pill, the status card with
// its details, the one-to-three-column card rows and the money text. Every text here is English.
#pragma once

#include "core/net/json.h"
#include "shared/rounded_panel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

// One headline number. `value` may be any server value or an already written text; an absent
// value shows "0". With `attention` the number is a queue, and a positive count wants action.
struct MetricData {
  QString label;
  JsonValue value;
  QString icon;
  bool attention = false;
};

// The value as a tile shows it.
QString metricValueText(const MetricData &metric);
// Whether the tile takes the attention colours: the flag and a whole number above 0.
bool metricNeedsAttention(const MetricData &metric);

// Columns of the metric grid at a width: 4 from 900, 2 from 560, else 1.
int metricGridColumns(int width);
// Columns of the card rows at a width: 3 from 900, 2 from 600, else 1.
int responsiveCardColumns(int width);

// The fixed colour of a status word: green for done, amber for waiting or unknown, grey for
// switched off, red for anything else.
QColor statusColor(const QString &status);
// The console's money text of a value in whole cents: 1234 -> "12.34 EUR"; 0 when unreadable.
QString formatCents(const JsonValue &value);

// A circle with the metric's icon beside its value over its label.
class OperationalMetric : public RoundedPanel {
 public:
  explicit OperationalMetric(const MetricData &metric, QWidget *parent = nullptr);
  bool needsAttention() const { return attention_; }

 private:
  bool attention_;
};

// The tiles of a list of metrics in 4, 2 or 1 columns.
class AdminMetricGrid : public QWidget {
 public:
  explicit AdminMetricGrid(const QList<MetricData> &metrics, QWidget *parent = nullptr);
  QList<OperationalMetric *> tiles() const { return tiles_; }

 private:
  QList<OperationalMetric *> tiles_;
};

// The status word, humanized, in its colour on a pill of that colour at 12 %.
class AdminStatusBadge : public QWidget {
 public:
  explicit AdminStatusBadge(const QString &status, QWidget *parent = nullptr);
  QString text() const { return text_; }
  QColor colour() const { return colour_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *) override;
  void changeEvent(QEvent *event) override;

 private:
  static constexpr int kLeastBadgeChars = 12;
  QString text_;
  QColor colour_;
};

// The key and value lines of a details map: the keys made readable, at most 14 lines, without
// the status, message and last failure, which the card shows elsewhere.
class DetailMap : public QWidget {
 public:
  static constexpr int kMaxLines = 14;
  explicit DetailMap(const JsonObject &details, QWidget *parent = nullptr);
};

// A card of one status: its icon, title and pill, the message and the details.
class AdminStatusCard : public RoundedPanel {
 public:
  AdminStatusCard(const QString &title, const QString &icon, const QString &status, const QString &message,
                  const JsonObject &details, QWidget *parent = nullptr);
};

// Cards in 3, 2 or 1 columns by the width offered, wrapping in their order.
class ResponsiveCards : public QWidget {
 public:
  explicit ResponsiveCards(const QList<QWidget *> &children, QWidget *parent = nullptr);
};
