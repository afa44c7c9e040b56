// The console's grouped navigation: five group chips above the chosen group's destination
// chips, each with a badge of the open items the server counts for it. It follows the console's
// tab controller both ways and remembers the destination last shown in each group.
#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;

struct AdminNavDestination {
  int tabIndex = 0;
  QString key;
  QString label;
  QString icon;
  QStringList badgeKeys;
};

struct AdminNavGroup {
  QString key;
  QString label;
  QString icon;
  QList<AdminNavDestination> destinations;
};

using AdminBadgeCounts = QHash<QString, qint64>;

// The five groups in display order; their destinations cover the tab indexes 0-17 once each.
const QList<AdminNavGroup> &adminNavigation();
// The position of the group holding that tab index; -1 when none does.
int adminNavGroupIndexFor(int tabIndex);
// The sum of the destination's badge counts (a key without a count adds nothing).
qint64 adminDestinationCount(const AdminNavDestination &destination, const AdminBadgeCounts &counts);
qint64 adminGroupCount(const AdminNavGroup &group, const AdminBadgeCounts &counts);
// A badge's text: the count below 100, else "99+".
QString adminBadgeText(qint64 count);

// The console's one tab index, shared by the navigation and the pages; it outlives a reload.
class AdminTabController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  int index() const { return index_; }
  void setIndex(int index);

 Q_SIGNALS:
  void indexChanged(int index);

 private:
  int index_ = 0;
};

// A choice chip with a badge icon in front of its label. Tapping it always reports a click,
// also when it is already selected; its accessible name carries the full count.
class AdminNavigationChip : public QAbstractButton {
  Q_OBJECT
 public:
  AdminNavigationChip(const QString &label, const QString &icon, QWidget *parent = nullptr);
  void setCount(qint64 count);
  qint64 count() const { return count_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // "admin-navigation-badge-<count>" while a bubble shows, else empty.
  QString badgeKey() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void nextCheckState() override {}
  void changeEvent(QEvent *event) override;
  // Enter chooses the chip as Space does.
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void updateAccessibleName();

  QString label_;
  QString iconName_;
  qint64 count_ = 0;
  bool selected_ = false;
};

class AdminGroupedNavigation : public QWidget {
  Q_OBJECT
 public:
  explicit AdminGroupedNavigation(AdminTabController *controller, QWidget *parent = nullptr);

  void setCounts(const AdminBadgeCounts &counts);
  int currentGroup() const { return adminNavGroupIndexFor(current_); }
  AdminNavigationChip *groupChip(int position) const { return groups_.value(position); }
  const QList<AdminNavigationChip *> &destinationChips() const { return destinations_; }

  void selectGroup(int position);
  void selectDestination(int tabIndex);

  QSize sizeHint() const override;

 Q_SIGNALS:
  // A chip was tapped: the console refreshes the badges.
  void navigated();

 private:
  void handleTabChanged(int index);
  void rememberDestination(int tabIndex);
  void rebuild();

  AdminTabController *controller_;
  AdminBadgeCounts counts_;
  int current_ = 0;
  QMap<int, int> remembered_;  // group position -> tab index
  QList<AdminNavigationChip *> groups_;
  QList<AdminNavigationChip *> destinations_;
  QHBoxLayout *destinationRow_;
  int shownGroup_ = -1;
};
