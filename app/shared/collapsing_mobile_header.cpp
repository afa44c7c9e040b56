/*
 * Lays out a fixed-height header by hand, with a large title low on the left, a compact one
 * centred near the top, and a row of actions at each side. Both titles hold the same text and keep
 * their places; collapsing or searching only fades their opacity. Changes to the title, actions,
 * insets or width run relayout, while style, font, parent and show events run restyle, which sets
 * fonts and height first because the measuring in relayout depends on them.
 */
#include "shared/collapsing_mobile_header.h"

#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kActionSlot = 48;
constexpr double kTopInset = 0;  // no safe-area inset on the desktop

// The label owns the effect and the parent owns the animation. With the effect as the connection's
// context, no value reaches it after it is destroyed.
QVariantAnimation *makeFade(QLabel *label, QObject *parent) {
  auto *effect = new QGraphicsOpacityEffect(label);
  label->setGraphicsEffect(effect);
  auto *fade = new QVariantAnimation(parent);
  fade->setDuration(CollapsingMobileHeader::kFadeMs);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  QObject::connect(fade, &QVariantAnimation::valueChanged, effect,
                   [effect](const QVariant &v) { effect->setOpacity(v.toDouble()); });
  return fade;
}

void fadeTo(QVariantAnimation *fade, QLabel *label, bool shown, bool animate) {
  // Relies on makeFade having installed this effect; a label given another kind of effect would
  // break the cast.
  auto *effect = static_cast<QGraphicsOpacityEffect *>(label->graphicsEffect());
  const double target = shown ? 1.0 : 0.0;
  fade->stop();
  if (!animate) {
    effect->setOpacity(target);
    return;
  }
  // qFuzzyCompare does not work against zero, so both sides are shifted by one. A label already at
  // its target starts no animation.
  if (qFuzzyCompare(effect->opacity() + 1, target + 1)) return;
  // Starting from the current opacity lets a fade reversed halfway, say at 0.4, turn back from
  // there without a jump.
  fade->setStartValue(effect->opacity());
  fade->setEndValue(target);
  fade->start();
}

// A title of any length is measured on its one line's beginning.
double textWidth(const QLabel *label, const QString &text) {
  return label->fontMetrics().horizontalAdvance(long_text::lineOf(text));
}

}  // namespace

CollapsingMobileHeader::CollapsingMobileHeader(QWidget *parent)
    : QWidget(parent),
      large_(plainLabel({}, this)),
      compact_(plainLabel({}, this)),
      leadingRow_(new QWidget(this)),
      trailingRow_(new QWidget(this)),
      largeFade_(makeFade(large_, this)),
      compactFade_(makeFade(compact_, this)) {
  large_->setObjectName(QStringLiteral("collapsing-mobile-header-large-title"));
  compact_->setObjectName(QStringLiteral("collapsing-mobile-header-compact-title"));
  for (QLabel *label : {large_, compact_}) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setTextFormat(Qt::PlainText);
  }
  compact_->setAlignment(Qt::AlignCenter);
  large_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (QWidget *row : {leadingRow_, trailingRow_}) {
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  restyle();
  // Sets the first opacities directly, so the header does not fade in when it is created.
  updateVisibility(false);
}

void CollapsingMobileHeader::setTitle(const QString &title) {
  if (title_ == title) return;
  title_ = title;
  relayout();
}

void CollapsingMobileHeader::setCollapsed(bool collapsed) {
  if (collapsed_ == collapsed) return;
  collapsed_ = collapsed;
  updateVisibility(true);
}

void CollapsingMobileHeader::setSearchActive(bool active) {
  if (searchActive_ == active) return;
  searchActive_ = active;
  updateVisibility(true);
}

void CollapsingMobileHeader::setLeadingActions(const QList<QWidget *> &actions) {
  setActions(leadingRow_, leading_, actions);
}

void CollapsingMobileHeader::setTrailingActions(const QList<QWidget *> &actions) {
  setActions(trailingRow_, trailing_, actions);
}

// The header takes over the actions: those absent from the new list are deleted, and those in both
// lists are kept. Adding a kept widget again moves it to the end of the layout, so the row follows
// the new order. Deletion is deferred because an action may be replacing the row from its own
// click handler.
void CollapsingMobileHeader::setActions(QWidget *row, QList<QPointer<QWidget>> &store,
                                        const QList<QWidget *> &actions) {
  for (const auto &old : std::as_const(store))
    if (old && !actions.contains(old.data())) old->deleteLater();
  store.clear();
  for (QWidget *action : actions) {
    row->layout()->addWidget(action);
    store.append(action);
  }
  relayout();
}

void CollapsingMobileHeader::setLeadingWidth(std::optional<double> width) {
  leadingWidth_ = width;
  relayout();
}

void CollapsingMobileHeader::setLargeTitleRightInset(double inset) {
  largeTitleRightInset_ = inset;
  relayout();
}

double CollapsingMobileHeader::scrollContentTopPaddingFor(const QWidget *context) {
  const MediaData media = MediaData::of(context);
  const double line = AppTypography::of(context).largeTitle.scaledLineHeight(media.textScaler);
  // A floor for small text and growth for large: a line of 30 gives 102 and so 110, a line of 48
  // gives 120. restyle uses the same figure as the header's height, so content padded by it starts
  // just below.
  return kTopInset + std::max(110.0, line + 72);
}

double CollapsingMobileHeader::compactContentTopPaddingFor(const QWidget *context) {
  const MediaData media = MediaData::of(context);
  const double line = AppTypography::of(context).sectionTitle.scaledLineHeight(media.textScaler);
  return kTopInset + std::max(66.0, line + 28);
}

void CollapsingMobileHeader::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  relayout();
}

bool CollapsingMobileHeader::event(QEvent *event) {
  // A new text scale or canvas restyles the titles (every widget gets StyleChange when the root
  // applies a theme or text scale); their colour is the inherited ink.
  switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ParentChange:
    case QEvent::Show:
      restyle();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void CollapsingMobileHeader::restyle() {
  // The large title's size follows the window class; both are rules of the style sheet, which
  // every theme and text size change applies anew.
  const AppTypography type = AppTypography::of(this);
  applyTextSize(large_, qRound(type.largeTitle.size), type.largeTitle.weight);
  applyTextStyle(compact_, &AppTypography::sectionTitle);
  const int height = qCeil(scrollContentTopPaddingFor(this));
  // Setting the height can trigger a resize and with it another relayout, so it is done only when
  // the value differs.
  if (minimumHeight() != height || maximumHeight() != height) setFixedHeight(height);
  relayout();
}

void CollapsingMobileHeader::relayout() {
  const MediaData media = MediaData::of(this);
  const AppTypography type = AppTypography::of(this);
  const double w = width();
  // An action deleted elsewhere leaves a null pointer in the list; counting live ones keeps its
  // slot from being reserved.
  const int trailingCount = static_cast<int>(
      std::count_if(trailing_.cbegin(), trailing_.cend(), [](const QPointer<QWidget> &p) { return !p.isNull(); }));
  const int leadingCount = static_cast<int>(
      std::count_if(leading_.cbegin(), leading_.cend(), [](const QPointer<QWidget> &p) { return !p.isNull(); }));
  // Two actions reserve 48 * 2 + 8 = 104 pixels.
  const double trailingSpan = trailingCount == 0 ? 0 : kActionSlot * trailingCount + 8;

  // Large title: from the left edge, leaving the trailing actions (or the given inset) free.
  const double rightInset = std::max(largeTitleRightInset_, 16 + trailingSpan);
  // In a header 360 wide with two trailing actions and no larger inset given, 360 - 20 - 120
  // leaves 220 for the title. A narrower header stops at zero rather than going negative.
  const double largeMax = std::max(0.0, w - 20 - rightInset);
  const double largeWidth = std::min(textWidth(large_, title_) + 8, largeMax);
  const double largeHeight = type.largeTitle.scaledLineHeight(media.textScaler);
  large_->setGeometry(20, qRound(kTopInset + 66), qRound(largeWidth), qCeil(largeHeight));
  large_->setText(long_text::elided(large_->fontMetrics(), title_, qRound(largeWidth)));

  // Compact title: centred, but kept inside the span between the action rows.
  double left = 56;
  if (leadingCount > 0) {
    const double granted =
        leadingWidth_ ? std::clamp(*leadingWidth_, 48.0, std::max(48.0, w - 16)) : kActionSlot * leadingCount + 8;
    left = 8 + granted;
  }
  // Never left of the start, so the title's width cannot become negative when the actions fill the
  // header.
  const double end = std::max(left, trailingCount == 0 ? w - 56 : w - (trailingSpan + 8));
  const double compactWidth = std::min(textWidth(compact_, title_) + 8, end - left);
  // Centred on the whole header, then pushed back into the free span. At 360 wide with two
  // trailing actions and no leading ones, the span runs from 56 to 248; a title needing 200 is cut
  // to 192, would start at 84 and end at 276, and so moves left to 56.
  double x = (w - compactWidth) / 2;
  if (x < left) x = left;
  if (x + compactWidth > end) x = end - compactWidth;
  const double compactHeight = type.sectionTitle.scaledLineHeight(media.textScaler);
  compact_->setGeometry(qRound(x), qRound(kTopInset + 18), qRound(compactWidth), qCeil(compactHeight));
  compact_->setText(long_text::elided(compact_->fontMetrics(), title_, qRound(compactWidth)));

  // Action rows.
  if (leadingCount > 0) {
    const QSize hint = leadingRow_->sizeHint();
    const int rowWidth = leadingWidth_ ? qRound(std::max(0.0, *leadingWidth_)) : hint.width();
    leadingRow_->setGeometry(8, qRound(kTopInset + 10), rowWidth, hint.height());
  }
  // Visibility follows the live count, so a row whose actions are gone does not lie over the
  // titles.
  leadingRow_->setVisible(leadingCount > 0);
  if (trailingCount > 0) {
    const QSize hint = trailingRow_->sizeHint();
    trailingRow_->setGeometry(qRound(w - 8 - hint.width()), qRound(kTopInset + 10), hint.width(), hint.height());
  }
  trailingRow_->setVisible(trailingCount > 0);
  // The rows stay on top where a title and an action overlap.
  leadingRow_->raise();
  trailingRow_->raise();
}

// Needs no relayout, since both titles keep their geometry while hidden.
void CollapsingMobileHeader::updateVisibility(bool animate) {
  fadeTo(largeFade_, large_, largeTitleShown(), animate);
  fadeTo(compactFade_, compact_, compactTitleShown(), animate);
}
