// The console's statistics tab: the marketplace's last thirty days as the server counts them,
// four totals, a grouped daily bar chart of new users, loads and vehicles, and the users by type
// and companies by verification level. It only reads.
#pragma once

#include "core/net/json.h"
#include "features/admin/dashboard/admin_dashboard_page.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <array>

// The sum of the whole numbers under `key` over all days; 0 for no days.
qint64 adminStatisticsSum(const QList<JsonObject> &series, const char *key);

// The chart's plot, painted: one group per day sharing the width, each with three bottom-aligned
// bars (users, loads, vehicles) on one scale; a zero is a 1 % stub. No axes, labels or tips.
class ActivityChart : public QWidget {
 public:
  static constexpr int kPlotHeight = 220;
  static constexpr QRgb kUsersColour = 0xFF128C7E;
  static constexpr QRgb kLoadsColour = 0xFF2D77D0;
  static constexpr QRgb kVehiclesColour = 0xFFE59B28;

  struct Bar {
    QRectF rect;
    QColor colour;
  };

  explicit ActivityChart(const QList<JsonObject> &series, QWidget *parent = nullptr);
  // The largest value of every day and measure, never below 1.
  qint64 scale() const { return scale_; }
  // The bars at `width`, per day users, loads, vehicles.
  QList<Bar> bars(int width) const;
  // A bar's height in a plot of `plotHeight`: value / max of it, 1 % of it for 0 (or less).
  static double barHeight(qint64 value, qint64 max, double plotHeight);

  QSize sizeHint() const override { return {320, kPlotHeight}; }
  QSize minimumSizeHint() const override { return {60, kPlotHeight}; }

 protected:
  void paintEvent(QPaintEvent *) override;
  void changeEvent(QEvent *event) override;

 private:
  QList<std::array<qint64, 3>> days_;
  qint64 scale_ = 1;
};

// A thin bar filled to a fraction, in the theme's primary colour.
class AdminShareBar : public QWidget {
 public:
  explicit AdminShareBar(double fraction, QWidget *parent = nullptr);
  double fraction() const { return fraction_; }
  QSize sizeHint() const override { return {120, 6}; }

 protected:
  void paintEvent(QPaintEvent *) override;

 private:
  double fraction_;
};

// The card of the chart: its title, the legend and the plot.
QWidget *makeActivityChartCard(const QList<JsonObject> &series);
// A breakdown card: one row per entry in the server's order with its share of the total.
QWidget *makeBreakdownPanel(const QString &title, const QString &icon, const JsonObject &counts);

class AdminStatisticsTab : public AdminDashboardPage {
  Q_OBJECT
 public:
  explicit AdminStatisticsTab(QWidget *parent = nullptr);

  const QList<JsonObject> &series() const { return series_; }

 protected:
  void check(const JsonObject &report) const override;
  void take(const JsonObject &report) override;
  QWidget *makeContent() override;

 private:
  QList<JsonObject> series_;
  JsonObject verificationLevels_;
  JsonObject usersByType_;
};
