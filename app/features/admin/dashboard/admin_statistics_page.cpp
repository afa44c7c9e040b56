/*
 * Turns a statistics report into headline sums, a bar chart per day and two breakdowns with share
 * bars. The member readers at the top accept a missing member as empty and throw on one of the
 * wrong type; check runs them for their errors alone, and take runs them again to fill the tab's
 * fields. makeContent then builds new widgets from those fields, which copy what they need and do
 * not look back at the report. Sums use the numbers as sent, while the chart and the shares go
 * through drawnCount, which raises negative counts to 0.
 */
#include "features/admin/dashboard/admin_statistics_page.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/dashboard/admin_column_grid.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/format/admin_format.h"
#include "shared/flow_layout.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Compared with "at least", so 720 pixels already give two columns and 719 give one.
constexpr int kBreakdownTwoColumns = 720;

// A count as the chart and the shares draw it: a negative one is drawn as 0.
qint64 drawnCount(const JsonValue &value) { return qMax<qint64>(0, admin_format::number(value)); }

// The object under `key`, none when missing; any other value cannot be read.
JsonObject objectMember(const JsonObject &report, const char *key) {
  const JsonValue value = report.value(QLatin1StringView(key));
  if (json_read::isAbsent(value)) return {};
  if (!value.isMap()) throw RecordFormatException(QString::fromLatin1(key), QStringLiteral("an object"));
  return value.toMap();
}

// Reads the days in the order sent. One entry that is not an object fails the whole list, and the
// error names its position counted from 0, such as series[2] for the third day.
QList<JsonObject> seriesMember(const JsonObject &report) {
  const JsonValue value = report.value(QLatin1StringView("series"));
  if (json_read::isAbsent(value)) return {};
  if (!value.isArray()) throw RecordFormatException(QStringLiteral("series"), QStringLiteral("a list"));
  QList<JsonObject> series;
  const JsonArray days = value.toArray();
  for (qsizetype i = 0; i < days.size(); ++i) {
    if (!days.at(i).isMap())
      throw RecordFormatException(QStringLiteral("series[%1]").arg(i), QStringLiteral("an object"));
    series.append(days.at(i).toMap());
  }
  return series;
}

QWidget *legendEntry(QRgb colour, const QString &label) {
  auto *entry = new QWidget;
  entry->setObjectName(QStringLiteral("adminChartLegend"));
  entry->setAccessibleName(label);
  auto *row = new QHBoxLayout(entry);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  auto *square = plainLabel();
  square->setFixedSize(10, 10);
  // name() writes the colour as #rrggbb, a form the style sheet accepts, and leaves out the alpha.
  square->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(QColor::fromRgba(colour).name()));
  row->addWidget(square, 0, Qt::AlignVCenter);
  auto *text = plainLabel(label);
  applyTextStyle(text, &AppTypography::bodySmall);
  row->addWidget(text, 0, Qt::AlignVCenter);
  return entry;
}

}  // namespace

// Adds the numbers as they come, without the floor that the chart uses: days of 5 and -2 give a
// sum of 3, while the chart draws 5 and 0. A day without the key adds whatever number makes of an
// absent value.
qint64 adminStatisticsSum(const QList<JsonObject> &series, const char *key) {
  qint64 sum = 0;
  for (const JsonObject &day : series) sum += admin_format::number(day.value(QLatin1StringView(key)));
  return sum;
}

// Copies the three counts of each day, so the chart does not depend on the series afterwards. It
// has no way to take new data; a new report needs a new chart.
ActivityChart::ActivityChart(const QList<JsonObject> &series, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("adminActivityChart"));
  setAccessibleName(QStringLiteral("New users, loads and vehicles per day"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kPlotHeight);
  for (const JsonObject &day : series) {
    const std::array<qint64, 3> values{drawnCount(day.value(QLatin1StringView("users"))),
                                       drawnCount(day.value(QLatin1StringView("loads"))),
                                       drawnCount(day.value(QLatin1StringView("vehicles")))};
    // All three measures share one scale, the largest count of any of them, so bars of different
    // colours can be compared by height.
    for (qint64 value : values) scale_ = qMax(scale_, value);
    days_.append(values);
  }
}

// A count of 0 still gets a sliver of one hundredth of the plot, so the day remains visible. On a
// plot 200 high with a maximum of 20, a count of 5 is 50 high and a count of 0 is 2 high. The qMin
// keeps a value above the maximum inside the plot.
double ActivityChart::barHeight(qint64 value, qint64 max, double plotHeight) {
  if (value <= 0 || max <= 0) return plotHeight * 0.01;
  return plotHeight * double(qMin(value, max)) / double(max);
}

QList<ActivityChart::Bar> ActivityChart::bars(int width) const {
  static const std::array<QColor, 3> kColours{QColor::fromRgba(kUsersColour), QColor::fromRgba(kLoadsColour),
                                              QColor::fromRgba(kVehiclesColour)};
  QList<Bar> out;
  // Leaves early when there are no days, which would otherwise mean a division by zero below, or
  // no width to draw in.
  if (days_.isEmpty() || width <= 0) return out;
  // With 30 days on 300 pixels a group is 10 wide and a bar 8/3, about 2.67. Day 1 then has its
  // bars at 11, 13.67 and 16.33 and ends at 19, and day 2 starts at 21. Groups narrower than 2
  // pixels get bars of width 0, never a negative one.
  const double group = double(width) / double(days_.size());
  // One pixel of room on either side of a day's group.
  const double barWidth = qMax(0.0, group - 2.0) / 3.0;
  out.reserve(days_.size() * 3);
  for (qsizetype day = 0; day < days_.size(); ++day)
    for (int measure = 0; measure < 3; ++measure) {
      const double height = barHeight(days_[day][std::size_t(measure)], scale_, kPlotHeight);
      const double left = double(day) * group + 1.0 + measure * barWidth;
      // Widget coordinates grow downwards, so the top edge is the plot height less the bar's
      // height, and all bars stand on the bottom edge.
      out.append({QRectF(left, kPlotHeight - height, barWidth, height), kColours[std::size_t(measure)]});
    }
  return out;
}

void ActivityChart::changeEvent(QEvent *event) {
  // A new theme: the plot's ground follows with the next paint.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
}

void ActivityChart::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath ground;
  ground.addRoundedRect(QRectF(rect()), 6, 6);
  painter.fillPath(ground, theme.scaffoldBackground);
  constexpr double kCorner = 2.0;
  for (const Bar &bar : bars(width())) {
    // Rounded at the top only: the lower corners are squared off by the rectangle under them.
    const double radius = qMin(kCorner, qMin(bar.rect.width(), bar.rect.height()) / 2);
    QPainterPath path;
    // The rounded shape and the rectangle overlap. Under the default odd-even rule the overlap
    // would be left unfilled; the winding rule fills it.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(bar.rect, radius, radius);
    // Starts one radius below the top, so only the upper corners stay round. A bar 2 high and 2.67
    // wide has a radius of 1, and the rectangle then covers its lower half.
    const QRectF lower(bar.rect.left(), bar.rect.top() + radius, bar.rect.width(), bar.rect.height() - radius);
    path.addRect(lower);
    painter.fillPath(path.simplified(), bar.colour);
  }
}

// The fraction is held between 0 and 1, so a share outside that range cannot draw beyond the
// track.
AdminShareBar::AdminShareBar(double fraction, QWidget *parent)
    : QWidget(parent), fraction_(qBound(0.0, fraction, 1.0)) {
  setObjectName(QStringLiteral("adminShareBar"));
  setFixedHeight(6);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AdminShareBar::paintEvent(QPaintEvent *) {
  const QColor primary = VemtorTheme::current().scheme.primary;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF track(rect());
  const double radius = track.height() / 2;
  painter.setBrush(withOpacity(primary, 0.16));
  painter.drawRoundedRect(track, radius, radius);
  // A share of 0 shows the pale track alone; without this return the minimum width below would
  // still draw a dot.
  if (fraction_ <= 0) return;
  painter.setBrush(primary);
  // The filled part is never narrower than the track is high, so its round ends keep their shape.
  // On a track 300 wide and 6 high, a share of 0.01 would be 3 wide and is drawn 6 wide.
  painter.drawRoundedRect(
      QRectF(track.left(), track.top(), qMax(track.height(), track.width() * fraction_), track.height()), radius,
      radius);
}

QWidget *makeActivityChartCard(const QList<JsonObject> &series) {
  auto *card = new RoundedPanel([](const VemtorTheme &theme) { return theme.cardBackground; });
  card->setObjectName(QStringLiteral("adminActivityCard"));
  auto *column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  auto *title = plainLabel(QStringLiteral("30-day marketplace activity"));
  title->setObjectName(QStringLiteral("adminActivityTitle"));
  title->setWordWrap(true);
  applyTextStyle(title, &AppTypography::screenTitle);
  applyTextWeight(title, 900);
  column->addWidget(title);
  column->addSpacing(5);
  auto *legend = new QWidget;
  legend->setObjectName(QStringLiteral("adminActivityLegend"));
  auto *flow = new FlowLayout(16, 6, legend);
  flow->setContentsMargins(0, 0, 0, 0);
  // The legend takes its colours from the same constants as the bars, so a change of colour
  // reaches both.
  flow->addWidget(legendEntry(ActivityChart::kUsersColour, QStringLiteral("Users")));
  flow->addWidget(legendEntry(ActivityChart::kLoadsColour, QStringLiteral("Loads")));
  flow->addWidget(legendEntry(ActivityChart::kVehiclesColour, QStringLiteral("Vehicles")));
  column->addWidget(legend);
  column->addSpacing(14);
  column->addWidget(new ActivityChart(series));
  return card;
}

// Goes through the counts twice, because each row's share needs the total of them all. Like the
// cards elsewhere, it relies on the panel's layout being a QVBoxLayout.
QWidget *makeBreakdownPanel(const QString &title, const QString &icon, const JsonObject &counts) {
  RoundedPanel *panel = dashboardPanel(QStringLiteral("adminBreakdownPanel"), icon, icon_colour::primary, title);
  panel->setAccessibleName(title);
  auto *column = static_cast<QVBoxLayout *>(panel->layout());
  if (counts.isEmpty()) {
    auto *none = plainLabel(QStringLiteral("No data yet."));
    none->setObjectName(QStringLiteral("adminBreakdownEmpty"));
    applyTextStyle(none, &AppTypography::bodyMedium, TextTone::muted);
    column->addWidget(none);
    column->addStretch(1);
    return panel;
  }
  qint64 total = 0;
  // Counts of 6, 2 and 0 make a total of 8 and shares of 0.75, 0.25 and 0. Negative counts add 0,
  // so they cannot push the other shares above 1.
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) total += drawnCount(it.value());
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("adminBreakdownRow"));
    const QString name = admin_format::humanize(json_read::textForm(it.key()));
    row->setAccessibleName(name);
    auto *rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 0, 0, 10);
    rowColumn->setSpacing(5);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    auto *key = plainLabel(name);
    key->setObjectName(QStringLiteral("adminBreakdownKey"));
    key->setWordWrap(true);
    applyTextStyle(key, &AppTypography::bodyMedium);
    line->addWidget(key, 1);
    // Prints the value as it was sent and not as it is drawn: a count of -3 reads -3 beside an
    // empty bar.
    auto *value = plainLabel(json_read::textForm(it.value()));
    value->setObjectName(QStringLiteral("adminBreakdownValue"));
    applyTextStyle(value, &AppTypography::bodyMedium);
    applyTextWeight(value, 900);
    line->addWidget(value);
    rowColumn->addLayout(line);
    // When all counts are 0 the total is 0 too; the shares are then set to 0 instead of dividing
    // by it.
    rowColumn->addWidget(new AdminShareBar(total > 0 ? double(drawnCount(it.value())) / double(total) : 0.0));
    column->addWidget(row);
  }
  column->addStretch(1);
  return panel;
}

AdminStatisticsTab::AdminStatisticsTab(QWidget *parent)
    : AdminDashboardPage(QStringLiteral("statistics"), QStringLiteral("/admin/statistics"),
                         QStringLiteral("the administration statistics"), parent) {}

// Calls the same readers as take and drops their results, so an unreadable report throws while the
// fields are left alone. A member newly read in take needs its reader here as well.
void AdminStatisticsTab::check(const JsonObject &report) const {
  // A member of another type fails the load.
  seriesMember(report);
  objectMember(report, "verification_levels");
  objectMember(report, "users_by_type");
}

void AdminStatisticsTab::take(const JsonObject &report) {
  series_ = seriesMember(report);
  verificationLevels_ = objectMember(report, "verification_levels");
  usersByType_ = objectMember(report, "users_by_type");
}

// Builds everything from the fields that take has filled, so it has to come after take. The column
// has no spacing of its own; the gaps between the blocks are added one by one.
QWidget *AdminStatisticsTab::makeContent() {
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("adminStatisticsContent"));
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto total = [this](const char *label, const char *key, const char *icon) {
    return MetricData{QString::fromLatin1(label), JsonValue(adminStatisticsSum(series_, key)),
                      QString::fromLatin1(icon), false};
  };
  // The cents are summed over all days first and formatted once afterwards, since the formatted
  // value can no longer be added up.
  MetricData revenue = total("Revenue, 30 days", "payments_cents", "trending_up");
  revenue.value = formatCents(revenue.value);
  column->addWidget(new AdminMetricGrid(
      {total("New users, 30 days", "users", "person_add"), total("Loads posted, 30 days", "loads", "inventory_2"),
       total("Vehicles posted, 30 days", "vehicles", "local_shipping_outlined"), revenue}));
  column->addSpacing(22);
  column->addWidget(makeActivityChartCard(series_));
  column->addSpacing(22);
  auto *breakdowns = new QWidget;
  breakdowns->setObjectName(QStringLiteral("adminBreakdowns"));
  auto *grid =
      new AdminColumnGridLayout([](int width) { return width >= kBreakdownTwoColumns ? 2 : 1; }, breakdowns, 12);
  grid->addWidget(makeBreakdownPanel(QStringLiteral("Users by type"), QStringLiteral("people_outline"), usersByType_));
  grid->addWidget(makeBreakdownPanel(QStringLiteral("Company verification"), QStringLiteral("verified_outlined"),
                                     verificationLevels_));
  column->addWidget(breakdowns);
  return content;
}
