/*
 * Draws and runs the row of filter chips, from counting the held chats to scrolling the row. New
 * chats go through setChats, which counts them and passes label, count and selection to the chips;
 * a chip takes its new width from sizeHint. A click reports the chip's key to the callback and
 * leaves the highlight alone until setChats brings the new selection. Hover, resizing and scroll
 * bar changes meet in updateScrollButtons, which decides whether the chevrons show.
 */
#include "features/chat/list/chat_filter_chips.h"

#include "features/chat/common/chat_display.h"
#include "l10n/app_localizations.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

namespace {

constexpr int kChipHeight = 32;
constexpr int kScrollStep = 140;
constexpr int kScrollMs = 220;
// Slack in scroll bar units: within 2 of an end the row counts as being at that end, so its
// chevron hides.
constexpr int kEdge = 2;
constexpr int kChevron = 30;

// Measuring in sizeHint and drawing in paintEvent both take the font from here. With different
// fonts the label would no longer fit the width reserved for it.
QFont chipFont(const QWidget *widget) {
  return AppTypography::of(widget).chipLabel.font(MediaData::of(widget).textScaler, widget->font());
}

// A round chevron in the primary colour that floats over an end of the chip row.
class ScrollChevron : public QAbstractButton {
 public:
  ScrollChevron(const QString &icon, QWidget *parent) : QAbstractButton(parent), icon_(icon) {
    setFixedSize(kChevron, kChevron);
    setCursor(Qt::PointingHandCursor);
    // A click on a chevron leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.primary);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.drawPixmap((width() - 20) / 2, (height() - 20) / 2,
                       tintedIcon(icon_, 20, theme.scheme.onPrimary, devicePixelRatioF()));
  }

 private:
  QString icon_;
};

}  // namespace

// ---- Chip.

ChatFilterChip::ChatFilterChip(QWidget *parent) : QAbstractButton(parent) {
  // The row scrolls rather than squeezing a chip.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

// Joins label and count into the button's text, so "Unread" with 3 becomes "Unread 3" and with 0
// stays "Unread". An unchanged chip returns early and costs no new layout or repaint. A change of
// selection alone still needs updateGeometry, because the check mark widens the chip.
void ChatFilterChip::setChip(const QString &label, int count, bool selected) {
  const QString text = count > 0 ? label + QLatin1Char(' ') + QString::number(count) : label;
  if (text == this->text() && selected == selected_) return;
  setText(text);
  setAccessibleName(text);
  selected_ = selected;
  updateGeometry();
  update();
}

// A text 40 wide gives 40 + 28 = 68, or 90 when selected, for the check mark of 18 and its gap of
// 4. These numbers belong together with the offsets in paintEvent.
QSize ChatFilterChip::sizeHint() const {
  const int check = selected_ ? 18 + 4 : 0;
  return QSize(QFontMetrics(chipFont(this)).horizontalAdvance(text()) + 2 * 14 + check, kChipHeight);
}

void ChatFilterChip::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards, so the outline, 1 wide and centred on its path, stays within the widget
  // and isn't cut off at the edges.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = 8;
  if (selected_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.primary);
  } else {
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.setBrush(underMouse() ? withOpacity(theme.scheme.primary, 0.08) : QColor(Qt::transparent));
  }
  painter.drawRoundedRect(box, radius, radius);
  // The chips take the focus from Tab only; the ring inside the edge, in the label's colour on
  // the selected chip's fill.
  if (hasFocus())
    focus_ring::paintInside(painter, box, radius, selected_ ? theme.scheme.onPrimary : theme.scheme.primary);
  int x = 14;
  const QColor ink = selected_ ? theme.scheme.onPrimary : theme.scheme.onSurfaceVariant;
  if (selected_) {
    // The check mark starts at 10 instead of 14, and the label then at 10 + 22 = 32. Of the 50
    // that sizeHint adds to a selected chip's text, 18 remain to the right of the label.
    x = 10;
    painter.drawPixmap(x, (height() - 18) / 2, tintedIcon(QStringLiteral("check"), 18, ink, devicePixelRatioF()));
    x += 18 + 4;
  }
  painter.setFont(chipFont(this));
  painter.setPen(ink);
  painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- Row.

const QStringList &ChatFilterChips::keys() {
  // The order is a contract: the constructor builds the chips in it, chip() uses a key's position
  // as the index into them, and the table in refreshChips lists labels and counts in the same
  // order. A new key needs its entry at the same place in that table.
  static const QStringList list{QStringLiteral("all"), QStringLiteral("unread"), QStringLiteral("favorite"),
                                QStringLiteral("ads"), QStringLiteral("archived")};
  return list;
}

// The four counts are independent, so one chat can add to several: a pinned, unread, archived chat
// raises three of them. An empty list gives zeros, and the chips then show bare labels.
ChatFilterChips::Counts ChatFilterChips::countsOf(const QList<ChatRoom> &chats) {
  Counts c;
  for (const ChatRoom &chat : chats) c.unread += chat_display::isChatUnread(chat) ? 1 : 0;
  for (const ChatRoom &chat : chats) c.favorite += chat.isPinned ? 1 : 0;
  for (const ChatRoom &chat : chats) c.ads += chat_display::isAdvertisementChat(chat) ? 1 : 0;
  for (const ChatRoom &chat : chats) c.archived += chat.isArchived ? 1 : 0;
  return c;
}

ChatFilterChips::ChatFilterChips(std::function<void(const QString &)> onSelected, QWidget *parent)
    : QWidget(parent), onSelected_(std::move(onSelected)), scroll_(new QScrollArea(this)) {
  setObjectName(QStringLiteral("chatFilterChips"));
  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 10);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content fills the viewport when there is room, but isn't squeezed below the chips' fixed
  // widths. Beyond that the scroll bar gets a range, which the chevrons depend on even though the
  // bar itself stays hidden.
  scroll_->setWidgetResizable(true);
  scroll_->setFixedHeight(kChipHeight + 2);
  // The chips take the focus, not the row around them; the row still scrolls a focused chip
  // into view.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setAutoFillBackground(false);
  auto *content = new QWidget;
  content->setAutoFillBackground(false);
  chipRow_ = new QHBoxLayout(content);
  chipRow_->setContentsMargins(16, 0, 16, 0);
  chipRow_->setSpacing(8);
  for (const QString &key : keys()) {
    auto *chip = new ChatFilterChip;
    chip->setObjectName(QStringLiteral("chatFilter-") + key);
    connect(chip, &QAbstractButton::clicked, this, [this, key] {
      if (onSelected_) onSelected_(key);
    });
    chips_.append(chip);
    chipRow_->addWidget(chip);
  }
  // Takes up spare width at the end, so a short row stays at the left.
  chipRow_->addStretch(1);
  // The layout has to be on the content before this call, or the scroll area would not show the
  // chips. From here on the scroll area owns the content.
  scroll_->setWidget(content);
  outer->addWidget(scroll_);
  // The chevrons are children of this widget and in no layout, so they lie over the scroll area;
  // resizeEvent places them.
  back_ = new ScrollChevron(QStringLiteral("chevron_left"), this);
  back_->setObjectName(QStringLiteral("chatFilterBack"));
  forward_ = new ScrollChevron(QStringLiteral("chevron_right"), this);
  forward_->setObjectName(QStringLiteral("chatFilterForward"));
  back_->hide();
  forward_->hide();
  connect(back_, &QAbstractButton::clicked, this, [this] { scrollBy(-kScrollStep); });
  connect(forward_, &QAbstractButton::clicked, this, [this] { scrollBy(kScrollStep); });
  // Connected after both chevrons exist, because updateScrollButtons uses them without a check.
  // The range signal matters as well as the value: longer labels or higher counts can make the row
  // overflow without any scrolling.
  connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ChatFilterChips::updateScrollButtons);
  connect(scroll_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ChatFilterChips::updateScrollButtons);
  setAttribute(Qt::WA_Hover);
  // The widget filters its own events, so hover and style changes are handled in one place. The
  // filter passes the result of the base class on, and normal handling continues.
  installEventFilter(this);
}

// Gives null for a key that isn't in keys().
ChatFilterChip *ChatFilterChips::chip(const QString &key) const {
  const qsizetype at = keys().indexOf(key);
  return at >= 0 ? chips_[at] : nullptr;
}

void ChatFilterChips::setChats(const QList<ChatRoom> &chats, const QString &selectedFilter) {
  counts_ = countsOf(chats);
  selected_ = selectedFilter;
  refreshChips();
}

void ChatFilterChips::retranslate() { refreshChips(); }

// Labels and counts are rebuilt together from the stored counts and selection, so a language
// change needs no new list of chats. The first entry has a fixed 0, which keeps "all" without a
// number.
void ChatFilterChips::refreshChips() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  const std::pair<QString, int> chips[] = {{texts.all(), 0},
                                           {texts.unread(), counts_.unread},
                                           {texts.favorites(), counts_.favorite},
                                           {QStringLiteral("Messages via ad"), counts_.ads},
                                           {QStringLiteral("Archived"), counts_.archived}};
  for (qsizetype i = 0; i < chips_.size(); ++i)
    chips_[i]->setChip(chips[i].first, chips[i].second, keys()[i] == selected_);
  back_->setAccessibleName(texts.earlierFilters());
  forward_->setAccessibleName(texts.moreFilters());
}

bool ChatFilterChips::eventFilter(QObject *watched, QEvent *event) {
  if (watched == this) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) {
      hovered_ = true;
      updateScrollButtons();
    } else if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave) {
      hovered_ = false;
      updateScrollButtons();
    } else if (event->type() == QEvent::StyleChange) {
      // A new text size changes the chips' widths.
      for (ChatFilterChip *chip : chips_) chip->updateGeometry();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ChatFilterChips::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // QRect's centre rounds down, hence the + 1: for a scroll area 34 high at the top, 16 - 15 + 1 =
  // 2, which leaves 2 above and 2 below the chevron of 30.
  const int y = scroll_->geometry().center().y() - kChevron / 2 + 1;
  back_->move(4, y);
  forward_->move(width() - kChevron - 4, y);
  updateScrollButtons();
}

// With a range of 0 to 200, the value 2 still hides the back chevron and 3 shows it while the
// pointer is over the row; forward hides from 198 on.
void ChatFilterChips::updateScrollButtons() {
  const QScrollBar *bar = scroll_->horizontalScrollBar();
  canBack_ = bar->value() - bar->minimum() > kEdge;
  canForward_ = bar->maximum() - bar->value() > kEdge;
  back_->setVisible(hovered_ && canBack_);
  forward_->setVisible(hovered_ && canForward_);
  back_->raise();
  forward_->raise();
}

// The target counts from where the bar stands now, even in the middle of an animation. A second
// forward click at 60 on the way from 0 to 140 aims for 200, not 280, and a range ending at 180
// would cap it there.
void ChatFilterChips::scrollBy(int delta) {
  QScrollBar *bar = scroll_->horizontalScrollBar();
  const int target = std::clamp(bar->value() + delta, bar->minimum(), bar->maximum());
  if (scrolling_) scrolling_->stop();
  // Deleting null is harmless on the first call. Later the pointer is still valid, because start()
  // without a deletion policy keeps a finished animation alive.
  delete scrolling_;
  scrolling_ = new QVariantAnimation(this);
  scrolling_->setStartValue(bar->value());
  scrolling_->setEndValue(target);
  scrolling_->setDuration(kScrollMs);
  scrolling_->setEasingCurve(QEasingCurve::OutCubic);
  connect(scrolling_, &QVariantAnimation::valueChanged, bar, [bar](const QVariant &v) { bar->setValue(v.toInt()); });
  scrolling_->start();
}
