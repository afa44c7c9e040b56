/*
 * Builds the small widgets the dashboard tabs are composed of, and holds the rules that turn a
 * server value or status word into text, colour and column count. A metric passes through the
 * value and attention rules into a tile, and the grid lays the tiles out. A status card takes one
 * status word and uses it twice, for the icon's colour and for the pill, then puts the message and
 * the detail lines below. Each view is filled once, in its constructor, and has no setter for its
 * data, so new data means new widgets.
 */
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/format/admin_colors.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "features/admin/dashboard/admin_column_grid.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_views.h"
#include "shared/icons.h"
#include "shared/money_text.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// Written as alpha, red, green, blue: the leading FF is full opacity, which QColor::fromRgba
// keeps, so a colour entered here without it would be transparent.
constexpr QRgb kStatusGreen = 0xFF0F5F4C;
constexpr QRgb kStatusAmber = 0xFFC67521;
constexpr QRgb kStatusGrey = 0xFF64706A;
constexpr QRgb kStatusRed = 0xFFFF5252;

// The metric's icon on a circle of the container colours of its state.
class MetricCircle : public QWidget {
 public:
  MetricCircle(QString icon, bool attention) : icon_(std::move(icon)), attention_(attention) { setFixedSize(44, 44); }

 protected:
  void paintEvent(QPaintEvent *) override {
    // The scheme is read at each paint instead of being stored, so a repaint after a theme change
    // uses the new colours.
    const ColorScheme &scheme = VemtorTheme::current().scheme;
    const QColor fill = attention_ ? scheme.errorContainer : scheme.secondaryContainer;
    const QColor ink = attention_ ? scheme.onErrorContainer : scheme.onSecondaryContainer;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect());
    constexpr int kIcon = 22;
    // Centres the icon: (44 - 22) / 2 leaves 11 pixels on each side. The pixmap is requested for
    // the widget's pixel ratio so that it stays sharp on scaled screens.
    painter.drawPixmap(QRect((width() - kIcon) / 2, (height() - kIcon) / 2, kIcon, kIcon),
                       tintedIcon(icon_, kIcon, ink, devicePixelRatioF()));
  }

 private:
  QString icon_;
  bool attention_;
};

// Underscores become spaces and only the first letter is raised: "failed_verifications" gives
// "Failed verifications". The emptiness check matters because an empty string has no character 0
// to write to.
QString readableKey(const QString &key) {
  QString text = key;
  text.replace(QLatin1Char('_'), QLatin1Char(' '));
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

}  // namespace

QString metricValueText(const MetricData &metric) {
  return json_read::isAbsent(metric.value) ? QStringLiteral("0") : json_read::textForm(metric.value);
}

// Both parts are needed: a flagged queue at 0 keeps the normal colours, and a count of 5 without
// the flag does too.
bool metricNeedsAttention(const MetricData &metric) {
  return metric.attention && admin_format::number(metric.value) > 0;
}

// The limits differ from those of the card rows: at a width of 580 the metrics stand in 2 columns
// while the cards still stand in 1. The grid layout receives this function by address, so its
// signature has to match what the layout takes.
int metricGridColumns(int width) {
  if (width >= 900) return 4;
  return width >= 560 ? 2 : 1;
}

int responsiveCardColumns(int width) {
  if (width >= 900) return 3;
  return width >= 600 ? 2 : 1;
}

QColor statusColor(const QString &status) {
  // The match is exact and case-sensitive, so "OK" is not "ok" and ends in the red of the last
  // line, as does an empty word. A new harmless state has to be added here or it looks like a
  // failure.
  if (status == QLatin1String("ok") || status == QLatin1String("sent")) return QColor::fromRgba(kStatusGreen);
  if (status == QLatin1String("warning") || status == QLatin1String("unknown") || status == QLatin1String("skipped"))
    return QColor::fromRgba(kStatusAmber);
  if (status == QLatin1String("disabled")) return QColor::fromRgba(kStatusGrey);
  return QColor::fromRgba(kStatusRed);
}

QString formatCents(const JsonValue &value) { return moneyText(admin_format::number(value)); }

// The attention state is worked out once from the metric and kept, because the metric itself is
// not; the circle gets the same result, so the colours and needsAttention() agree.
OperationalMetric::OperationalMetric(const MetricData &metric, QWidget *parent)
    : RoundedPanel([](const VemtorTheme &theme) { return theme.cardBackground; }, parent),
      attention_(metricNeedsAttention(metric)) {
  setObjectName(QStringLiteral("adminOperationalMetric"));
  setAccessibleName(metric.label);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(14, 14, 14, 14);
  row->setSpacing(12);
  row->addWidget(new MetricCircle(metric.icon, attention_), 0, Qt::AlignVCenter);
  auto *column = new QVBoxLayout;
  column->setSpacing(2);
  auto *value = plainLabel(metricValueText(metric));
  value->setObjectName(QStringLiteral("adminMetricValue"));
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextSize(value, 24, 800);
  column->addWidget(value);
  auto *label = plainLabel(metric.label);
  label->setObjectName(QStringLiteral("adminMetricLabel"));
  label->setWordWrap(true);
  applyTextStyle(label, &AppTypography::bodySmall, TextTone::muted);
  column->addWidget(label);
  // The stretch gives the text column the width left beside the fixed circle, which is where a
  // long label wraps.
  row->addLayout(column, 1);
}

AdminMetricGrid::AdminMetricGrid(const QList<MetricData> &metrics, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("adminMetricGrid"));
  auto *grid = new AdminColumnGridLayout(&metricGridColumns, this);
  for (const MetricData &metric : metrics) {
    auto *tile = new OperationalMetric(metric);
    // The list keeps the tiles in the order of the metrics, for callers that need a particular
    // one.
    tiles_.append(tile);
    grid->addWidget(tile);
  }
}

// The word is cut before it is humanized, so a very long one costs little, and then shortened to
// its display length. The colour comes from the whole word, so the cut cannot change which state
// is matched.
AdminStatusBadge::AdminStatusBadge(const QString &status, QWidget *parent)
    // A state's name is a word or two: one the client does not know, of any length, shows its
    // beginning, and the pill stays a pill.
    : QWidget(parent),
      text_(long_text::lineOf(admin_format::humanize(status.left(long_text::kEntryChars + 1)),
                              long_text::kEntryChars / 2)),
      colour_(statusColor(status)) {
  setObjectName(QStringLiteral("adminStatusBadge"));
  setAccessibleName(text_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {
// Measuring and painting both take their font from here. With two different fonts the text would
// no longer fit the pill that sizeHint() reserves for it.
QFont badgeFont(const QWidget *widget) {
  QFont font = adminStyleFont(widget, &AppTypography::badgeLabel);
  font.setWeight(QFont::ExtraBold);
  return font;
}
}  // namespace

// The size is the text plus 8 pixels at each side and 4 above and below, rounded up so that no
// fraction is cut off: text of 40.3 by 14.2 gives 57 by 23. The fixed size policy makes this the
// size a layout uses.
QSize AdminStatusBadge::sizeHint() const {
  const QFontMetricsF metrics(badgeFont(this));
  return {8 + qCeil(metrics.horizontalAdvance(text_)) + 8, 4 + qCeil(metrics.height()) + 4};
}

void AdminStatusBadge::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The stored colour stays the plain status colour; the readable variant is derived at each paint
  // and serves both the text and its faint background.
  const QColor colour = admin_colors::readableOnCard(colour_);
  painter.setBrush(withOpacity(colour, 0.12));
  const QRectF pill = QRectF(rect());
  // Half the height as radius makes the ends full half circles: 11.5 for a height of 23.
  painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  painter.setFont(badgeFont(this));
  painter.setPen(colour);
  painter.drawText(rect(), Qt::AlignCenter, text_);
}

void AdminStatusBadge::changeEvent(QEvent *event) {
  // The text size changed: so did the pill.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
  QWidget::changeEvent(event);
}

DetailMap::DetailMap(const JsonObject &details, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("adminDetailMap"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  // Counts the lines shown, not the members read. A skipped member does not use up the limit, so
  // 16 members of which two are the status and the message still give 14 lines.
  int lines = 0;
  for (auto it = details.constBegin(); it != details.constEnd() && lines < kMaxLines; ++it) {
    const QString key = json_read::textForm(it.key());
    if (key == QLatin1String("status") || key == QLatin1String("message") || key == QLatin1String("last_failure"))
      continue;
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    auto *name = plainLabel(readableKey(key));
    name->setObjectName(QStringLiteral("adminDetailKey"));
    name->setWordWrap(true);
    applyTextStyle(name, &AppTypography::bodySmall, TextTone::muted);
    line->addWidget(name, 1, Qt::AlignTop);
    // A value is the server's text, of any length: it wraps instead of being cut in a narrow card,
    // and a card shows a few lines of it, as of its message.
    auto *value = plainLabel(
        long_text::beginningOf(admin_format::displayValue(it.value()), long_text::kRowChars, long_text::kRowLines)
            .text);
    value->setObjectName(QStringLiteral("adminDetailValue"));
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyTextStyle(value, &AppTypography::bodySmall);
    applyTextWeight(value, 800);
    line->addWidget(value, 0, Qt::AlignTop);
    column->addLayout(line);
    ++lines;
  }
  // Also reached when the map held nothing but the skipped members, so the card does not end in an
  // unexplained gap.
  if (lines == 0) {
    auto *none = plainLabel(QStringLiteral("No extra details."));
    none->setObjectName(QStringLiteral("adminDetailNone"));
    applyTextStyle(none, &AppTypography::bodySmall, TextTone::muted);
    column->addWidget(none);
  }
}

AdminStatusCard::AdminStatusCard(const QString &title, const QString &icon, const QString &status,
                                 const QString &message, const JsonObject &details, QWidget *parent)
    : RoundedPanel([](const VemtorTheme &theme) { return theme.cardBackground; }, parent) {
  setObjectName(QStringLiteral("adminStatusCard"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  auto *header = new QHBoxLayout;
  header->setSpacing(8);
  const QColor colour = statusColor(status);
  // The colour is captured by value because the icon keeps the function after this constructor has
  // returned; the readable variant is worked out whenever the icon asks.
  header->addWidget(new ThemedIcon(icon, 22, [colour] { return admin_colors::readableOnCard(colour); }));
  auto *name = plainLabel(title);
  name->setObjectName(QStringLiteral("adminStatusCardTitle"));
  name->setWordWrap(true);
  applyTextStyle(name, &AppTypography::cardTitle);
  applyTextWeight(name, 900);
  header->addWidget(name, 1);
  header->addWidget(new AdminStatusBadge(status));
  column->addLayout(header);
  // The column has no spacing of its own, so the gap of 10 belongs to the message and disappears
  // with it.
  if (!message.isEmpty()) {
    column->addSpacing(10);
    // The check's message is the server's, of any length: a card shows a few lines of it.
    auto *text = plainLabel(long_text::beginningOf(message, long_text::kRowChars, long_text::kRowLines).text);
    text->setObjectName(QStringLiteral("adminStatusCardMessage"));
    text->setWordWrap(true);
    applyTextStyle(text, &AppTypography::bodyMedium);
    column->addWidget(text);
  }
  column->addSpacing(12);
  column->addWidget(new DetailMap(details));
  // Cards in one row can be given more height than they need; the stretch takes the surplus and
  // keeps the contents at the top.
  column->addStretch(1);
}

ResponsiveCards::ResponsiveCards(const QList<QWidget *> &children, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("adminResponsiveCards"));
  auto *grid = new AdminColumnGridLayout(&responsiveCardColumns, this);
  for (QWidget *child : children) grid->addWidget(child);
}
