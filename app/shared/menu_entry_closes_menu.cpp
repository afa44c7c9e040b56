#include "shared/menu_entry_closes_menu.h"

#include "shared/application_filter.h"

#include <QEvent>
#include <QMenu>

namespace {

const char *const kWatched = "entryClosesMenu";

// Gives each menu the rule once, when it is first polished. A menu of a menu hears its entry's
// trigger too (Qt passes it up), so each menu of the chain closes itself.
class MenuEntryClosesMenu : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Polish) return false;
    auto *menu = qobject_cast<QMenu *>(watched);
    if (!menu || menu->property(kWatched).toBool()) return false;
    menu->setProperty(kWatched, true);
    connect(menu, &QMenu::triggered, menu, [menu] {
      if (menu->isVisible()) menu->close();
    });
    return false;
  }
};

}  // namespace

void installMenuEntriesCloseTheirMenu() { installApplicationFilterOnce<MenuEntryClosesMenu>(); }
