/*
 * Draws a row of joined buttons and reports the user's choice among them. The selector gives each
 * segment its index as its id in an exclusive button group, which keeps the checked state, while
 * chosen_ holds the index last settled on, so that a repeated click can be told from a change. A
 * click on another segment emits selectedChanged; a choice made in code stays silent.
 */
#include "shared/segmented_selector.h"

#include "shared/accessible_parts.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "theme/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int kHeight = 40;
constexpr int kRadius = kHeight / 2;
constexpr int kIcon = 18;

// A box whose left and right ends are rounded into half circles where asked.
QPainterPath outline(const QRectF &box, bool roundLeft, bool roundRight) {
  // A 40-pixel segment paints a box 39 high after its half-pixel insets, so r is 19.5 and the two
  // quarter arcs of an end meet in a half circle.
  const double r = std::min<double>(kRadius, box.height() / 2);
  QPainterPath path;
  if (roundLeft) {
    path.moveTo(box.left() + r, box.top());
  } else {
    path.moveTo(box.topLeft());
  }
  if (roundRight) {
    path.lineTo(box.right() - r, box.top());
    // Qt counts angles counter-clockwise from three o'clock, so a sweep of -90 from 90 runs
    // clockwise, from the top to the right.
    path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(box.right(), box.bottom() - r);
    path.arcTo(QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
  } else {
    path.lineTo(box.topRight());
    path.lineTo(box.bottomRight());
  }
  if (roundLeft) {
    path.lineTo(box.left() + r, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(box.left(), box.top() + r);
    path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
  } else {
    path.lineTo(box.bottomLeft());
  }
  path.closeSubpath();
  return path;
}

// One segment. The ends are rounded; neighbours share their border line.
class Segment : public QAbstractButton {
 public:
  Segment(QString icon, QWidget *parent) : QAbstractButton(parent), icon_(std::move(icon)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  bool first = false;
  // Both flags hold on a lone segment, which is then rounded at both ends.
  bool last = false;

  QSize sizeHint() const override {
    const int text = fontMetrics().horizontalAdvance(this->text());
    // Room for an icon is kept even without one, so the check mark of a chosen segment fits
    // without a new size hint. Painting uses 24 of the 48 for gap and margins; the rest leaves
    // room for the bolder weight the text is painted in.
    return {text + kIcon + 48, kHeight};
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A segment draws its left border; the last one also its right.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, last ? -0.5 : 0.5, -0.5);
    const QPainterPath path = outline(box, first, last);
    const bool enabled = isEnabled();
    if (isChecked())
      painter.fillPath(path, enabled ? theme.scheme.secondaryContainer : withOpacity(theme.scheme.onSurface, 0.12));
    else if (underMouse() && enabled)
      painter.fillPath(path, withOpacity(theme.scheme.primary, 0.08));
    painter.setPen(QPen(enabled ? theme.scheme.outline : withOpacity(theme.scheme.onSurface, 0.12), 1));
    painter.drawPath(path);
    if (hasFocus()) {
      painter.setPen(QPen(theme.scheme.primary, 2));
      painter.drawPath(path);
    }

    const QColor ink = !enabled      ? withOpacity(theme.scheme.onSurface, 0.38)
                       : isChecked() ? theme.scheme.onSecondaryContainer
                                     : theme.scheme.onSurface;
    QFont label = font();
    label.setWeight(QFont::DemiBold);
    painter.setFont(label);
    const QString name = isChecked() && icon_.isEmpty() ? QStringLiteral("check") : icon_;
    const int textWidth = QFontMetrics(label).horizontalAdvance(text());
    const int iconWidth = name.isEmpty() ? 0 : kIcon + 8;
    // Icon and text are centred together, but never start left of 8. With a text of 60 and an
    // icon, a width of 200 gives 57; a width of 80 would give -3, so 8 is used and the text is
    // elided to 38.
    const int left = std::max(8, (width() - textWidth - iconWidth) / 2);
    if (!name.isEmpty())
      painter.drawPixmap(left, (height() - kIcon) / 2, tintedIcon(name, kIcon, ink, devicePixelRatioF()));
    painter.setPen(ink);
    const QRect textBox(left + iconWidth, 0, width() - left - iconWidth - 8, height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     long_text::elided(QFontMetrics(label), text(), textBox.width()));
  }
  // The hover tint depends on underMouse(), so entering and leaving must each ask for a repaint.
  void enterEvent(QEnterEvent *) override { update(); }
  void leaveEvent(QEvent *) override { update(); }

 private:
  QString icon_;
};

}  // namespace

SegmentedSelector::SegmentedSelector(QWidget *parent) : QWidget(parent), group_(new QButtonGroup(this)) {
  // A screen reader's press on a segment is its click, which reaches the owner below.
  installAccessibleParts();
  group_->setExclusive(true);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The group reports a click on the segment already chosen too; that is no change.
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    if (id == chosen_) return;
    chosen_ = id;
    Q_EMIT selectedChanged(id);
  });
}

QAbstractButton *SegmentedSelector::addSegment(const QString &text, const QString &icon) {
  auto *segment = new Segment(icon, this);
  segment->setText(text);
  segment->setAccessibleName(text);
  segment->first = segments_.isEmpty();
  segment->last = true;
  // The former last segment gives up its right border and rounding, as the newcomer's left border
  // now closes it.
  if (!segments_.isEmpty()) static_cast<Segment *>(segments_.last())->last = false;
  // The size before the append is the new segment's index, so ids and positions in segments_
  // agree.
  group_->addButton(segment, int(segments_.size()));
  segments_.append(segment);
  layout()->addWidget(segment);
  if (segments_.size() == 1) segment->setChecked(true);
  return segment;
}

void SegmentedSelector::setSegmentText(int index, const QString &text) {
  segments_.at(index)->setText(text);
  segments_.at(index)->setAccessibleName(text);
  segments_.at(index)->updateGeometry();
}

// Gives -1 while there are no segments.
int SegmentedSelector::selected() const { return group_->checkedId(); }

void SegmentedSelector::setSelected(int index) {
  segments_.at(index)->setChecked(true);
  // setChecked() does not make the group report a click, so chosen_ is set by hand. Otherwise,
  // after a move in code from 0 to 2, a click on 0 would pass for no change.
  chosen_ = index;
}
