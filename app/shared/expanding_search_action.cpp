/*
 * Draws a pill that holds either a search button or a search field, and animates its width between
 * the two. The buttons only emit requests; the state changes when the owner answers with
 * setExpanded. From there applyWidth swaps the two views and sets the fixed width, at once or step
 * by step through resize_. Each change of size reaches resizeEvent, which places both views and
 * cuts them to the pill that paintEvent draws.
 */
#include "shared/expanding_search_action.h"

#include "shared/adaptive_ios_glass_icon_button.h"
#include "shared/app_canvas.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>

ExpandingSearchAction::ExpandingSearchAction(QWidget *parent)
    : QWidget(parent),
      collapsedView_(new QWidget(this)),
      expandedView_(new QWidget(this)),
      openButton_(new QToolButton),
      searchIcon_(new ThemedIcon(QStringLiteral("search"), 20, icon_colour::role(&ColorScheme::onSurfaceVariant))),
      field_(plainField()),
      closeButton_(new QToolButton),
      resize_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("expandingSearchAction"));
  setFixedHeight(kHeight);
  setAttribute(Qt::WA_TranslucentBackground);

  // Collapsed: a round button in a 48 x 48 pill, the fallback of the glass button.
  openButton_->setObjectName(QStringLiteral("expandingSearchOpen"));
  openButton_->setAutoRaise(true);
  openButton_->setCursor(Qt::PointingHandCursor);
  openButton_->setFixedSize(kHeight, kHeight);
  openButton_->setIconSize(QSize(22, 22));
  openButton_->setIcon(themedIcon(QStringLiteral("search"), 22, icon_colour::role(&ColorScheme::onSurface)));
  connect(openButton_, &QToolButton::clicked, this, &ExpandingSearchAction::openRequested);
  // The glass button's press emits the same signal as a click on openButton_, so the owner handles
  // both alike.
  AdaptiveIosGlassIconButton::Options glassOptions;
  glassOptions.symbolName = QStringLiteral("magnifyingglass");
  glassOptions.accessibilityIdentifier = QStringLiteral("expandingSearchGlass");
  glassOptions.onPressed = [this] { Q_EMIT openRequested(); };
  auto *glass = new AdaptiveIosGlassIconButton(glassOptions, openButton_);
  auto *collapsedLayout = new QHBoxLayout(collapsedView_);
  collapsedLayout->setContentsMargins(0, 0, 0, 0);
  collapsedLayout->addWidget(glass);

  // Expanded: gap, search icon, gap, the field, the close button.
  auto *row = new QHBoxLayout(expandedView_);
  // The icon, the field and the close button were made without a parent; adding them to this row
  // hands them to expandedView_.
  row->setContentsMargins(12, 0, 4, 0);
  row->setSpacing(0);
  row->addWidget(searchIcon_);
  row->addSpacing(8);
  field_->setObjectName(QStringLiteral("expandingSearchField"));
  field_->setFrame(false);
  field_->setClearButtonEnabled(false);
  row->addWidget(field_, 1);
  closeButton_->setObjectName(QStringLiteral("expandingSearchClose"));
  closeButton_->setAutoRaise(true);
  closeButton_->setCursor(Qt::PointingHandCursor);
  closeButton_->setFixedSize(40, 40);
  closeButton_->setIconSize(QSize(18, 18));
  closeButton_->setIcon(themedIcon(QStringLiteral("close"), 18, icon_colour::role(&ColorScheme::onSurfaceVariant)));
  row->addWidget(closeButton_);
  connect(closeButton_, &QToolButton::clicked, this, &ExpandingSearchAction::closeRequested);
  // textEdited reports only what the user types, so a text set by code does not come back as
  // searchChanged.
  connect(field_, &QLineEdit::textEdited, this, &ExpandingSearchAction::searchChanged);
  connect(field_, &QLineEdit::returnPressed, this, [this] { Q_EMIT searchSubmitted(field_->text()); });

  // A soft shadow under the pill: black at 12 %, 8 down, blurred over 18.
  auto *shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(withOpacity(Qt::black, 0.12));
  shadow->setOffset(0, 8);
  shadow->setBlurRadius(18);
  setGraphicsEffect(shadow);

  resize_->setDuration(kResizeMs);
  resize_->setEasingCurve(QEasingCurve::OutCubic);
  // Each step fixes the width anew, so the surrounding layout moves along with the animation.
  connect(resize_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setFixedWidth(v.toInt()); });
  // The expanded width depends on the canvas's size.
  AppCanvas::follow(this, [this] {
    // The collapsed width is always kHeight, so a new canvas size matters only while expanded.
    if (expanded_) applyWidth(false);
  });
  applyWidth(false);
}

// Asking for the present state does nothing, so a running animation is not restarted. The field
// takes the focus after applyWidth, because its view is hidden until then. Collapsing leaves the
// field's text as it is.
void ExpandingSearchAction::setExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  applyWidth(true);
  if (expanded_) field_->setFocus(Qt::OtherFocusReason);
}

void ExpandingSearchAction::setHintText(const QString &hint) {
  field_->setPlaceholderText(hint);
  openButton_->setToolTip(hint);
  openButton_->setAccessibleName(hint);
}

void ExpandingSearchAction::setCloseTooltip(const QString &tooltip) {
  closeButton_->setToolTip(tooltip);
  closeButton_->setAccessibleName(tooltip);
}

// The width is kept as given and clamped only when used, so a wish too large for a narrow canvas
// can take effect once the canvas grows.
void ExpandingSearchAction::setExpandedWidth(double width) {
  expandedWidth_ = width;
  if (expanded_) applyWidth(false);
}

int ExpandingSearchAction::targetExpandedWidth() const {
  const double mediaWidth = MediaData::of(this).size.width();
  // The upper bound must not fall below the lower one, which std::clamp requires. With 320 wanted,
  // a canvas 400 wide gives 320, one 300 wide gives 268, and one 200 wide gives 180, as 168 is
  // raised to the minimum.
  const double upper = std::max<double>(kMinExpandedWidth, mediaWidth - 32);
  return qRound(std::clamp(expandedWidth_, static_cast<double>(kMinExpandedWidth), upper));
}

// The views swap at once, before the width moves, so a closing pill already shows the search
// button while it shrinks.
void ExpandingSearchAction::applyWidth(bool animate) {
  collapsedView_->setVisible(!expanded_);
  expandedView_->setVisible(expanded_);
  const int target = expanded_ ? targetExpandedWidth() : kHeight;
  // A running animation would otherwise go on setting widths after the target has been fixed
  // below.
  resize_->stop();
  if (!animate || width() == target) {
    setFixedWidth(target);
    return;
  }
  // Starting from the present width lets a reversal carry on without a jump: closed again at 200,
  // the pill goes from 200 to 48.
  resize_->setStartValue(width());
  resize_->setEndValue(target);
  resize_->start();
}

bool ExpandingSearchAction::event(QEvent *event) {
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
      // A new parent or a first show may bring another canvas size, so the expanded width is
      // reckoned again, without animation.
      if (expanded_) applyWidth(false);
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void ExpandingSearchAction::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The views are in no layout of this widget and are placed by hand. The collapsed one stays a
  // square at the left end, whatever the width.
  collapsedView_->setGeometry(0, 0, kHeight, kHeight);
  expandedView_->setGeometry(rect());
  clipToPill();
}

void ExpandingSearchAction::clipToPill() {
  // The content never shows beyond the rounded ends, also while the width animates.
  QPainterPath pill;
  pill.addRoundedRect(QRectF(rect()), kHeight / 2.0, kHeight / 2.0);
  // Both views start at 0, 0, so a region in this widget's coordinates fits them unchanged. The
  // masks are set on the views and not on the widget itself, which leaves the smooth edge painted
  // below uncut.
  const QRegion region(pill.toFillPolygon().toPolygon());
  expandedView_->setMask(region);
  collapsedView_->setMask(region.intersected(QRect(0, 0, kHeight, kHeight)));
}

void ExpandingSearchAction::paintEvent(QPaintEvent *) {
  const ColorScheme &s = VemtorTheme::current().scheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inside on each side keeps the outline, 1 wide, within the widget. At a height of
  // 48 the pill is 47 high with a radius of 23.5.
  const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = pill.height() / 2;
  // A scheme without a valid surfaceContainerHighest falls back to its surface colour.
  const QColor fill = s.surfaceContainerHighest.isValid() ? s.surfaceContainerHighest : s.surface;
  painter.setPen(QPen(withOpacity(s.outlineVariant, 0.55), 1));
  painter.setBrush(withOpacity(fill, 0.92));
  painter.drawRoundedRect(pill, radius, radius);
}
