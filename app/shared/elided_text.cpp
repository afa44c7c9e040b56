/*
 * Wraps a text to the widget's width and paints what fits on the allowed lines. linesFor does the
 * wrapping anew for both heightForWidth and paintEvent, so the height asked for and the lines
 * drawn follow the same rules. Nothing is cached: a new text or font only has to make the layout
 * ask again.
 */
#include "shared/elided_text.h"

#include "shared/long_text.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

ElidedText::ElidedText(int maxLines, QWidget *parent) : QWidget(parent), maxLines_(qMax(1, maxLines)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void ElidedText::setText(const QString &text) {
  if (text_ == text) return;
  text_ = text;
  // Screen readers hear as much as a line holds.
  setAccessibleName(long_text::beginningOf(text, long_text::kLineChars, long_text::kLineChars).text);
  updateGeometry();
  update();
}

QStringList ElidedText::linesFor(int width) const {
  if (text_.isEmpty() || width <= 0) return {};
  const QFontMetrics metrics(font());
  // Only what the lines can hold is laid out, so a text of any length costs the same.
  QString flat = long_text::beginningOf(text_, long_text::charsFor(maxLines_, width), INT_MAX).text;
  // QTextLayout breaks at a line separator but not at a plain newline, so this keeps the text's
  // own line breaks.
  flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(flat, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (lines.size() == maxLines_ - 1) {
      // The last line takes the rest of the text, cut to fit.
      QString rest = flat.mid(line.textStart());
      rest.replace(QChar::LineSeparator, QLatin1Char(' '));
      lines.append(long_text::elided(metrics, rest.trimmed(), width));
      break;
    }
    lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

int ElidedText::heightForWidth(int width) const {
  // An empty text has no lines but still keeps the height of one.
  const int lines = qMax(1, int(linesFor(width).size()));
  return lines * QFontMetrics(font()).lineSpacing();
}

// The height is reckoned for at least 200: a width of 80 counts as 200, while 350 stays 350.
QSize ElidedText::sizeHint() const { return {200, heightForWidth(qMax(width(), 200))}; }

QSize ElidedText::minimumSizeHint() const { return {20, QFontMetrics(font()).lineSpacing()}; }

void ElidedText::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

void ElidedText::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  const int spacing = QFontMetrics(font()).lineSpacing();
  int y = 0;
  for (const QString &line : linesFor(width())) {
    painter.drawText(QRect(0, y, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    y += spacing;
  }
}
