// When a console page loads: the first time it is shown (a page in a tab nobody opened sends
// nothing), and again when the console's refresh is pressed while it is on screen.
#pragma once

#include "features/admin/lists/admin_card_list.h"

#include <QSet>
#include <functional>

class QWidget;

// A console page that loads its data again on the console's refresh.
class AdminReloadable {
 public:
  virtual ~AdminReloadable() = default;
  virtual void reload() = 0;
};

// Runs `load` the first time `page` is shown, once; never from the page's constructor, where the
// page is not yet in the console and its tab may never be opened.
void loadWhenFirstShown(QWidget *page, std::function<void()> load);

// One action at a time per record of a list: from the action's dialog until the list shows the
// answer, the record's buttons are off, so a second dialog reads the record after the first
// change. A record without its own identifier (its card key starts with "#") has no address to
// act on and offers no buttons.
class AdminBusyRecords {
 public:
  static bool hasAddress(const QString &key) { return !key.startsWith(QLatin1Char('#')); }
  bool canAct(const QString &key) const { return hasAddress(key) && !busy_.contains(key); }
  void set(const QString &key, bool busy);
  // The card's buttons as the record's state allows them.
  void dress(AdminCard &card) const;

 private:
  QSet<QString> busy_;
};
