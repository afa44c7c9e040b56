/*
 * Builds and paints the small widgets of the console's pages. The status avatar and the tiny chip
 * are drawn by free functions that take their data and a rectangle, and their widget classes just
 * store that data and forward to them, so code without such widgets can draw the same picture. A
 * chip is measured by one function and painted by another; both rely on the same font, paddings
 * and icon size, which have to change together. The remaining classes are put together once in
 * their constructors and offer no way to change their content.
 */
#include "features/admin/page_kit/admin_views.h"
#include "shared/plain_text.h"

#include "features/admin/format/admin_format.h"
#include "shared/elided_text.h"
#include "shared/flow_layout.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/themed_icon.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int kChipIcon = 13;
constexpr int kChipTextMax = 280;
// A fixed colour that does not follow the theme, unlike the other status colours.
const QColor kAmber(0xC6, 0x75, 0x21);

// Measuring and painting a chip both take their font from here. With a heavier font in the
// painting alone, the text would no longer fit the width computed for it.
QFont chipFont(const QWidget *context) {
  QFont font = adminStyleFont(context, &AppTypography::badgeLabel);
  font.setWeight(QFont::DemiBold);
  return font;
}

// Anything else, a pending, unknown or empty status alike, gets the flag, just as
// adminStatusColour falls back to the error colour.
QString statusIcon(const QString &status) {
  if (status == QLatin1String("resolved")) return QStringLiteral("check");
  if (status == QLatin1String("dismissed")) return QStringLiteral("close");
  if (status == QLatin1String("reviewing")) return QStringLiteral("visibility_outlined");
  return QStringLiteral("flag");
}

QLabel *mutedLabel(const QString &text) {
  auto *label = plainLabel(text);
  applyTextStyle(label, &AppTypography::bodySmall, TextTone::muted);
  return label;
}

}  // namespace

// `style` points to a member of AppTypography, so a caller chooses a style with
// `&AppTypography::badgeLabel` and it is read from the typography that applies to `widget`.
QFont adminStyleFont(const QWidget *widget, TextStyle AppTypography::*style) {
  return (AppTypography::of(widget).*style).font(MediaData::of(widget).textScaler, widget->font());
}

// The comparison is exact and case-sensitive: "Resolved" with a capital would get the error
// colour.
QColor adminStatusColour(const QString &status) {
  const VemtorTheme &theme = VemtorTheme::current();
  if (status == QLatin1String("resolved")) return theme.scheme.primary;
  if (status == QLatin1String("dismissed")) return theme.muted;
  if (status == QLatin1String("reviewing")) return kAmber;
  return theme.scheme.error;
}

void paintStatusAvatar(QPainter *painter, const QRect &rect, const QString &status, qreal devicePixelRatio) {
  const QColor colour = adminStatusColour(status);
  QColor background = colour;
  background.setAlphaF(0.12f);
  // The caller may go on painting with the same painter, so the pen, brush and render hint are put
  // back at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(background);
  painter->drawEllipse(rect);
  const int icon = rect.width() / 2;
  // QRect::center() rounds down for an even width: in a 40-pixel circle at 0 it gives 19, so the
  // 20-pixel icon starts at 19 - 10 + 1 = 10 and leaves 10 pixels on either side.
  painter->drawPixmap(QRect(rect.center().x() - icon / 2 + 1, rect.center().y() - icon / 2 + 1, icon, icon),
                      tintedIcon(statusIcon(status), icon, colour, devicePixelRatio));
  painter->restore();
}

QSize tinyChipSize(const AdminCard::Chip &chip, const QWidget *context) {
  // Rounded up: a width rounded down would cut the text it was measured for.
  const QFontMetricsF metrics(chipFont(context));
  // A chip's text from the server (a company, an e-mail) is elided beyond a chip's width.
  const int text = qMin(kChipTextMax, qCeil(metrics.horizontalAdvance(long_text::lineOf(chip.text))));
  // Padding, the icon with its gap if there is one, the text, padding. A text 50 pixels wide gives
  // 8 + 50 + 8 = 66 without an icon and 8 + 17 + 50 + 8 = 83 with one.
  return {8 + (chip.icon.isEmpty() ? 0 : kChipIcon + 4) + text + 8, qMax(kChipIcon, qCeil(metrics.height())) + 8};
}

void paintTinyChip(QPainter *painter, const QRect &rect, const AdminCard::Chip &chip, const QWidget *context,
                   qreal devicePixelRatio) {
  const VemtorTheme &theme = VemtorTheme::current();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(theme.border, 1));
  painter->setBrush(theme.scheme.surfaceContainerHighest.isValid() ? theme.scheme.surfaceContainerHighest
                                                                   : theme.scheme.surface);
  // A one-pixel pen is centred on its path; moved in by half a pixel, the outline stays inside
  // `rect` and falls on whole pixels.
  const QRectF pill = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
  painter->drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  int x = rect.left() + 8;
  if (!chip.icon.isEmpty()) {
    painter->drawPixmap(QRect(x, rect.center().y() - kChipIcon / 2, kChipIcon, kChipIcon),
                        tintedIcon(chip.icon, kChipIcon, theme.muted, devicePixelRatio));
    x += kChipIcon + 4;
  }
  const QFont font = chipFont(context);
  painter->setFont(font);
  painter->setPen(theme.muted);
  // QRect::right() is the last pixel inside, hence the + 1. For the 66-pixel chip at 0 this is 65
  // - 8 - 8 + 1 = 50, the very width tinyChipSize reserved for the text.
  const QRect text(x, rect.top(), rect.right() - 8 - x + 1, rect.height());
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    long_text::elided(QFontMetrics(font), chip.text, text.width()));
  painter->restore();
}

AdminTinyChip::AdminTinyChip(const QString &icon, const QString &text, QWidget *parent)
    : QWidget(parent), chip_{icon, text} {
  // Layouts hold the chip at its sizeHint, which measures the text anew each time it is asked.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(long_text::lineOf(text));
}

void AdminTinyChip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintTinyChip(&painter, rect(), chip_, this, devicePixelRatioF());
}

AdminMetric::AdminMetric(const QString &label, const JsonValue &value, QWidget *parent)
    : RoundedPanel([](const VemtorTheme &theme) { return theme.scheme.surface; }, parent) {
  setFixedWidth(230);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(4);
  // At most three lines of the value, wrapped at the tile's width, the last one cut.
  auto *shown = new ElidedText(3);
  shown->setText(admin_format::displayValue(value));
  shown->setObjectName(QStringLiteral("adminMetricValue"));
  applyTextStyle(shown, &AppTypography::screenTitle);
  column->addWidget(shown);
  column->addWidget(mutedLabel(label));
  // A row of tiles is as tall as its tallest; the shorter ones keep their lines at the top.
  column->addStretch(1);
}

AdminDetailLine::AdminDetailLine(const QString &label, const QString &value, QWidget *parent) : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  // The gap to the next line belongs to the line itself, which is why AdminDetailSection sets its
  // own spacing to 0.
  row->setContentsMargins(0, 0, 0, 8);
  row->setSpacing(0);
  auto *name = mutedLabel(label);
  name->setFixedWidth(130);
  // A longer name ("Chat participants" at the largest text) takes a second line rather than being cut.
  name->setWordWrap(true);
  name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  row->addWidget(name);
  const QString trimmed = value.trimmed();
  auto *shown = new LongText(trimmed.isEmpty() ? QStringLiteral("-") : trimmed);
  shown->setBound(long_text::kRowChars, long_text::kRowLines);
  shown->setTitle(label);
  shown->label()->setObjectName(QStringLiteral("adminDetailValue"));
  shown->label()->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(shown->label(), &AppTypography::bodySmall);
  row->addWidget(shown, 1);
}

// The section becomes the parent of the widgets in `lines` through its layout, so they are deleted
// with it and must not be given to a second container. They appear in the order of the list.
AdminDetailSection::AdminDetailSection(const QString &title, const QList<QWidget *> &lines, QWidget *parent)
    : RoundedPanel([](const VemtorTheme &theme) { return theme.scheme.surface; }, parent) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(0);
  auto *heading = plainLabel(title);
  applyTextStyle(heading, &AppTypography::cardTitle);
  applyTextWeight(heading, 800);
  column->addWidget(heading);
  // Without lines the heading stands alone, with no gap hanging under it.
  if (!lines.isEmpty()) column->addSpacing(8);
  for (QWidget *line : lines) column->addWidget(line);
}

AdminStatusAvatar::AdminStatusAvatar(const QString &status, QWidget *parent) : QWidget(parent), status_(status) {
  setFixedSize(40, 40);
  setAccessibleName(admin_format::humanize(status));
}

void AdminStatusAvatar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintStatusAvatar(&painter, rect(), status_, devicePixelRatioF());
}

AdminSummaryPill::AdminSummaryPill(const QString &icon, const QString &label, qint64 count, QWidget *parent)
    : RoundedPanel([](const VemtorTheme &theme) { return theme.scheme.surface; }, parent) {
  // The label is filled in last, so a percent sign in it cannot be taken for a placeholder.
  setAccessibleName(QStringLiteral("%1 %2").arg(count).arg(label));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(12, 9, 12, 9);
  row->setSpacing(0);
  row->addWidget(new ThemedIcon(icon, 18, icon_colour::primary));
  row->addSpacing(8);
  auto *number = plainLabel(QString::number(count));
  number->setObjectName(QStringLiteral("adminSummaryCount"));
  applyTextStyle(number, &AppTypography::sectionTitle);
  row->addWidget(number);
  row->addSpacing(6);
  auto *name = mutedLabel(label);
  applyTextWeight(name, 700);
  row->addWidget(name);
}

// There is no pill for dismissed reports, so the three counts need not add up to the number of
// reports.
AdminStatusSummary::AdminStatusSummary(qint64 pending, qint64 reviewing, qint64 resolved, QWidget *parent)
    : QWidget(parent) {
  auto *flow = new FlowLayout(10, 10, this);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->addWidget(new AdminSummaryPill(QStringLiteral("flag"), QStringLiteral("Pending"), pending));
  flow->addWidget(new AdminSummaryPill(QStringLiteral("visibility_outlined"), QStringLiteral("Reviewing"), reviewing));
  flow->addWidget(new AdminSummaryPill(QStringLiteral("check_circle"), QStringLiteral("Resolved"), resolved));
}
