/*
 * Draws the console's two rows of chips, groups above and the current group's destinations below,
 * from one static table. A press sets the index in the shared tab controller, whose signal brings
 * the chips up to date, and then reports the navigation. Changes made directly on the controller
 * arrive by the same signal, so the rows follow the tab whoever moved it. Badge counts come from
 * outside as a map of keys and are summed per destination and per group. For each group the last
 * destination visited is remembered and reopened.
 */
#include "features/admin/console/admin_navigation.h"

#include "features/admin/page_kit/admin_views.h"
#include "shared/content_scroll_area.h"
#include "shared/divider.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/press_burst.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kBadgeBox = 28;
constexpr int kIconSize = 20;
constexpr int kChipHeight = 36;
constexpr int kChipPadLeft = 8;
constexpr int kChipPadRight = 14;
constexpr int kIconLabelGap = 10;  // room for the bubble beside the label
constexpr int kRowGap = 8;
constexpr int kGroupRowHeight = 49;
constexpr int kDestinationRowHeight = 58;

// A row of chips that scrolls sideways when it is wider than the console.
QScrollArea *chipRow(QHBoxLayout *&row, int height, int padV) {
  auto *area = contentScrollArea();
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setFixedHeight(height);
  auto *strip = new QWidget;
  row = new QHBoxLayout(strip);
  row->setContentsMargins(12, padV, 12, padV);
  row->setSpacing(kRowGap);
  // This stretch must stay the last item: it packs the chips to the left, and later chips are
  // inserted just before it.
  row->addStretch(1);
  area->setWidget(strip);
  return area;
}

}  // namespace

// The single source for both rows. Each number is the tab index given to the controller, and the
// table covers 0 to 17 once each, so an index leads back to exactly one group. A group's first
// destination opens when none is remembered, so no group may be empty. The last list of each
// destination holds the keys of the counts added up in its badge.
const QList<AdminNavGroup> &adminNavigation() {
  static const QList<AdminNavGroup> kGroups = {
      {"dashboard",
       "Dashboard",
       "dashboard",
       {{0, "overview", "Overview", "dashboard", {}},
        {1, "statistics", "Statistics", "bar_chart", {}},
        {2, "notifications", "Notifications", "notifications_active", {"notification_failures"}},
        {3, "health", "Health", "security", {"failed_jobs", "system_warnings"}}}},
      {"accounts",
       "Accounts",
       "people_outline",
       {{4, "users", "Users", "people_outline", {"users_waiting_for_verification"}},
        {5, "companies", "Companies", "business", {"companies_waiting_for_approval"}},
        {6, "verification", "Verification", "verified_outlined", {"verification_documents_pending"}},
        {7, "reports", "Reports", "flag", {"reported_content"}}}},
      {"finance",
       "Finance",
       "payments",
       {{8, "access", "Access & credits", "account_balance_wallet", {}},
        {9, "payments", "Payments", "payments", {"failed_payments", "expiring_subscriptions"}},
        {10, "plans", "Plans", "star_border", {}},
        {11, "ads", "Ads", "campaign_outlined", {"advertisements_awaiting_review"}}}},
      {"support",
       "Support & data",
       "support_agent",
       {{12, "support", "Support", "support_agent", {"support_waiting_for_admin"}},
        {13, "feedback", "Feedback", "feedback_outlined", {"feedback_unresolved"}},
        {14, "deleted-files", "Deleted files", "inventory_2", {"deleted_files_pending_purge"}},
        {15, "deletion", "Deletion", "delete_outline", {"account_deletion_requests_pending"}}}},
      {"system",
       "System",
       "settings_outlined",
       {{16, "audit", "Audit", "history", {}}, {17, "documentation", "Documentation", "description", {}}}},
  };
  return kGroups;
}

// Returns the group's position in the table, or -1 for an index that no destination has.
int adminNavGroupIndexFor(int tabIndex) {
  const QList<AdminNavGroup> &groups = adminNavigation();
  for (qsizetype g = 0; g < groups.size(); ++g)
    for (const AdminNavDestination &d : groups[g].destinations)
      if (d.tabIndex == tabIndex) return int(g);
  return -1;
}

// A key absent from the counts adds 0. Health with 2 failed jobs and 1 system warning gives 3.
qint64 adminDestinationCount(const AdminNavDestination &destination, const AdminBadgeCounts &counts) {
  qint64 sum = 0;
  for (const QString &key : destination.badgeKeys) sum += counts.value(key, 0);
  return sum;
}

qint64 adminGroupCount(const AdminNavGroup &group, const AdminBadgeCounts &counts) {
  qint64 sum = 0;
  for (const AdminNavDestination &d : group.destinations) sum += adminDestinationCount(d, counts);
  return sum;
}

// 99 is shown as "99" and 100 as "99+", which keeps the bubble narrow.
QString adminBadgeText(qint64 count) { return count < 100 ? QString::number(count) : QStringLiteral("99+"); }

// The new index is stored before the signal, so listeners that ask for it get the new value.
// Setting the current index again emits nothing. The range is not checked here.
void AdminTabController::setIndex(int index) {
  if (index == index_) return;
  index_ = index;
  Q_EMIT indexChanged(index);
}

AdminNavigationChip::AdminNavigationChip(const QString &label, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), label_(label), iconName_(icon) {
  // A press navigates (a click, a key or a screen reader's press alike); the selection follows
  // the console's tab, so the chip is no toggle that a press could turn off.
  setCursor(Qt::PointingHandCursor);
  // Reached by Tab, and a click gives it the keyboard too: the page it leaves for takes the
  // keyboard's control out of sight, which would leave none with the keyboard. A click leaves no
  // focus ring behind (focus_ring.h).
  setFocusPolicy(Qt::StrongFocus);
  setText(label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  updateAccessibleName();
}

// The chip's size depends on its label alone, so a new count needs a repaint but no new layout.
void AdminNavigationChip::setCount(qint64 count) {
  if (count == count_) return;
  count_ = count;
  updateAccessibleName();
  update();
}

void AdminNavigationChip::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  // The chip is not checkable, so this description is how a screen reader learns which one is
  // current.
  setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
  update();
}

// Carries the full number: 120 gives a key ending in 120 although the bubble reads "99+". Without
// a badge the key is empty.
QString AdminNavigationChip::badgeKey() const {
  return count_ > 0 ? QStringLiteral("admin-navigation-badge-%1").arg(count_) : QString();
}

void AdminNavigationChip::updateAccessibleName() {
  setAccessibleName(count_ >= 1 ? QStringLiteral("%1, %2 unresolved").arg(label_).arg(count_) : label_);
}

// The fixed parts add up to 8 + 28 + 10 + 14 = 60 pixels, so a label 70 pixels wide makes a chip
// of 130 by 36.
QSize AdminNavigationChip::sizeHint() const {
  const QFontMetrics metrics(adminStyleFont(this, &AppTypography::chipLabel));
  // Room above and right for the bubble that overlaps the icon's corner.
  return {kChipPadLeft + kBadgeBox + kIconLabelGap + metrics.horizontalAdvance(label_) + kChipPadRight, kChipHeight};
}

void AdminNavigationChip::changeEvent(QEvent *event) {
  // Another font changes the label's width, so the layout has to ask for the size again.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

// Handles Return and Enter, with the keypad's modifier allowed; Space and combinations with other
// modifiers go to the base class. A plain Return is consumed even when it does not act, so a held
// key's repeats do not travel on to a parent.
void AdminNavigationChip::keyPressEvent(QKeyEvent *event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) == Qt::NoModifier) {
    // A held key chooses once (press_burst.h).
    if (press_burst::keyActs(event)) click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void AdminNavigationChip::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  const ColorScheme &scheme = theme.scheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards on each side, so the one-pixel outline lies wholly inside the widget.
  const QRectF chip = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool selected = selected_;
  QColor fill = selected ? scheme.secondaryContainer : Qt::transparent;
  if (underMouse() && !selected) fill = scheme.surfaceContainerHigh;
  painter.setPen(QPen(selected ? scheme.secondaryContainer : scheme.outlineVariant, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(chip, 8, 8);
  if (focus_ring::shows(this)) {
    painter.setPen(QPen(scheme.primary, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(chip.adjusted(1, 1, -1, -1), 7, 7);
  }
  const QColor ink = selected ? scheme.onSecondaryContainer : scheme.onSurfaceVariant;
  const QRect box(kChipPadLeft, (height() - kBadgeBox) / 2, kBadgeBox, kBadgeBox);
  // An even-sized QRect has no middle pixel and its centre rounds down; the + 1 corrects that. At
  // height 36 the box starts at 8, 4 and its centre is 21, 17, so the icon starts at 12, 8, with 4
  // pixels free on every side.
  const QRect iconRect(box.center().x() - kIconSize / 2 + 1, box.center().y() - kIconSize / 2 + 1, kIconSize,
                       kIconSize);
  painter.drawPixmap(iconRect, tintedIcon(iconName_, kIconSize, ink, devicePixelRatioF()));
  painter.setFont(adminStyleFont(this, &AppTypography::chipLabel));
  painter.setPen(ink);
  // The + 4 lends the text a little of the right padding, so a label that measures slightly wider
  // than its advance is not cut.
  const QRect textRect(box.right() + 1 + kIconLabelGap, 0,
                       width() - box.right() - 1 - kIconLabelGap - kChipPadRight + 4, height());
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, label_);
  if (count_ <= 0) return;
  // The bubble overlaps the icon box's top right corner.
  const QFont badgeFont = adminStyleFont(this, &AppTypography::badgeLabel);
  const QString text = adminBadgeText(count_);
  const QFontMetrics metrics(badgeFont);
  const qreal bubbleW = qMax<qreal>(17, metrics.horizontalAdvance(text) + 8);
  const qreal bubbleH = qMax<qreal>(17, metrics.height());
  // The right edge is held 7 pixels beyond the icon box, so a wider number grows to the left, over
  // the icon and not the label. With the box ending at 36, the bubble ends at 43 and the label
  // starts at 46. The second limit keeps it inside a very narrow chip, and the top never goes
  // above 1.
  const QRectF bubble(qMin<qreal>(box.right() + 1 + 7 - bubbleW, width() - bubbleW - 1), qMax(1, box.top() - 5) * 1.0,
                      bubbleW, bubbleH);
  painter.setPen(QPen(scheme.surface, 1.5));
  painter.setBrush(scheme.error);
  painter.drawRoundedRect(bubble, 10, 10);
  QFont bold = badgeFont;
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(scheme.onError);
  painter.drawText(bubble, Qt::AlignCenter, text);
}

AdminGroupedNavigation::AdminGroupedNavigation(AdminTabController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("adminNavigation"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QHBoxLayout *groupRow = nullptr;
  column->addWidget(chipRow(groupRow, kGroupRowHeight, 6));
  column->addWidget(divider(Qt::Horizontal));
  column->addWidget(chipRow(destinationRow_, kDestinationRowHeight, 8));
  const QList<AdminNavGroup> &groups = adminNavigation();
  for (qsizetype g = 0; g < groups.size(); ++g) {
    auto *chip = new AdminNavigationChip(groups[g].label, groups[g].icon);
    chip->setObjectName(QStringLiteral("admin-nav-group-") + groups[g].key);
    connect(chip, &QAbstractButton::clicked, this, [this, g] { selectGroup(int(g)); });
    groupRow->insertWidget(groupRow->count() - 1, chip);
    groups_.append(chip);
  }
  connect(controller_, &AdminTabController::indexChanged, this, &AdminGroupedNavigation::handleTabChanged);
  // The signal reports changes only, so the tab already current is taken over by hand, before the
  // first rebuild reads it.
  current_ = controller_->index();
  rememberDestination(current_);
  rebuild();
}

QSize AdminGroupedNavigation::sizeHint() const {
  // 49 + 1 + 58 = 108 pixels; the 1 is the divider between the rows.
  return {QWidget::sizeHint().width(), kGroupRowHeight + 1 + kDestinationRowHeight};
}

// While the group stays the same the rebuild keeps its chips, so a badge poll does not take the
// keyboard from one of them.
void AdminGroupedNavigation::setCounts(const AdminBadgeCounts &counts) {
  counts_ = counts;
  rebuild();
}

void AdminGroupedNavigation::selectGroup(int position) {
  const QList<AdminNavGroup> &groups = adminNavigation();
  if (position < 0 || position >= groups.size()) return;
  // After a visit to Payments, tab 9, Finance opens 9 again; on a first visit it opens its first
  // destination, tab 8.
  const int target = remembered_.value(position, groups[position].destinations.first().tabIndex);
  controller_->setIndex(target);
  // Emitted after the index is set, so listeners find the new tab in place, and also when the
  // press changed nothing.
  Q_EMIT navigated();
}

void AdminGroupedNavigation::selectDestination(int tabIndex) {
  rememberDestination(tabIndex);
  controller_->setIndex(tabIndex);
  Q_EMIT navigated();
}

// Runs for presses and for changes made elsewhere alike, which is why the destination is
// remembered here too. The current index must be stored before the rebuild, which selects by it.
void AdminGroupedNavigation::handleTabChanged(int index) {
  if (index == current_) return;
  rememberDestination(index);
  current_ = index;
  rebuild();
}

void AdminGroupedNavigation::rememberDestination(int tabIndex) {
  const int group = adminNavGroupIndexFor(tabIndex);
  // An index outside the table is not remembered, so it cannot displace a group's valid
  // destination.
  if (group >= 0) remembered_.insert(group, tabIndex);
}

// Brings both rows in line with the current tab and counts. Chips below are replaced only when the
// group changes; otherwise just their counts and selection are set.
void AdminGroupedNavigation::rebuild() {
  const QList<AdminNavGroup> &groups = adminNavigation();
  const int group = adminNavGroupIndexFor(current_);
  for (qsizetype g = 0; g < groups.size(); ++g) {
    groups_[g]->setCount(adminGroupCount(groups[g], counts_));
    groups_[g]->setSelected(g == group);
  }
  if (group != shownGroup_) {
    // A group's destinations are few; a new group gets new chips.
    for (AdminNavigationChip *chip : std::as_const(destinations_)) {
      // Deletion waits for the event loop, so the old chips are hidden at once and do not show
      // beside the new ones.
      chip->hide();
      chip->deleteLater();
    }
    destinations_.clear();
    if (group >= 0) {
      for (const AdminNavDestination &d : groups[group].destinations) {
        auto *chip = new AdminNavigationChip(d.label, d.icon);
        chip->setObjectName(QStringLiteral("admin-nav-item-") + d.key);
        const int tab = d.tabIndex;
        connect(chip, &QAbstractButton::clicked, this, [this, tab] { selectDestination(tab); });
        destinationRow_->insertWidget(destinationRow_->count() - 1, chip);
        // Tab reaches the new chips right after the groups, before the page, as they are shown.
        setTabOrder(destinations_.isEmpty() ? static_cast<QWidget *>(groups_.last()) : destinations_.last(), chip);
        destinations_.append(chip);
      }
    }
    shownGroup_ = group;
  }
  // Without a group the lower row is empty by now, and no chip above is selected.
  if (group < 0) return;
  for (qsizetype i = 0; i < destinations_.size(); ++i) {
    // The chips were made in the table's order, so position i names the same destination in both
    // lists.
    const AdminNavDestination &d = groups[group].destinations[i];
    destinations_[i]->setCount(adminDestinationCount(d, counts_));
    destinations_[i]->setSelected(d.tabIndex == current_);
  }
}
